/*
 * Opens one worksheet of an .xls and serves its cells row by row. Construction does all the
 * opening work, from compound file to workbook stream, globals, sheet entry and shared strings,
 * and any failure is thrown from there. Afterwards the caller holds a row and asks for its cells
 * by index.
 */
#include "workbook/xls/xls_reader.h"

#include <optional>
#include <vector>

#include "failure.h"
#include "workbook/cell_text.h"
#include "workbook/reader_failures.h"
#include "workbook/xls/compound_file.h"
#include "workbook/xls/shared_string_table.h"
#include "workbook/xls/sheet_records.h"
#include "workbook/xls/workbook_globals.h"

namespace quenbrax::xls {

namespace {

// Type 0 has no name here because findSheet asks only about sheets that are not worksheets.
std::string sheetKind(std::uint8_t type) {
  switch (type) {
    case 1:
      return "macro sheet";
    case 2:
      return "chart";
    case 6:
      return "Visual Basic module";
    default:
      return "sheet of type " + std::to_string(type);
  }
}

// Holds everything the sheet's reads borrow, at fixed addresses: never moved.
class XlsReader : public FormatReader {
 public:
  // The path is taken through `source_`, since the parameter has already been moved from.
  XlsReader(std::unique_ptr<ByteSource> source, std::string_view sheetName)
      : source_(std::move(source)),
        fileName_(source_->path().string()),
        file_(CompoundFile::open(*source_)),
        stream_(openWorkbookStream()),
        globals_(readGlobals(stream_, fileName_)),
        entry_(findSheet(sheetName)),
        strings_(stream_, fileName_, globals_),
        sheet_(stream_, fileName_, entry_.name, globals_, strings_, entry_.offset) {}

  // Declaring these also keeps the compiler from supplying move operations.
  XlsReader(const XlsReader&) = delete;
  XlsReader& operator=(const XlsReader&) = delete;

  const std::string& sheetName() const override { return entry_.name; }

  // Positions in the returned list are the indexes cellValue takes. The list is reused: the next
  // holdRow overwrites it and rewind empties it.
  const std::vector<int>& holdRow(int row) override {
    columns_.clear();
    const std::vector<SheetCell>& cells = sheet_.row(row);
    for (const SheetCell& cell : cells) columns_.push_back(cell.column);
    held_ = &cells;
    return columns_;
  }

  // Needs a holdRow since construction or the last rewind, as `held_` is null until then. The
  // index is not checked.
  std::optional<CellValue> cellValue(std::size_t index) override {
    const SheetCell& cell = (*held_)[index];
    if (cell.withoutResult) return std::nullopt;
    return cell.value;
  }

  int nextRowWithCells(int row) override { return sheet_.nextRowWithCells(row); }

  void rewind() override {
    sheet_.rewind();
    // Assigned in place, so `sheet_`, which was built with this object, finds the new table at the
    // same address.
    strings_ = SharedStringTable(stream_, fileName_, globals_);
    held_ = nullptr;
    columns_.clear();
  }

 private:
  CompoundStream openWorkbookStream() const {
    // "Workbook" is the stream name of BIFF8 files and "Book" that of BIFF5; when a file has both,
    // "Workbook" is read.
    std::optional<CompoundFile::Entry> entry = file_.find("Workbook");
    if (!entry) entry = file_.find("Book");
    if (!entry) {
      throw Failure(FailureCode::kNotAWorkbook,
                    fileName_ +
                        " is an OLE compound file without a workbook; choose a workbook "
                        "saved by a spreadsheet program");
    }
    if (entry->type != CompoundFile::EntryType::kStream) {
      failDamaged("The compound file " + fileName_ + " holds " + entry->name +
                  " as a storage, not as the workbook's stream");
    }
    return file_.openStream(*entry);
  }

  SheetEntry findSheet(std::string_view sheetName) const {
    for (const SheetEntry& sheet : globals_.sheets) {
      // The first sheet whose name matches decides, even when it turns out to be no worksheet.
      if (!sheetNamesEqual(sheet.name, sheetName)) continue;
      if (sheet.type != 0) {
        throw Failure(FailureCode::kSheetNotFound,
                      "Sheet \"" + sheet.name + "\" in " + fileName_ + " is a " +
                          sheetKind(sheet.type) +
                          ", not a worksheet of cells; put the analyses on a worksheet of that "
                          "name");
      }
      return sheet;
    }
    std::vector<std::string> names;
    for (const SheetEntry& sheet : globals_.sheets) names.push_back(sheet.name);
    failSheetNotFound(sheetName, fileName_, names);
  }

  // Members are constructed in this order, and each step uses those above it: findSheet, for one,
  // reads `globals_` and `fileName_`. Reordering them would use members before they exist.
  std::unique_ptr<ByteSource> source_;
  std::string fileName_;
  CompoundFile file_;
  CompoundStream stream_;
  WorkbookGlobals globals_;
  SheetEntry entry_;
  SharedStringTable strings_;
  SheetRecords sheet_;
  std::vector<int> columns_;
  const std::vector<SheetCell>* held_ = nullptr;
};

}  // namespace

std::unique_ptr<FormatReader> openSheet(std::unique_ptr<ByteSource> source,
                                        std::string_view sheetName) {
  return std::make_unique<XlsReader>(std::move(source), sheetName);
}

}  // namespace quenbrax::xls
