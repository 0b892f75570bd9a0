#include "workbook/analysis_workbook.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "failure.h"
#include "workbook/xlsx/cell_reference.h"
#include "workbook/xlsx/date_serial.h"
#include "workbook/xlsx/ooxml_text.h"
#include "workbook/xlsx/package_sniffer.h"
#include "workbook/xlsx/reader_failures.h"
#include "workbook/xlsx/relationships.h"
#include "workbook/xlsx/shared_strings.h"
#include "workbook/xlsx/sheet_reader.h"
#include "workbook/xlsx/styles.h"
#include "workbook/xlsx/workbook_part.h"
#include "workbook/xlsx/zip_package.h"

namespace quenbrax {

namespace {

using xlsx::RawCell;

using xlsx::trimXmlSpace;

std::optional<double> parseNumber(std::string_view text) {
  text = trimXmlSpace(text);
  if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

std::optional<std::size_t> parseIndex(std::string_view text) {
  text = trimXmlSpace(text);
  std::size_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

const xlsx::Relationship* findKind(const std::vector<xlsx::Relationship>& relationships,
                                   std::string_view kind) {
  for (const xlsx::Relationship& relationship : relationships) {
    if (xlsx::relationshipKind(relationship.type) == kind) return &relationship;
  }
  return nullptr;
}

}  // namespace

struct AnalysisWorkbook::Impl {
  std::filesystem::path path;
  xlsx::ZipPackage package;  // first, so that the readers borrowing it go before it
  std::string sheetName;
  DateSystem dateSystem = DateSystem::k1900;
  xlsx::StyleTable styles;
  xlsx::SharedStrings sharedStrings;
  std::string sharedStringsPart;  // empty when the workbook has none
  std::optional<xlsx::SheetReader> sheet;
  int preparedRow = 0;  // the row whose shared strings have been required
  // The prepared row's cells as converted so far, by their index in the row, and which of them
  // are: a cell asked again is handed out as converted the first time.
  std::vector<CellValue> converted;
  std::vector<char> isConverted;
  // Where each column's cell lies in the prepared row (its index, -1 for none), from column 1 to
  // the row's last one; empty when the last one lies beyond kIndexedColumns, where a search
  // finds the cell instead.
  static constexpr int kIndexedColumns = 1024;
  std::vector<std::int32_t> cellIndexOfColumn;
  CellValue shownAside;  // a formula without a result, shown as empty but never kept
  bool closed = false;

  Impl(std::filesystem::path workbookPath, xlsx::ZipPackage zipPackage)
      : path(std::move(workbookPath)), package(std::move(zipPackage)) {}

  const std::string& fileName() const { return package.fileName(); }

  std::string cellName(int row, int column) const {
    return xlsx::cellName(row, column, sheetName, fileName());
  }

  [[noreturn]] void malformedCell(int row, int column, const std::string& what) const {
    xlsx::failDamaged(cellName(row, column) + " " + what);
  }

  [[noreturn]] void tooLong(int row, int column) const {
    xlsx::failCellTextTooLong(cellName(row, column));
  }

  [[noreturn]] void formulaWithoutResult(int row, int column) const {
    throw Failure(FailureCode::kNoFormulaResult,
                  cellName(row, column) +
                      " holds a formula whose result the workbook does not store; open the "
                      "workbook in a spreadsheet program and save it, so that it stores the "
                      "results, and try again");
  }

  CellValue textValue(int row, int column, std::string_view raw) const {
    std::string text = xlsx::decodeEscapes(raw);
    if (xlsx::utf16Length(text) > xlsx::kMaxCellTextLength) tooLong(row, column);
    return CellValue::text(std::move(text));
  }

  // A formula cell whose result the file does not store: no <v> at all, or an empty one where
  // only a text formula (t="str") can have the empty text as its result. A program that saves
  // formulas without calculating them (openpyxl, for one) writes <v></v> for every formula.
  static bool lacksResult(const RawCell& cell) {
    if (!cell.hasFormula) return false;
    if (!cell.hasValue) return true;
    if (cell.type == RawCell::Type::kFormulaString || cell.type == RawCell::Type::kInlineString) {
      return false;
    }
    return trimXmlSpace(cell.text).empty();
  }

  // Puts the sheet reader and the shared strings back where open() left them, so that the next
  // read goes exactly as it would had nothing been read before, failure positions included.
  void startReadsAfresh() {
    if (closed) return;
    sheet->rewind();
    converted.clear();
    isConverted.clear();
    cellIndexOfColumn.clear();
    sharedStrings = sharedStringsPart.empty() ? xlsx::SharedStrings()
                                              : xlsx::SharedStrings(package, sharedStringsPart);
    preparedRow = 0;
  }

  // Fails unless the workbook is open and the address lies inside a worksheet.
  void checkReadable(int row, int column) const {
    if (closed) {
      throw Failure(FailureCode::kUnexpected,
                    cellName(row, column) + " was read after the workbook was closed");
    }
    if (row < 1 || row > kMaxRow || column < 1 || column > kMaxColumn) {
      throw Failure(FailureCode::kCellOutOfRange,
                    "Row " + std::to_string(row) + ", column " + std::to_string(column) +
                        " of sheet \"" + sheetName + "\" in " + fileName() +
                        " lies outside the worksheet, whose rows run from 1 to " +
                        std::to_string(kMaxRow) + " and columns from 1 to " +
                        std::to_string(kMaxColumn) + "; choose a row in that range");
    }
  }

  // `forShowing`: a formula without a stored result is an empty cell instead of a failure. The
  // reference stays valid until a cell of another row is read.
  const CellValue& read(int row, int column, bool forShowing) {
    checkReadable(row, column);
    const std::vector<RawCell>& cells = sheet->row(row);
    if (row != preparedRow) {
      // Read the shared strings once for the whole row, as far as its highest index.
      std::vector<std::size_t> indices;
      for (const RawCell& cell : cells) {
        if (cell.type != RawCell::Type::kSharedString || !cell.hasValue) continue;
        if (const std::optional<std::size_t> index = parseIndex(cell.text)) {
          indices.push_back(*index);
        }
      }
      sharedStrings.require(std::move(indices));
      converted.resize(cells.size());
      isConverted.assign(cells.size(), 0);
      indexColumns(cells);
      preparedRow = row;
    }
    std::size_t index = 0;
    if (!cellIndexOfColumn.empty() || cells.empty()) {
      const auto at = static_cast<std::size_t>(column);
      if (at >= cellIndexOfColumn.size() || cellIndexOfColumn[at] < 0) {
        return CellValue::sharedEmpty();
      }
      index = static_cast<std::size_t>(cellIndexOfColumn[at]);
    } else {
      // The cells are in column order.
      const auto found =
          std::lower_bound(cells.begin(), cells.end(), column,
                           [](const RawCell& cell, int wanted) { return cell.column < wanted; });
      if (found == cells.end() || found->column != column) return CellValue::sharedEmpty();
      index = static_cast<std::size_t>(found - cells.begin());
    }
    const RawCell& cell = cells[index];
    if (isConverted[index] == 0) {
      if (forShowing && lacksResult(cell)) {
        // Empty only for showing; a read for the writer fails on it.
        shownAside = convert(row, column, cell, forShowing);
        return shownAside;
      }
      converted[index] = convert(row, column, cell, forShowing);
      isConverted[index] = 1;
    }
    return converted[index];
  }

  // Fills cellIndexOfColumn for `cells`, the prepared row's.
  void indexColumns(const std::vector<RawCell>& cells) {
    cellIndexOfColumn.clear();
    if (cells.empty() || cells.back().column > kIndexedColumns) return;
    cellIndexOfColumn.assign(static_cast<std::size_t>(cells.back().column) + 1, -1);
    for (std::size_t i = 0; i < cells.size(); ++i) {
      cellIndexOfColumn[static_cast<std::size_t>(cells[i].column)] = static_cast<std::int32_t>(i);
    }
  }

  CellValue convert(int row, int column, const RawCell& cell, bool forShowing) {
    bool dateStyle = false;
    if (cell.style >= 0) {
      const auto style = static_cast<std::size_t>(cell.style);
      // Style 0 is the default that writers name even when they write no cell styles.
      if (styles.present() && style >= styles.size() && style != 0) {
        malformedCell(row, column,
                      "names cell style " + std::to_string(style) + ", but the workbook has " +
                          std::to_string(styles.size()));
      }
      dateStyle = styles.isDate(style);
    }
    if (lacksResult(cell)) {
      // Written by a program that never calculates: the cell's value is unknown, not empty.
      if (!forShowing) formulaWithoutResult(row, column);
      return CellValue::empty();
    }
    if (!cell.hasValue) return CellValue::empty();
    switch (cell.type) {
      case RawCell::Type::kNumber: {
        if (trimXmlSpace(cell.text).empty()) return CellValue::empty();
        const std::optional<double> value = parseNumber(cell.text);
        if (!value) malformedCell(row, column, "holds \"" + cell.text + "\", which is no number");
        return dateStyle ? CellValue::date(*value, dateSystem)
                         : CellValue::number(*value, trimXmlSpace(cell.text));
      }
      case RawCell::Type::kSharedString: {
        const std::optional<std::size_t> index = parseIndex(cell.text);
        if (!index) {
          malformedCell(row, column,
                        "names the shared string \"" + cell.text + "\", which is no index");
        }
        const xlsx::SharedStrings::Lookup lookup = sharedStrings.find(*index);
        if (lookup.status == xlsx::SharedStrings::Status::kTooLong) tooLong(row, column);
        if (lookup.status == xlsx::SharedStrings::Status::kPastTable) {
          malformedCell(row, column,
                        "names shared string " + std::to_string(*index) +
                            ", which lies past the end of the shared strings table");
        }
        return CellValue::text(std::string(lookup.text));
      }
      case RawCell::Type::kInlineString:
      case RawCell::Type::kFormulaString:
        return textValue(row, column, cell.text);
      case RawCell::Type::kBoolean: {
        const std::string_view text = trimXmlSpace(cell.text);
        if (text == "1" || text == "true") return CellValue::boolean(true);
        if (text == "0" || text == "false") return CellValue::boolean(false);
        malformedCell(row, column, "holds \"" + cell.text + "\", which is no boolean");
      }
      case RawCell::Type::kError:
        return CellValue::error(std::string(trimXmlSpace(cell.text)));
      case RawCell::Type::kDate: {
        const std::string_view text = trimXmlSpace(cell.text);
        if (text.empty()) return CellValue::empty();
        if (text.front() == 'P') {
          // A duration (Excel's strict format writes times under [h]:mm:ss so): a number of
          // days, shown as its style shows numbers, as the same value stored as a number is.
          const std::optional<double> days = xlsx::isoDurationToDays(text);
          if (!days) {
            malformedCell(row, column, "holds \"" + cell.text + "\", which is no duration");
          }
          return dateStyle ? CellValue::date(*days, dateSystem) : CellValue::number(*days);
        }
        const std::optional<double> serial = xlsx::isoDateToSerial(text, dateSystem);
        if (!serial) malformedCell(row, column, "holds \"" + cell.text + "\", which is no date");
        return CellValue::date(*serial, dateSystem);
      }
      case RawCell::Type::kUnknown:
        break;
    }
    malformedCell(row, column, "has the unknown cell type \"" + cell.typeName + "\"");
  }
};

AnalysisWorkbook AnalysisWorkbook::open(std::unique_ptr<ByteSource> source) {
  return openNamedSheet(std::move(source), kSheetName);
}

AnalysisWorkbook AnalysisWorkbook::open(const std::filesystem::path& path) {
  return open(fileByteSource(path));
}

AnalysisWorkbook AnalysisWorkbook::openNamedSheet(std::unique_ptr<ByteSource> source,
                                                  std::string_view sheetName) {
  xlsx::sniffPackage(*source);
  const std::filesystem::path path = source->path();
  xlsx::ZipPackage package = xlsx::ZipPackage::open(std::move(source));
  xlsx::refuseOpenDocument(package);
  const std::string fileName = package.fileName();

  // The package's relationships name the workbook part.
  const std::vector<xlsx::Relationship> packageRelationships = xlsx::readRelationships(package, "");
  const xlsx::Relationship* office = findKind(packageRelationships, "officeDocument");
  if (office == nullptr) {
    throw Failure(FailureCode::kNotAWorkbook,
                  fileName +
                      " is a zip archive but no workbook (_rels/.rels names no workbook "
                      "part); choose a workbook saved by a spreadsheet program as .xlsx");
  }
  const std::string workbookPart = xlsx::resolveTarget("", office->target, fileName);
  if (!package.hasPart(workbookPart)) {
    xlsx::failDamaged(fileName + " lacks its workbook part " + workbookPart +
                      ", which _rels/.rels names");
  }
  xlsx::WorkbookPart workbook = xlsx::readWorkbookPart(package, workbookPart);
  const std::vector<xlsx::Relationship> relationships =
      xlsx::readRelationships(package, workbookPart);

  const xlsx::SheetEntry* entry = nullptr;
  for (const xlsx::SheetEntry& sheet : workbook.sheets) {
    if (xlsx::sheetNamesEqual(sheet.name, sheetName)) {
      entry = &sheet;
      break;
    }
  }
  if (entry == nullptr) {
    std::string names;
    for (const xlsx::SheetEntry& sheet : workbook.sheets) {
      if (!names.empty()) names += ", ";
      names += sheet.name;
    }
    throw Failure(FailureCode::kSheetNotFound, "Sheet \"" + std::string(sheetName) +
                                                   "\" not found in " + fileName +
                                                   " (sheets: " + names + ")");
  }
  const xlsx::Relationship* sheetRelationship = nullptr;
  for (const xlsx::Relationship& relationship : relationships) {
    if (relationship.id == entry->relationshipId) sheetRelationship = &relationship;
  }
  if (sheetRelationship == nullptr) {
    xlsx::failDamaged("Sheet \"" + entry->name + "\" in " + fileName +
                      " names the relationship \"" + entry->relationshipId + "\", which " +
                      xlsx::relationshipsPartOf(workbookPart) + " lacks");
  }
  if (xlsx::relationshipKind(sheetRelationship->type) != "worksheet") {
    throw Failure(FailureCode::kSheetNotFound,
                  "Sheet \"" + entry->name + "\" in " + fileName + " is a " +
                      std::string(xlsx::relationshipKind(sheetRelationship->type)) +
                      ", not a worksheet of cells; put the analyses on a worksheet of that name");
  }
  const std::string sheetPart =
      xlsx::resolveTarget(workbookPart, sheetRelationship->target, fileName);
  if (!package.hasPart(sheetPart)) {
    xlsx::failDamaged(fileName + " lacks the part " + sheetPart + " of sheet \"" + entry->name +
                      "\"");
  }

  auto impl = std::make_unique<Impl>(path, std::move(package));
  impl->sheetName = entry->name;
  impl->dateSystem = workbook.dateSystem;
  // Styles and shared strings are optional: without them no cell is a date and no cell names a
  // shared string.
  if (const xlsx::Relationship* styles = findKind(relationships, "styles")) {
    const std::string part = xlsx::resolveTarget(workbookPart, styles->target, fileName);
    if (impl->package.hasPart(part)) impl->styles = xlsx::readStyles(impl->package, part);
  }
  if (const xlsx::Relationship* strings = findKind(relationships, "sharedStrings")) {
    const std::string part = xlsx::resolveTarget(workbookPart, strings->target, fileName);
    if (impl->package.hasPart(part)) impl->sharedStringsPart = part;
  }
  if (!impl->sharedStringsPart.empty()) {
    impl->sharedStrings = xlsx::SharedStrings(impl->package, impl->sharedStringsPart);
  }
  impl->sheet.emplace(impl->package, sheetPart, impl->sheetName);
  return AnalysisWorkbook(std::move(impl));
}

AnalysisWorkbook::AnalysisWorkbook(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
AnalysisWorkbook::AnalysisWorkbook(AnalysisWorkbook&&) noexcept = default;
AnalysisWorkbook& AnalysisWorkbook::operator=(AnalysisWorkbook&&) noexcept = default;
AnalysisWorkbook::~AnalysisWorkbook() = default;

const CellValue& AnalysisWorkbook::cell(int row, int column) {
  const CellValue& value = impl_->read(row, column, false);
  if (value.kind() == CellValue::Kind::kError) {
    throw Failure(FailureCode::kCellHoldsError, impl_->cellName(row, column) +
                                                    " holds the error value " + value.rawText() +
                                                    "; correct the cell and try again");
  }
  return value;
}

CellValue AnalysisWorkbook::rawCell(int row, int column) { return impl_->read(row, column, true); }

int AnalysisWorkbook::nextRowWithCells(int row) {
  impl_->checkReadable(row, 1);
  return impl_->sheet->nextRowWithCells(row);
}

void AnalysisWorkbook::close() {
  if (impl_->closed) return;
  impl_->sheet->close();
  impl_->sharedStrings = xlsx::SharedStrings();
  impl_->package.close();
  impl_->closed = true;
}

SheetRows AnalysisWorkbook::rows(int first, int last, int columns) {
  SheetRows rows;
  rows.first = first;
  std::size_t usedRows = 0;  // rows up to the last one with a filled cell
  // Where a failure of the reader does not stop the run: what is shown ends at the row that
  // cannot be read. Either way the reader starts afresh for the run's next read, which then goes
  // (and fails, naming the same place) as if the view had never been read.
  const std::optional<Failure> failure = captureFailure(
      [&] {
        for (int row = first; row <= last; ++row) {
          std::vector<CellValue> values;
          values.reserve(static_cast<std::size_t>(std::max(columns, 0)));
          bool filled = false;
          for (int column = 1; column <= columns; ++column) {
            values.push_back(impl_->read(row, column, true));
            filled = filled || values.back().isFilled();
          }
          rows.cells.push_back(std::move(values));
          if (filled) usedRows = rows.cells.size();
        }
      },
      "Out of memory while reading the sheet to show it.");
  if (failure) {
    rows.stoppedBecause = failure->description();
    rows.stoppedAtRow = first + static_cast<int>(rows.cells.size());
  }
  impl_->startReadsAfresh();
  rows.cells.resize(usedRows);
  return rows;
}

const std::filesystem::path& AnalysisWorkbook::path() const { return impl_->path; }
const std::string& AnalysisWorkbook::sheetName() const { return impl_->sheetName; }

}  // namespace quenbrax
