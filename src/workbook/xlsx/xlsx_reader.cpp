/*
 * Opens one sheet of a workbook package and hands out its rows as typed cell values. openSheet()
 * follows relationships from the package root to the workbook part, then on to the sheet, styles
 * and shared strings, and builds the reader once the sheet part is found. After that holdRow()
 * fetches a row's raw cells and asks for the shared strings they name, and cellValue() converts
 * one cell on demand. The held row is shared state: cellValue() needs a holdRow() with no
 * nextRowWithCells() or rewind() since.
 */
#include "workbook/xlsx/xlsx_reader.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "failure.h"
#include "workbook/cell_text.h"
#include "workbook/date_serial.h"
#include "workbook/reader_failures.h"
#include "workbook/xlsx/ooxml_text.h"
#include "workbook/xlsx/raw_cell.h"
#include "workbook/xlsx/relationships.h"
#include "workbook/xlsx/shared_strings.h"
#include "workbook/xlsx/sheet_reader.h"
#include "workbook/xlsx/styles.h"
#include "workbook/xlsx/workbook_part.h"

namespace quenbrax::xlsx {

namespace {

// After trimming, the whole text must be one finite number. from_chars takes no leading plus, so
// one is cut off first: "+1.5" is parsed as "1.5". In "+-2" the plus stays, so the parse fails
// instead of giving -2. "12abc" fails because parsing stops before the end, and the finite check
// refuses "inf" and "nan", which from_chars accepts.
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

// The unsigned type makes from_chars refuse a minus sign, and a number too large for it fails
// instead of wrapping. Empty text gives nothing, not 0.
std::optional<std::size_t> parseIndex(std::string_view text) {
  text = trimXmlSpace(text);
  std::size_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

// Gives the first match or null. The pointer leads into the caller's vector, which must outlive it
// and stay unchanged.
const Relationship* findKind(const std::vector<Relationship>& relationships,
                             std::string_view kind) {
  for (const Relationship& relationship : relationships) {
    if (relationshipKind(relationship.type) == kind) return &relationship;
  }
  return nullptr;
}

// openSheet() fills the public members after construction. The row methods dereference `sheet`, so
// they may be called only once it is set.
class XlsxReader final : public FormatReader {
 public:
  explicit XlsxReader(ZipPackage zipPackage) : package(std::move(zipPackage)) {}

  const std::string& sheetName() const override { return name; }

  // The result runs parallel to the raw cells: entry i is the column of the cell that cellValue(i)
  // converts. It refers to a member that the next call refills.
  const std::vector<int>& holdRow(int row) override {
    const std::vector<RawCell>& rowCells = sheet->row(row);
    cells = &rowCells;
    heldRow = row;
    // Read the shared strings once for the whole row, as far as its highest index.
    std::vector<std::size_t> indices;
    columns.clear();
    for (const RawCell& cell : rowCells) {
      columns.push_back(cell.column);
      if (cell.type != RawCell::Type::kSharedString || !cell.hasValue) continue;
      // An index that does not parse is passed over here. convert() reports it when that cell is
      // read, so a bad cell does not stop the rest of its row.
      if (const std::optional<std::size_t> index = parseIndex(cell.text)) {
        indices.push_back(*index);
      }
    }
    // Must come before any cellValue() of this row, because convert() only looks strings up. The
    // indices go in cell order with repeats, for example 7, 2, 7.
    sharedStrings.require(std::move(indices));
    return columns;
  }

  // Nothing means a formula whose result is not stored, which differs from an empty value. `index`
  // is not checked: it must be below the size of the vector holdRow() returned.
  std::optional<CellValue> cellValue(std::size_t index) override {
    const RawCell& cell = (*cells)[index];
    return convert(heldRow, cell.column, cell);
  }

  int nextRowWithCells(int row) override {
    // The sheet reader owns the held cells and may replace them as it searches on, so the pointer
    // is dropped rather than left stale.
    cells = nullptr;
    return sheet->nextRowWithCells(row);
  }

  // The shared strings start afresh along with the sheet, which is why their part name is kept
  // after opening.
  void rewind() override {
    sheet->rewind();
    cells = nullptr;
    sharedStrings =
        sharedStringsPart.empty() ? SharedStrings() : SharedStrings(package, sharedStringsPart);
  }

  ZipPackage package;  // first, so that the readers borrowing it go before it
  std::string name;
  DateSystem dateSystem = DateSystem::k1900;
  StyleTable styles;
  SharedStrings sharedStrings;
  std::string sharedStringsPart;  // empty when the workbook has none
  std::optional<SheetReader> sheet;

 private:
  std::string cellName(int row, int column) const {
    // The qualifier is needed: inside the class the plain name finds this member, which hides the
    // free function.
    return quenbrax::cellName(row, column, name, package.fileName());
  }

  [[noreturn]] void malformedCell(int row, int column, const std::string& what) const {
    failDamaged(cellName(row, column) + " " + what);
  }

  CellValue textValue(int row, int column, std::string_view raw) const {
    std::string text = decodeEscapes(raw);
    // The limit applies to the decoded text, counted in UTF-16 units, not to the raw escapes. A
    // text of exactly the limit passes.
    if (utf16Length(text) > kMaxCellTextLength) failCellTextTooLong(cellName(row, column));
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
    // White space alone counts as no result here. The same text in a number cell without a formula
    // becomes an empty value instead.
    return trimXmlSpace(cell.text).empty();
  }

  // The order of the checks matters. The style comes first, so a bad style number is reported even
  // for a cell without a value. lacksResult() must run before the plain hasValue test, or a
  // formula without a stored result would pass for an empty cell.
  std::optional<CellValue> convert(int row, int column, const RawCell& cell) {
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
      return std::nullopt;
    }
    if (!cell.hasValue) return CellValue::empty();
    switch (cell.type) {
      case RawCell::Type::kNumber: {
        if (trimXmlSpace(cell.text).empty()) return CellValue::empty();
        const std::optional<double> value = parseNumber(cell.text);
        if (!value) malformedCell(row, column, "holds \"" + cell.text + "\", which is no number");
        // A number takes its trimmed source text along with the double. A date takes the date
        // system instead, since the day a serial stands for depends on it.
        return dateStyle ? CellValue::date(*value, dateSystem)
                         : CellValue::number(*value, trimXmlSpace(cell.text));
      }
      case RawCell::Type::kSharedString: {
        const std::optional<std::size_t> index = parseIndex(cell.text);
        if (!index) {
          malformedCell(row, column,
                        "names the shared string \"" + cell.text + "\", which is no index");
        }
        // Relies on holdRow() having required this index. A string that is too long fails here,
        // when its cell is read, not when the row is held.
        const xlsx::SharedStrings::Lookup lookup = sharedStrings.find(*index);
        if (lookup.status == xlsx::SharedStrings::Status::kTooLong)
          failCellTextTooLong(cellName(row, column));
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
        // malformedCell() never returns, so control does not fall through into the error case.
        malformedCell(row, column, "holds \"" + cell.text + "\", which is no boolean");
      }
      case RawCell::Type::kError:
        return CellValue::error(std::string(trimXmlSpace(cell.text)));
      case RawCell::Type::kDate: {
        const std::string_view text = trimXmlSpace(cell.text);
        if (text.empty()) return CellValue::empty();
        // ISO 8601 durations start with P, which tells them from dates. "PT12H" is half a day, so
        // it gives 0.5, as a date under a date style and as a plain number otherwise.
        if (text.front() == 'P') {
          // A duration (Excel's strict format writes times under [h]:mm:ss so): a number of
          // days, shown as its style shows numbers, as the same value stored as a number is.
          const std::optional<double> days = isoDurationToDays(text);
          if (!days) {
            malformedCell(row, column, "holds \"" + cell.text + "\", which is no duration");
          }
          return dateStyle ? CellValue::date(*days, dateSystem) : CellValue::number(*days);
        }
        const std::optional<double> serial = isoDateToSerial(text, dateSystem);
        if (!serial) malformedCell(row, column, "holds \"" + cell.text + "\", which is no date");
        // The cell type alone makes this a date, whatever its style says.
        return CellValue::date(*serial, dateSystem);
      }
      case RawCell::Type::kUnknown:
        break;
    }
    // kUnknown breaks out to here, while the other cases return or throw. A cell of unknown type
    // without a value does not get this far, as it was already returned above.
    malformedCell(row, column, "has the unknown cell type \"" + cell.typeName + "\"");
  }

  std::vector<int> columns;                     // the held row's, as holdRow() returned them
  const std::vector<RawCell>* cells = nullptr;  // the held row's, as the sheet reader keeps them
  int heldRow = 0;
};

}  // namespace

std::unique_ptr<FormatReader> openSheet(ZipPackage package, std::string_view sheetName) {
  // A copy, because the package is moved into the reader below while failures and target
  // resolution still need the name.
  const std::string fileName = package.fileName();

  // The package's relationships name the workbook part.
  const std::vector<Relationship> packageRelationships = readRelationships(package, "");
  const Relationship* office = findKind(packageRelationships, "officeDocument");
  if (office == nullptr) {
    throw Failure(FailureCode::kNotAWorkbook,
                  fileName +
                      " is a zip archive but no workbook (_rels/.rels names no workbook "
                      "part); choose a workbook saved by a spreadsheet program as .xlsx");
  }
  // A target is resolved against the part whose relationships name it: the package root, given as
  // "", here, and the workbook part for the sheet, styles and strings below.
  const std::string workbookPart = resolveTarget("", office->target, fileName);
  if (!package.hasPart(workbookPart)) {
    failDamaged(fileName + " lacks its workbook part " + workbookPart +
                ", which _rels/.rels names");
  }
  WorkbookPart workbook = readWorkbookPart(package, workbookPart);
  const std::vector<Relationship> relationships = readRelationships(package, workbookPart);

  const SheetEntry* entry = nullptr;
  for (const SheetEntry& sheet : workbook.sheets) {
    // The first matching sheet wins. `entry` points into workbook.sheets, so that list must not
    // change from here on.
    if (sheetNamesEqual(sheet.name, sheetName)) {
      entry = &sheet;
      break;
    }
  }
  if (entry == nullptr) {
    std::vector<std::string> names;
    for (const SheetEntry& sheet : workbook.sheets) names.push_back(sheet.name);
    failSheetNotFound(sheetName, fileName, names);
  }
  const Relationship* sheetRelationship = nullptr;
  for (const Relationship& relationship : relationships) {
    if (relationship.id == entry->relationshipId) sheetRelationship = &relationship;
  }
  if (sheetRelationship == nullptr) {
    failDamaged("Sheet \"" + entry->name + "\" in " + fileName + " names the relationship \"" +
                entry->relationshipId + "\", which " + relationshipsPartOf(workbookPart) +
                " lacks");
  }
  // Checked before the part is looked for, so a sheet of another kind gets this explanation
  // instead of a report of damage.
  if (relationshipKind(sheetRelationship->type) != "worksheet") {
    throw Failure(FailureCode::kSheetNotFound,
                  "Sheet \"" + entry->name + "\" in " + fileName + " is a " +
                      std::string(relationshipKind(sheetRelationship->type)) +
                      ", not a worksheet of cells; put the analyses on a worksheet of that name");
  }
  const std::string sheetPart = resolveTarget(workbookPart, sheetRelationship->target, fileName);
  if (!package.hasPart(sheetPart)) {
    failDamaged(fileName + " lacks the part " + sheetPart + " of sheet \"" + entry->name + "\"");
  }

  // From here on use reader->package, as the parameter has been moved from. The reader lives on
  // the heap, so the package keeps its address for the readers that borrow it when the pointer is
  // returned.
  auto reader = std::make_unique<XlsxReader>(std::move(package));
  reader->name = entry->name;
  reader->dateSystem = workbook.dateSystem;
  // Styles and shared strings are optional: without them no cell is a date and no cell names a
  // shared string.
  if (const Relationship* styles = findKind(relationships, "styles")) {
    const std::string part = resolveTarget(workbookPart, styles->target, fileName);
    // A styles part that is named but missing is no failure: the default table stays, and it
    // reports itself as not present.
    if (reader->package.hasPart(part)) reader->styles = readStyles(reader->package, part);
  }
  if (const Relationship* strings = findKind(relationships, "sharedStrings")) {
    const std::string part = resolveTarget(workbookPart, strings->target, fileName);
    if (reader->package.hasPart(part)) reader->sharedStringsPart = part;
  }
  if (!reader->sharedStringsPart.empty()) {
    reader->sharedStrings = SharedStrings(reader->package, reader->sharedStringsPart);
  }
  reader->sheet.emplace(reader->package, sheetPart, reader->name);
  return reader;
}

}  // namespace quenbrax::xlsx
