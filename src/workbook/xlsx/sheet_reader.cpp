#include "workbook/xlsx/sheet_reader.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "failure.h"
#include "workbook/cell_reference.h"
#include "workbook/package/xml_stream.h"
#include "workbook/reader_failures.h"
#include "workbook/xlsx/ooxml_text.h"
#include "workbook/xlsx/row_decoder.h"
#include "workbook/xlsx/row_skipper.h"

namespace quenbrax::xlsx {

struct SheetReader::State : XmlHandler {
  const ZipPackage* package = nullptr;
  std::string partName;
  std::string sheetName;
  SheetReaderOptions options;
  std::optional<XmlStream> stream;
  RowSkipper* skipper = nullptr;  // between the part and the stream, which owns it; or none
  bool closed = false;

  // Where the scan stands.
  bool parserIdle = false;  // the parser stopped at the end of a row and has read all it got
  bool rootSeen = false;
  bool inSheetData = false;
  bool sheetDone = false;  // </sheetData> seen: no rows follow
  int lastRow = 0;         // the number of the last row started
  int targetRow = 0;       // collect the first row numbered at least this

  // The cached row: rows between rowBeforeCached and cachedRow have no cells.
  int cachedRow = 0;
  int rowBeforeCached = 0;
  std::vector<RawCell> cells;
  std::size_t rowTextBytes = 0;
  std::vector<RawCell> decoded;  // what the row decoder last wrote, kept for its storage

  // The cell being collected.
  bool collecting = false;  // inside the row being kept
  bool inCell = false;
  bool inInline = false;
  int phoneticDepth = 0;
  bool inText = false;
  int lastColumn = 0;

  [[noreturn]] void malformed(const std::string& what) const {
    failDamaged("Sheet \"" + sheetName + "\" in " + package->fileName() + " (part " + partName +
                ", " + stream->position() + ") " + what);
  }

  void restart() {
    stream.reset();
    rootSeen = inSheetData = sheetDone = parserIdle = false;
    lastRow = 0;
    cachedRow = rowBeforeCached = 0;
    cells.clear();
    collecting = inCell = inInline = inText = false;
    skipper = nullptr;
    PartReader part = options.readAhead
                          ? package->openLargePartReadAhead(partName, options.readAheadOptions)
                          : package->openLargePart(partName);
    if (options.skipRows) {
      auto owned = std::make_unique<RowSkipper>(std::move(part), options.chunkSize);
      skipper = owned.get();
      part = PartReader(std::move(owned), partName, package->fileName());
    }
    stream.emplace(std::move(part), *this);
  }

  // Rows the skipper passed over count as read: the numbering goes on behind them.
  void countSkippedRows() {
    if (skipper != nullptr) lastRow = std::max(lastRow, skipper->lastSkippedRow());
  }

  void startElement(std::string_view name, const char** attributes) override {
    if (!collecting) {
      // The lean path: outside the wanted row only row starts matter.
      if (name == "row" && inSheetData)
        startRow(attributes);
      else if (!rootSeen)
        startRoot(name);
      else if (name == "sheetData")
        inSheetData = true;
      return;
    }
    if (name == "c") {
      startCell(attributes);
    } else if (!inCell) {
      return;
    } else if (name == "f" && !inInline) {
      cells.back().hasFormula = true;
    } else if (name == "v" && cells.back().type == RawCell::Type::kInlineString) {
      // Some writers put a <v> beside an inline string; its value is the <is> alone.
      cells.back().hasValue = true;
    } else if (name == "v" && !inInline) {
      cells.back().hasValue = true;
      cells.back().text.clear();
      inText = true;
      stream->setTextWanted(true);
    } else if (name == "is") {
      cells.back().hasValue = true;
      inInline = true;
    } else if (inInline && name == "rPh") {
      ++phoneticDepth;  // <rPh> holds phonetic hints; skip it
    } else if (inInline && name == "t" && phoneticDepth == 0) {
      inText = true;
      stream->setTextWanted(true);
    }
  }

  void endElement(std::string_view name) override {
    if (!collecting) {
      if (name == "sheetData" && inSheetData) endSheetData();
      return;
    }
    if (inText && (name == "v" || name == "t")) {
      inText = false;
      stream->setTextWanted(false);
    } else if (inInline && name == "rPh") {
      --phoneticDepth;
    } else if (name == "is") {
      inInline = false;
    } else if (name == "c") {
      inCell = false;
    } else if (name == "row") {
      collecting = false;
      cachedRow = lastRow;
      stream->suspend();
    }
  }

  void characters(std::string_view text) override {
    if (!inText) return;
    RawCell& cell = cells.back();
    if (cell.text.size() + text.size() > kMaxRawCellTextBytes) tooLong(cell);
    rowTextBytes += text.size();
    if (rowTextBytes > kMaxRowTextBytes) {
      throw Failure(FailureCode::kCellTextTooLong,
                    "Row " + std::to_string(lastRow) + " of sheet \"" + sheetName + "\" in " +
                        package->fileName() + " holds more than " +
                        std::to_string(kMaxRowTextBytes / (1024 * 1024)) +
                        " MiB of text; shorten its cells and try again");
    }
    cell.text.append(text);
  }

  [[noreturn]] void tooLong(const RawCell& cell) const {
    failCellTextTooLong(cellName(lastRow, cell.column, sheetName, package->fileName()));
  }

  // A relationship may name a part that is no worksheet (the workbook part itself, say), which
  // would otherwise read as a sheet without rows.
  void startRoot(std::string_view name) {
    rootSeen = true;
    if (name != "worksheet") {
      malformed("has the root element <" + std::string(name) + ">, where a worksheet belongs");
    }
  }

  void startRow(const char** attributes) {
    countSkippedRows();
    const char* r = findAttribute(attributes, "r");
    int row = 0;
    if (r != nullptr) {
      const std::optional<int> parsed = parseRowDigits(r);
      if (!parsed) {
        malformed("has a row numbered \"" + std::string(r) + "\", which is no row number in 1 to " +
                  std::to_string(kMaxRow));
      }
      row = *parsed;
      if (row <= lastRow) {
        malformed("has row " + std::to_string(row) + " after row " + std::to_string(lastRow) +
                  ": rows are out of order");
      }
    } else {
      // A row without r follows the previous one.
      row = lastRow + 1;
      if (row > kMaxRow) malformed("has more than " + std::to_string(kMaxRow) + " rows");
    }
    const int previous = lastRow;
    lastRow = row;
    if (row >= targetRow) {
      collecting = true;
      rowBeforeCached = previous;
      cachedRow = 0;
      cells.clear();
      rowTextBytes = 0;
      lastColumn = 0;
      inCell = inInline = inText = false;
    }
  }

  void startCell(const char** attributes) {
    RawCell cell;
    const char* r = findAttribute(attributes, "r");
    if (r != nullptr) {
      const std::optional<CellPosition> position = parseCellReference(r);
      if (!position) {
        malformed("has a cell reference \"" + std::string(r) +
                  "\", which is malformed or beyond XFD1048576");
      }
      if (position->row != lastRow) {
        malformed("has cell " + std::string(r) + " inside row " + std::to_string(lastRow));
      }
      if (position->column <= lastColumn) {
        malformed("has cell " + std::string(r) + " after cell " +
                  cellReference(lastRow, lastColumn) + ": cells are out of order");
      }
      cell.column = position->column;
    } else {
      // A cell without r follows the previous cell of its row.
      cell.column = lastColumn + 1;
      if (cell.column > kMaxColumn) {
        malformed("has more than " + std::to_string(kMaxColumn) + " cells in row " +
                  std::to_string(lastRow));
      }
    }
    lastColumn = cell.column;
    if (const char* t = findAttribute(attributes, "t")) {
      cell.type = rawCellType(t);
      if (cell.type == RawCell::Type::kUnknown) cell.typeName = t;
    }
    if (const char* s = findAttribute(attributes, "s")) {
      const std::string_view text(s);
      long long style = -1;
      const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), style);
      if (error != std::errc() || end != text.data() + text.size() || style < 0) {
        malformed("has cell " + cellReference(lastRow, cell.column) + " with the style index \"" +
                  std::string(text) + "\", which is no style index");
      }
      cell.style = style;
    }
    cells.push_back(std::move(cell));
    inCell = true;
    inInline = inText = false;
    phoneticDepth = 0;
  }

  void endSheetData() {
    // The parse goes on to the end of the part, which is short after the cells: reaching it
    // lets the part's checksum be checked and expat the rest of the XML.
    inSheetData = false;
    sheetDone = true;
    countSkippedRows();
  }

  // Scans forward until a row numbered at least `row` has been collected or the sheet ends.
  void scanTo(int row) {
    targetRow = row;
    if (skipper != nullptr) skipper->setTargetRow(row);
    while (!sheetDone && lastRow < row) {
      if (parserIdle && decodeNextRow()) {
        if (cachedRow >= row) break;
        continue;
      }
      parserIdle = false;
      if (stream->parse()) {
        parserIdle = !collecting;  // it stops only at the end of a row
      } else {
        sheetDone = true;  // a part without </sheetData> would not be well-formed
      }
      countSkippedRows();
      if (cachedRow >= row) break;
    }
  }

  // Where the parser stands idle between rows inside sheetData: decodes the row the skipper
  // hands over next without it. True when that row is now the cached one; false when the parser
  // is to read what comes next (a row the decoder refused, or anything else).
  bool decodeNextRow() {
    if (!options.decodeRows || skipper == nullptr || !inSheetData || stream->depth() != 2) {
      return false;
    }
    const std::optional<RowSkipper::HandedRow> handed = skipper->nextRow();
    if (!handed) return false;
    const RowDecodeContext context{handed->row, skipper->utf8(), stream->boundPrefixes()};
    const std::optional<RowExtent> extent = decodeRow(handed->bytes, context, decoded);
    if (!extent) return false;
    skipper->dropRow();
    stream->passOver(extent->lineBreaks, extent->lastLineCharacters);
    countSkippedRows();
    rowBeforeCached = lastRow;
    lastRow = cachedRow = handed->row;
    cells.swap(decoded);
    return true;
  }
};

SheetReader::SheetReader(const ZipPackage& package, std::string partName, std::string sheetName,
                         SheetReaderOptions options)
    : state_(std::make_unique<State>()) {
  state_->options = options;
  state_->package = &package;
  state_->partName = std::move(partName);
  state_->sheetName = std::move(sheetName);
}

SheetReader::SheetReader(SheetReader&&) noexcept = default;
SheetReader& SheetReader::operator=(SheetReader&&) noexcept = default;
SheetReader::~SheetReader() = default;

const std::vector<RawCell>& SheetReader::row(int row) {
  static const std::vector<RawCell> kNoCells;
  State& s = *state_;
  if (s.closed) {
    throw Failure(FailureCode::kUnexpected,
                  "Sheet \"" + s.sheetName + "\" was read after the workbook was closed");
  }
  if (s.stream && row == s.cachedRow) return s.cells;
  if (s.stream && row > s.rowBeforeCached && row < s.cachedRow) return kNoCells;
  if (!s.stream || row <= s.lastRow) s.restart();
  s.scanTo(row);
  return row == s.cachedRow ? s.cells : kNoCells;
}

int SheetReader::nextRowWithCells(int row) {
  const State& s = *state_;
  while (row <= kMaxRow) {
    if (!this->row(row).empty()) return row;
    // No cells at `row`: the scan now holds the next row the sheet has, or the sheet has ended.
    if (s.cachedRow < row) return 0;
    if (s.cachedRow > row && !s.cells.empty()) return s.cachedRow;
    row = s.cachedRow + 1;
  }
  return 0;
}

void SheetReader::rewind() {
  state_->skipper = nullptr;
  state_->stream.reset();
}

void SheetReader::close() {
  state_->skipper = nullptr;
  state_->stream.reset();
  state_->closed = true;
}

}  // namespace quenbrax::xlsx
