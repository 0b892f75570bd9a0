#include "workbook/ods/ods_reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "failure.h"
#include "workbook/cell_reference.h"
#include "workbook/cell_text.h"
#include "workbook/date_serial.h"
#include "workbook/ods/data_styles.h"
#include "workbook/ods/odf_names.h"
#include "workbook/ods/row_skipper.h"
#include "workbook/package/xml_stream.h"
#include "workbook/reader_failures.h"

namespace quenbrax::ods {

namespace {

constexpr const char* kContentPart = "content.xml";
constexpr const char* kManifestPart = "META-INF/manifest.xml";
// A cell text in UTF-8 takes at most three bytes per UTF-16 code unit: past this many bytes it
// is too long whatever it holds, and nothing more of it is kept.
constexpr std::size_t kMaxCellTextBytes = 3 * kMaxCellTextLength;
// The most text one row may hold, all its cells together, so that a row's cells never take more
// memory than this whatever the file claims.
constexpr std::size_t kMaxRowTextBytes = 16 * 1024 * 1024;

// The most table names the failure of a missing sheet lists, and the longest it lists.
constexpr std::size_t kMaxTableNames = 1024;
constexpr std::size_t kMaxTableNameBytes = 1024;

// Where a repeat count beyond the grid is cut: anything past the last row or column is never read.
constexpr std::int64_t kCountCap = std::int64_t{1} << 40;

enum class ValueType : std::uint8_t {
  kNone,  // no office:value-type (or "void"): an empty cell, a text alone, or a formula
  kFloat,
  kPercentage,
  kCurrency,
  kDate,
  kTime,
  kBoolean,
  kString,
  kUnknown,
};

ValueType valueTypeOf(std::string_view name) {
  if (name == "float") return ValueType::kFloat;
  if (name == "string") return ValueType::kString;
  if (name == "date") return ValueType::kDate;
  if (name == "time") return ValueType::kTime;
  if (name == "boolean") return ValueType::kBoolean;
  if (name == "percentage") return ValueType::kPercentage;
  if (name == "currency") return ValueType::kCurrency;
  if (name == "void") return ValueType::kNone;
  return ValueType::kUnknown;
}

bool isNumeric(ValueType type) {
  return type == ValueType::kFloat || type == ValueType::kPercentage ||
         type == ValueType::kCurrency;
}

// One cell of a row as content.xml gives it, not yet interpreted; `repeat` columns from `column`.
struct RawCell {
  int column = 0;
  int repeat = 1;
  ValueType type = ValueType::kNone;
  StyleKind style = StyleKind::kNumber;
  bool formula = false;
  bool error = false;           // calcext:value-type="error"
  bool hasStringValue = false;  // office:string-value given
  bool hasParagraph = false;
  bool textTooLong = false;
  std::string typeName;  // office:value-type as written, for kUnknown
  std::string value;     // the value attribute the type names
  std::string text;      // the text:p paragraphs, joined by line feeds
};

std::optional<double> parseNumber(std::string_view text) {
  text = trimXmlSpace(text);
  if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
      !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

// A repeat count: digits, at least 1; counts beyond the grid are cut to kCountCap. Nothing when
// the text is no count.
std::optional<std::int64_t> parseCount(std::string_view text) {
  text = trimXmlSpace(text);
  if (text.empty() || text.size() > 64) return std::nullopt;
  std::int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = std::min(value * 10 + (c - '0'), kCountCap);
  }
  if (value < 1) return std::nullopt;
  return value;
}

// The days from 1899-12-30 to the table:null-date `text`: a float date is that many days plus
// its value after 1899-12-30. Nothing when the text is no date.
std::optional<double> nullDateOffset(std::string_view text) {
  const std::optional<double> serial = isoDateToSerial(trimXmlSpace(text), DateSystem::k1900);
  if (!serial) return std::nullopt;
  // Before 1900-03-01 the serials do not count the fictitious 1900-02-29 yet.
  return std::floor(*serial) + (*serial < 61 ? 1 : 0);
}

// The 1900 system's serial of the day `days` after 1899-12-30 (and its time): the same number
// from 1900-03-01 on, one less before, where the serials count from 1899-12-31.
double serialOfDays(double days) { return days < 61 ? days - 1 : days; }

// A row of cells kept for reading: rows first..last all hold them.
struct HeldRow {
  int first = 0;
  int last = 0;
  std::vector<RawCell> cells;
  std::vector<int> columns;              // one per column a cell covers, ascending
  std::vector<std::uint32_t> cellIndex;  // for each entry of columns, its cell in cells
};

// The scan of content.xml: the handler of its XML events and where the scan stands.
class ContentScan : public XmlHandler {
 public:
  ContentScan(const ZipPackage& package, std::string_view sheetName, DataStyles& styles,
              OdsReaderOptions options)
      : package_(package), wanted_(sheetName), styles_(styles), options_(options) {}

  // Starts the scan afresh and reads to the start of the sheet's table. The first time it also
  // collects the automatic styles and the null date and finds which table is the sheet; returns
  // false when no table has the sheet's name.
  bool start() {
    stream_.reset();
    resetScan();
    PartReader part = package_.openLargePart(kContentPart);
    if (options_.skipRows) {
      std::string partName = part.partName();
      std::string fileName = part.fileName();
      auto skipper = std::make_unique<RowSkipper>(std::move(part), wanted_);
      skipper_ = skipper.get();
      part = PartReader(std::move(skipper), std::move(partName), std::move(fileName));
    }
    stream_.emplace(std::move(part), *this);
    if (skipper_ != nullptr) {
      skipper_->setPassedOver([this](std::size_t lineBreaks, std::size_t characters) {
        stream_->passOver(lineBreaks, characters);
      });
    }
    while (phase_ != Phase::kTable && stream_->parse()) {
    }
    if (phase_ != Phase::kTable) return false;
    firstPass_ = false;
    return true;
  }

  // Reads on until a row that has cells ends at or after `target`, or the table ends.
  void scanTo(int target) {
    target_ = target;
    if (skipper_ != nullptr) skipper_->setTargetRow(target);
    stopped_ = false;
    while (!stopped_ && !tableEnded_) {
      if (!stream_->parse()) break;
    }
    if (!stopped_ && !tableEnded_) {
      // The document ended inside the table: expat fails on that first, so this is no file.
      malformed("ends inside the table");
    }
  }

  const std::string& sheetName() const { return sheetName_; }
  const std::vector<std::string>& tableNames() const { return tableNames_; }
  DateSystem dateSystem() const { return dateSystem_; }
  double dateOffset() const { return dateOffset_; }

  // What the scan knows of the rows.
  const HeldRow& held() const { return held_; }
  bool hasHeld() const { return held_.first > 0; }
  int gapFirst() const { return gapFirst_; }  // rows gapFirst..held.first - 1 have no cells
  bool tableEnded() const { return tableEnded_; }
  std::int64_t lastContentEnd() const { return lastContentEnd_; }
  std::int64_t scannedThrough() const { return nextRow_ - 1; }
  bool started() const { return stream_.has_value(); }
  // Forgets where the scan stands: the next read starts afresh (after a failure).
  void drop() {
    stream_.reset();
    resetScan();
  }

  // Counts the rows the skipper left out since the last call: they came before the event the
  // parser reports now.
  void countLeftOutRows() {
    if (skipper_ == nullptr) return;
    nextRow_ = std::min(nextRow_ + (skipper_->rowsLeftOut() - leftOutCounted_), kCountCap);
    leftOutCounted_ = skipper_->rowsLeftOut();
    lastContentEnd_ = std::max(lastContentEnd_, skipper_->lastLeftOutRowWithCells());
  }

  void characters(std::string_view text) override {
    // The characters as written: LibreOffice collapses no white space in a cell's paragraphs
    // (it writes a run of blanks as one blank and text:s, and reads back whatever stands there).
    if (paragraphDepth_ == 0 || skipDepth_ != 0 || cell_ == nullptr) return;
    append(text.data(), text.size());
  }

  void startElement(std::string_view name, const char** attributes) override {
    ++depth_;
    if (skipDepth_ != 0) return;
    switch (phase_) {
      case Phase::kPrologue:
        prologueElement(name, attributes);
        return;
      case Phase::kTable:
        tableElement(name, attributes);
        return;
      case Phase::kDone:
        return;
    }
  }

  void endElement(std::string_view name) override {
    const int depth = depth_--;
    if (skipDepth_ != 0) {
      if (depth == skipDepth_) {
        skipDepth_ = 0;
        if (paragraphDepth_ != 0) stream_->setTextWanted(true);
      }
      return;
    }
    if (phase_ == Phase::kPrologue) {
      if (depth == stylesDepth_) stylesDepth_ = 0;
      return;
    }
    if (phase_ != Phase::kTable) return;
    if (depth == paragraphDepth_) {
      endParagraph();
    } else if (depth == cellDepth_) {
      endCell();
    } else if (depth == rowDepth_) {
      endRow();
    } else if (depth == tableDepth_ && name == "table") {
      countLeftOutRows();
      tableEnded_ = true;
      phase_ = Phase::kDone;
      stream_->suspend();
    }
  }

 private:
  enum class Phase { kPrologue, kTable, kDone };

  [[noreturn]] void malformed(const std::string& what) const {
    failDamaged("Sheet \"" + sheetName_ + "\" in " + package_.fileName() + " (part " +
                kContentPart + ", " + stream_->position() + ") " + what);
  }

  void resetScan() {
    if (!stream_) skipper_ = nullptr;
    phase_ = Phase::kPrologue;
    depth_ = skipDepth_ = stylesDepth_ = 0;
    tableDepth_ = rowDepth_ = cellDepth_ = paragraphDepth_ = 0;
    tablesSeen_ = 0;
    inSpreadsheet_ = 0;
    nextRow_ = 1;
    lastContentEnd_ = 0;
    gapFirst_ = 1;
    tableEnded_ = stopped_ = false;
    leftOutCounted_ = 0;
    held_ = HeldRow();
    building_.clear();
    columnStyles_.clear();
    nextColumnOfColumns_ = 1;
    cell_ = nullptr;
  }

  void skip() { skipDepth_ = depth_; }

  void prologueElement(std::string_view name, const char** attributes) {
    if (stylesDepth_ != 0) {
      if (firstPass_ && !styles_.styleElement(name, attributes)) {
        failTooManyStyles(kContentPart, package_.fileName());
      }
      return;
    }
    if (depth_ == 2 && name == "automatic-styles") {
      if (!firstPass_) return skip();
      stylesDepth_ = depth_;
      return;
    }
    if (name == "spreadsheet") {
      inSpreadsheet_ = depth_;
      return;
    }
    if (inSpreadsheet_ == 0 || depth_ <= inSpreadsheet_) return;
    if (name == "null-date" && firstPass_) {
      if (const char* value = odfAttribute(attributes, kTableNs, "date-value")) {
        if (trimXmlSpace(value) == "1904-01-01") {
          dateSystem_ = DateSystem::k1904;
          dateOffset_ = 0;
        } else if (const std::optional<double> offset = nullDateOffset(value)) {
          dateSystem_ = DateSystem::k1900;
          dateOffset_ = *offset;
        } else {
          failDamaged("Part " + std::string(kContentPart) + " of " + package_.fileName() + " (" +
                      stream_->position() + ") names the null date \"" + value +
                      "\", which is no date");
        }
      }
      return;
    }
    if (name != "table" || depth_ != inSpreadsheet_ + 1) return;
    const int index = tablesSeen_++;
    const char* tableName = odfAttribute(attributes, kTableNs, "name");
    const std::string_view spelt = tableName == nullptr ? "" : tableName;
    bool isSheet = false;
    if (firstPass_) {
      // The names go into the failure when no table is the sheet: as many as a message holds.
      if (tableNames_.size() < kMaxTableNames && spelt.size() <= kMaxTableNameBytes) {
        tableNames_.emplace_back(spelt);
      }
      isSheet = tableIndex_ < 0 && sheetNamesEqual(spelt, wanted_);
      if (isSheet) {
        tableIndex_ = index;
        sheetName_ = spelt;
        styles_.finish();
      }
    } else {
      isSheet = index == tableIndex_;
    }
    if (!isSheet) return skip();
    phase_ = Phase::kTable;
    tableDepth_ = depth_;
    stream_->suspend();
  }

  void tableElement(std::string_view name, const char** attributes) {
    if (paragraphDepth_ != 0) return paragraphElement(name, attributes);
    if (cellDepth_ != 0) {
      // Only the cell's own paragraphs are its text: notes, shapes and the like are not.
      if (depth_ == cellDepth_ + 1 && name == "p") return startParagraph();
      return skip();
    }
    if (rowDepth_ != 0) {
      if (depth_ == rowDepth_ + 1 && (name == "table-cell" || name == "covered-table-cell")) {
        return startCell(attributes);
      }
      return skip();
    }
    if (name == "table-row") return startRow(attributes);
    if (name == "table-column") return addColumns(attributes);
    // A table inside the table (a sub-table of a cell) holds none of its rows.
    if (name == "table") return skip();
  }

  std::int64_t countOf(const char** attributes, std::string_view attribute) const {
    const char* text = odfAttribute(attributes, kTableNs, attribute);
    if (text == nullptr) return 1;
    const std::optional<std::int64_t> count = parseCount(text);
    if (!count) {
      malformed("gives table:" + std::string(attribute) + " \"" + text +
                "\", which is no count of at least 1");
    }
    return *count;
  }

  void addColumns(const char** attributes) {
    const std::int64_t count = countOf(attributes, "number-columns-repeated");
    const char* style = odfAttribute(attributes, kTableNs, "default-cell-style-name");
    if (nextColumnOfColumns_ <= kMaxColumn) {
      columnStyles_.push_back({static_cast<int>(nextColumnOfColumns_),
                               styles_.kindOf(style == nullptr ? "" : style), style != nullptr});
    }
    nextColumnOfColumns_ = std::min(nextColumnOfColumns_ + count, kCountCap);
  }

  void startRow(const char** attributes) {
    countLeftOutRows();
    const std::int64_t count = countOf(attributes, "number-rows-repeated");
    rowFirst_ = nextRow_;
    rowLast_ = std::min(nextRow_ + count - 1, kCountCap);
    nextRow_ = rowLast_ + 1;
    if (rowFirst_ > kMaxRow) {
      // No row past the grid can be read: the sheet ends here for the reader.
      tableEnded_ = true;
      phase_ = Phase::kDone;
      stream_->suspend();
      return skip();
    }
    rowDepth_ = depth_;
    fullRow_ = rowLast_ >= target_;
    rowMayHaveCells_ = false;
    rowTextBytes_ = 0;
    building_.clear();
    nextColumn_ = 1;
    const char* style = odfAttribute(attributes, kTableNs, "default-cell-style-name");
    rowStyle_ = style == nullptr ? std::optional<StyleKind>() : styles_.kindOf(style);
  }

  void startCell(const char** attributes) {
    const std::int64_t count = countOf(attributes, "number-columns-repeated");
    const std::int64_t first = nextColumn_;
    nextColumn_ = std::min(nextColumn_ + count, kCountCap);
    cellDepth_ = depth_;
    const char* type = odfAttribute(attributes, kOfficeNs, "value-type");
    const bool formula = odfAttribute(attributes, kTableNs, "formula") != nullptr;
    if (!fullRow_ || first > kMaxColumn) {
      // A row passed over: whether it may have cells is all that counts.
      if (type != nullptr || formula) rowMayHaveCells_ = true;
      cell_ = nullptr;
      return;
    }
    building_.emplace_back();
    RawCell& cell = building_.back();
    cell_ = &cell;
    cell.column = static_cast<int>(first);
    cell.repeat = static_cast<int>(std::min<std::int64_t>(count, kMaxColumn - first + 1));
    cell.formula = formula;
    if (type != nullptr) {
      cell.type = valueTypeOf(type);
      if (cell.type == ValueType::kUnknown) cell.typeName = type;
    }
    const char* calcType = odfAttribute(attributes, kCalcExtNs, "value-type");
    cell.error = calcType != nullptr && std::string_view(calcType) == "error";
    const char* value = nullptr;
    switch (cell.type) {
      case ValueType::kFloat:
      case ValueType::kPercentage:
      case ValueType::kCurrency:
        value = odfAttribute(attributes, kOfficeNs, "value");
        break;
      case ValueType::kDate:
        value = odfAttribute(attributes, kOfficeNs, "date-value");
        break;
      case ValueType::kTime:
        value = odfAttribute(attributes, kOfficeNs, "time-value");
        break;
      case ValueType::kBoolean:
        value = odfAttribute(attributes, kOfficeNs, "boolean-value");
        break;
      case ValueType::kString:
        value = odfAttribute(attributes, kOfficeNs, "string-value");
        cell.hasStringValue = value != nullptr;
        break;
      case ValueType::kNone:
      case ValueType::kUnknown:
        break;
    }
    if (value != nullptr) {
      cell.value = value;
      countRowText(cell.value.size());
    }
    if (isNumeric(cell.type) || cell.type == ValueType::kTime) {
      const char* style = odfAttribute(attributes, kTableNs, "style-name");
      cell.style = style != nullptr ? styles_.kindOf(style) : defaultStyleOf(cell.column);
    }
  }

  // The kind of the style a cell without a style of its own has in `column`: the row's default
  // cell style, or the column's, or the document's default.
  StyleKind defaultStyleOf(int column) const {
    if (rowStyle_) return *rowStyle_;
    // The column ranges are in column order: the last one starting at or before `column`.
    const auto after = std::upper_bound(
        columnStyles_.begin(), columnStyles_.end(), column,
        [](int wanted, const ColumnStyle& range) { return wanted < range.firstColumn; });
    if (after != columnStyles_.begin() && std::prev(after)->named) return std::prev(after)->kind;
    return styles_.kindOf("");
  }

  void startParagraph() {
    if (cell_ == nullptr) {
      rowMayHaveCells_ = true;
      return skip();
    }
    paragraphDepth_ = depth_;
    if (cell_->hasParagraph) append("\n", 1);
    cell_->hasParagraph = true;
    stream_->setTextWanted(true);
  }

  void paragraphElement(std::string_view name, const char** attributes) {
    if (name == "s") {
      std::int64_t count = 1;
      if (const char* c = odfAttribute(attributes, kTextNs, "c")) {
        const std::optional<std::int64_t> parsed = parseCount(c);
        if (!parsed) malformed("gives text:c \"" + std::string(c) + "\", which is no count");
        count = *parsed;
      }
      for (std::int64_t i = 0; i < count && !cell_->textTooLong; ++i) append(" ", 1);
    } else if (name == "tab") {
      append("\t", 1);
    } else if (name == "line-break") {
      append("\n", 1);
    } else if (name == "note" || name == "note-body" || name == "ruby-text" ||
               name == "annotation" || name == "frame" || name == "custom-shape" || name == "g" ||
               name == "rect" || name == "line" || name == "ellipse" || name == "circle" ||
               name == "path" || name == "polyline" || name == "polygon" ||
               name == "regular-polygon" || name == "connector" || name == "caption" ||
               name == "measure" || name == "control") {
      // Not part of the paragraph's text.
      stream_->setTextWanted(false);
      skip();
    }
    // Spans, links and the like: their text is the paragraph's.
  }

  void append(const char* text, std::size_t size) {
    if (cell_->textTooLong) return;
    if (cell_->text.size() + size > kMaxCellTextBytes) {
      cell_->textTooLong = true;
      return;
    }
    countRowText(size);
    cell_->text.append(text, size);
  }

  // Counts `size` bytes more of the row's text; fails past the row's limit.
  void countRowText(std::size_t size) {
    rowTextBytes_ += size;
    if (rowTextBytes_ > kMaxRowTextBytes) {
      throw Failure(FailureCode::kCellTextTooLong,
                    "Row " + std::to_string(rowFirst_) + " of sheet \"" + sheetName_ + "\" in " +
                        package_.fileName() + " holds more than " +
                        std::to_string(kMaxRowTextBytes / (1024 * 1024)) +
                        " MiB of text; shorten its cells and try again");
    }
  }

  void endParagraph() {
    paragraphDepth_ = 0;
    stream_->setTextWanted(false);
  }

  void endCell() {
    cellDepth_ = 0;
    if (cell_ == nullptr) return;
    const RawCell& cell = *cell_;
    cell_ = nullptr;
    // A cell without a value, a formula or a text is empty: not kept.
    if (cell.type == ValueType::kNone && !cell.formula && !cell.error && cell.text.empty() &&
        !cell.textTooLong) {
      building_.pop_back();
    }
  }

  void endRow() {
    rowDepth_ = 0;
    if (!fullRow_) {
      if (rowMayHaveCells_) lastContentEnd_ = rowLast_;
      return;
    }
    if (building_.empty()) return;
    held_.first = static_cast<int>(rowFirst_);
    held_.last = static_cast<int>(std::min<std::int64_t>(rowLast_, kMaxRow));
    held_.cells.swap(building_);
    building_.clear();
    held_.columns.clear();
    held_.cellIndex.clear();
    for (std::size_t i = 0; i < held_.cells.size(); ++i) {
      const RawCell& cell = held_.cells[i];
      for (int k = 0; k < cell.repeat; ++k) {
        held_.columns.push_back(cell.column + k);
        held_.cellIndex.push_back(static_cast<std::uint32_t>(i));
      }
    }
    gapFirst_ = static_cast<int>(std::min<std::int64_t>(lastContentEnd_ + 1, kMaxRow + 1));
    lastContentEnd_ = rowLast_;
    if (rowLast_ >= target_) {
      stopped_ = true;
      stream_->suspend();
    }
  }

  struct ColumnStyle {
    int firstColumn;
    StyleKind kind;
    bool named;  // the column names a default cell style
  };

  const ZipPackage& package_;
  std::string wanted_;
  DataStyles& styles_;
  OdsReaderOptions options_;
  std::optional<XmlStream> stream_;
  RowSkipper* skipper_ = nullptr;    // between the part and the stream, which owns it; or none
  std::int64_t leftOutCounted_ = 0;  // the skipper's rows counted into nextRow_

  // Learnt on the first pass.
  bool firstPass_ = true;
  int tableIndex_ = -1;
  std::string sheetName_;
  std::vector<std::string> tableNames_;
  DateSystem dateSystem_ = DateSystem::k1900;
  double dateOffset_ = 0;

  // Where the scan stands.
  Phase phase_ = Phase::kPrologue;
  int depth_ = 0;
  int skipDepth_ = 0;  // the depth of an element passed over with all it holds, 0 for none
  int stylesDepth_ = 0;
  int inSpreadsheet_ = 0;
  int tablesSeen_ = 0;
  int tableDepth_ = 0;
  int rowDepth_ = 0;
  int cellDepth_ = 0;
  int paragraphDepth_ = 0;
  int target_ = 0;
  bool stopped_ = false;
  bool tableEnded_ = false;
  std::int64_t nextRow_ = 1;         // the number the next row element starts at
  std::int64_t lastContentEnd_ = 0;  // the last row that may have cells, so far
  int gapFirst_ = 1;
  HeldRow held_;
  std::vector<ColumnStyle> columnStyles_;
  std::int64_t nextColumnOfColumns_ = 1;

  // The row being read.
  std::int64_t rowFirst_ = 0;
  std::int64_t rowLast_ = 0;
  bool fullRow_ = false;
  bool rowMayHaveCells_ = false;
  std::size_t rowTextBytes_ = 0;
  std::optional<StyleKind> rowStyle_;
  std::int64_t nextColumn_ = 1;
  std::vector<RawCell> building_;
  RawCell* cell_ = nullptr;  // the cell being read, in building_; none in a row passed over
};

class OdsReader final : public FormatReader {
 public:
  OdsReader(ZipPackage zipPackage, std::string_view sheetName, OdsReaderOptions options)
      : package_(std::move(zipPackage)), scan_(package_, sheetName, styles_, options) {}

  // Reads the styles and finds the sheet; false when there is none of that name.
  bool open() {
    readStylesPart(package_, styles_);
    return scan_.start();
  }
  const std::vector<std::string>& tableNames() const { return scan_.tableNames(); }

  const std::string& sheetName() const override { return scan_.sheetName(); }

  const std::vector<int>& holdRow(int row) override {
    askedRow_ = row;
    if (answer(row) == Answer::kUnknown) {
      try {
        if (!scan_.started() || row <= scan_.scannedThrough()) scan_.start();
        scan_.scanTo(row);
      } catch (...) {
        // A scan broken off is never resumed: the next read starts from the beginning.
        scan_.drop();
        throw;
      }
    }
    switch (answer(row)) {
      case Answer::kHeld:
        return scan_.held().columns;
      case Answer::kEmpty:
      case Answer::kEnded:
      case Answer::kUnknown:
        break;
    }
    return kNoColumns;
  }

  std::optional<CellValue> cellValue(std::size_t index) override {
    const HeldRow& held = scan_.held();
    return convert(held.cells[held.cellIndex[index]], askedRow_, held.columns[index]);
  }

  int nextRowWithCells(int row) override {
    if (!holdRow(row).empty()) return row;
    if (answer(row) == Answer::kEmpty) return scan_.held().first;
    return 0;
  }

  void rewind() override { scan_.start(); }

 private:
  enum class Answer { kHeld, kEmpty, kEnded, kUnknown };

  // What the scan, where it stands, knows of `row`: held; empty before the held row (which has
  // cells); empty after the table's last row with cells; or not known without reading.
  Answer answer(int row) const {
    if (!scan_.started()) return Answer::kUnknown;
    if (scan_.hasHeld()) {
      const HeldRow& held = scan_.held();
      if (row >= held.first && row <= held.last) return Answer::kHeld;
      if (row >= scan_.gapFirst() && row < held.first) return Answer::kEmpty;
    }
    if (scan_.tableEnded() && row > scan_.lastContentEnd()) return Answer::kEnded;
    return Answer::kUnknown;
  }

  std::string cellName(int row, int column) const {
    return quenbrax::cellName(row, column, scan_.sheetName(), package_.fileName());
  }

  [[noreturn]] void malformedCell(int row, int column, const std::string& what) const {
    failDamaged(cellName(row, column) + " " + what);
  }

  CellValue textValue(int row, int column, const RawCell& cell, std::string text) const {
    if (cell.textTooLong || utf16Length(text) > kMaxCellTextLength) {
      failCellTextTooLong(cellName(row, column));
    }
    return CellValue::text(std::move(text));
  }

  std::optional<CellValue> convert(const RawCell& cell, int row, int column) const {
    if (cell.error) {
      // The sheet shows the error's text ("#DIV/0!", "Err:502"); an error is never empty.
      std::string code(trimXmlSpace(cell.text));
      if (cell.textTooLong || utf16Length(code) > kMaxCellTextLength) {
        failCellTextTooLong(cellName(row, column));
      }
      return CellValue::error(code.empty() ? "Err" : std::move(code));
    }
    const DateSystem system = scan_.dateSystem();
    // A formula whose value attribute is missing or empty: the file does not store its result
    // (as programs write formulas that they never calculate).
    if (cell.formula && cell.type != ValueType::kNone && cell.type != ValueType::kString &&
        cell.type != ValueType::kUnknown && trimXmlSpace(cell.value).empty()) {
      return std::nullopt;
    }
    switch (cell.type) {
      case ValueType::kNone:
        // A formula with no value and no paragraph has no stored result; one whose paragraph
        // is empty results in the empty text.
        if (cell.formula && !cell.hasParagraph) return std::nullopt;
        return textValue(row, column, cell, cell.text);
      case ValueType::kString:
        return textValue(row, column, cell, cell.hasStringValue ? cell.value : cell.text);
      case ValueType::kFloat:
      case ValueType::kPercentage:
      case ValueType::kCurrency: {
        const std::optional<double> value = parseNumber(cell.value);
        if (!value) {
          malformedCell(row, column,
                        "holds office:value \"" + cell.value + "\", which is no number");
        }
        if (cell.style == StyleKind::kDate) {
          return CellValue::date(
              system == DateSystem::k1904 ? *value : serialOfDays(*value + scan_.dateOffset()),
              system);
        }
        // A boolean as a number: shown through a boolean style, or a formula's logical result
        // that the automatic format shows as TRUE or FALSE.
        if (cell.style == StyleKind::kBoolean) return CellValue::boolean(*value != 0);
        if (cell.formula && (*value == 0 || *value == 1) &&
            (cell.text == (*value == 1 ? "TRUE" : "FALSE"))) {
          return CellValue::boolean(*value != 0);
        }
        return CellValue::number(*value, trimXmlSpace(cell.value));
      }
      case ValueType::kDate: {
        const std::optional<double> serial = isoDateToSerial(trimXmlSpace(cell.value), system);
        if (!serial) {
          malformedCell(row, column,
                        "holds office:date-value \"" + cell.value + "\", which is no date");
        }
        return CellValue::date(*serial, system);
      }
      case ValueType::kTime: {
        std::string_view text = trimXmlSpace(cell.value);
        const bool negative = !text.empty() && text.front() == '-';
        if (negative) text.remove_prefix(1);
        std::optional<double> days = isoDurationToDays(text);
        if (!days) {
          malformedCell(row, column,
                        "holds office:time-value \"" + cell.value + "\", which is no duration");
        }
        if (negative) *days = -*days;
        return cell.style == StyleKind::kDate ? CellValue::date(*days, system)
                                              : CellValue::number(*days);
      }
      case ValueType::kBoolean: {
        const std::string_view text = trimXmlSpace(cell.value);
        if (equalsIgnoringAsciiCase(text, "true") || text == "1") return CellValue::boolean(true);
        if (equalsIgnoringAsciiCase(text, "false") || text == "0") {
          return CellValue::boolean(false);
        }
        malformedCell(row, column,
                      "holds office:boolean-value \"" + cell.value + "\", which is no boolean");
      }
      case ValueType::kUnknown:
        break;
    }
    malformedCell(row, column, "has the unknown office:value-type \"" + cell.typeName + "\"");
  }

  static inline const std::vector<int> kNoColumns;

  ZipPackage package_;  // first, so that the scan borrowing it goes before it
  DataStyles styles_;
  ContentScan scan_;
  int askedRow_ = 0;
};

// Fails with kPasswordProtected when the manifest gives any member encryption data.
class ManifestHandler : public XmlHandler {
 public:
  void startElement(std::string_view name, const char**) override {
    if (name == "encryption-data") encrypted = true;
  }
  void endElement(std::string_view) override {}
  void characters(std::string_view) override {}
  bool encrypted = false;
};

}  // namespace

std::unique_ptr<FormatReader> openSheet(ZipPackage package, std::string_view sheetName,
                                        OdsReaderOptions options) {
  const std::string fileName = package.fileName();
  if (package.hasPart(kManifestPart)) {
    ManifestHandler manifest;
    XmlStream stream(package.openPart(kManifestPart), manifest);
    while (!manifest.encrypted && stream.parse()) {
    }
    if (manifest.encrypted) {
      throw Failure(FailureCode::kPasswordProtected,
                    fileName +
                        " is protected by a password; save it without a password as .xlsx and "
                        "try again");
    }
  }
  if (!package.hasPart(kContentPart)) {
    failDamaged(fileName + " lacks its content part " + kContentPart + ", which holds the sheets");
  }
  auto reader = std::make_unique<OdsReader>(std::move(package), sheetName, options);
  if (!reader->open()) failSheetNotFound(sheetName, fileName, reader->tableNames());
  return reader;
}

}  // namespace quenbrax::ods
