#include "workbook/analysis_workbook.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "failure.h"
#include "workbook/cell_reference.h"
#include "workbook/format_reader.h"
#include "workbook/format_sniffer.h"
#include "workbook/ods/ods_reader.h"
#include "workbook/package/zip_package.h"
#include "workbook/reader_failures.h"
#include "workbook/xls/xls_reader.h"
#include "workbook/xlsx/xlsx_reader.h"

namespace quenbrax {

namespace {

// The reader of the format that the content of `source` shows, on sheet `sheetName`.
std::unique_ptr<FormatReader> openReader(std::unique_ptr<ByteSource> source,
                                         std::string_view sheetName) {
  const WorkbookFormat sniffed = sniffFormat(*source);
  if (sniffed == WorkbookFormat::kXls) return xls::openSheet(std::move(source), sheetName);
  ZipPackage package = ZipPackage::open(std::move(source));
  if (packageFormat(package) == WorkbookFormat::kOds) {
    return ods::openSheet(std::move(package), sheetName);
  }
  return xlsx::openSheet(std::move(package), sheetName);
}

}  // namespace

struct AnalysisWorkbook::Impl {
  std::filesystem::path path;
  std::string fileName;                  // as failures name the workbook
  std::string sheetName;                 // kept for the failures of reads after close()
  std::unique_ptr<FormatReader> reader;  // none once closed
  int heldRow = 0;                       // the row the reader holds, 0 for none
  // The held row's cells' columns, as the reader gave them (valid while it holds the row).
  const std::vector<int>* columns = &kNoColumns;
  static inline const std::vector<int> kNoColumns;
  // The held row's cells as converted so far, by their index in the row, and what each is:
  // kPending not converted yet, kConverted, or kNoResult (a formula without a stored result,
  // shown as empty but never handed to the writer). A cell asked again is handed out as
  // converted the first time.
  enum State : char { kPending, kConverted, kNoResult };
  std::vector<CellValue> converted;
  std::vector<State> states;
  // Where each column's cell lies in the held row (its index, -1 for none), from column 1 to
  // the row's last one; empty when the last one lies beyond kIndexedColumns, where a search
  // finds the cell instead.
  static constexpr int kIndexedColumns = 1024;
  std::vector<std::int32_t> cellIndexOfColumn;

  std::string cellName(int row, int column) const {
    return quenbrax::cellName(row, column, sheetName, fileName);
  }

  // Puts the reader back where open() left it, so that the next read goes exactly as it would
  // had nothing been read before, failure positions included.
  void startReadsAfresh() {
    if (!reader) return;
    reader->rewind();
    forgetHeldRow();
  }

  void forgetHeldRow() {
    heldRow = 0;
    columns = &kNoColumns;
    converted.clear();
    states.clear();
    cellIndexOfColumn.clear();
  }

  // Fails unless the workbook is open and the address lies inside a worksheet.
  void checkReadable(int row, int column) const {
    if (!reader) {
      throw Failure(FailureCode::kUnexpected,
                    cellName(row, column) + " was read after the workbook was closed");
    }
    if (row < 1 || row > kMaxRow || column < 1 || column > kMaxColumn) {
      throw Failure(FailureCode::kCellOutOfRange,
                    "Row " + std::to_string(row) + ", column " + std::to_string(column) +
                        " of sheet \"" + sheetName + "\" in " + fileName +
                        " lies outside the worksheet, whose rows run from 1 to " +
                        std::to_string(kMaxRow) + " and columns from 1 to " +
                        std::to_string(kMaxColumn) + "; choose a row in that range");
    }
  }

  void hold(int row) {
    forgetHeldRow();
    columns = &reader->holdRow(row);
    converted.resize(columns->size());
    states.assign(columns->size(), kPending);
    indexColumns();
    heldRow = row;
  }

  // `forShowing`: a formula without a stored result is an empty cell instead of a failure. The
  // reference stays valid until a cell of another row is read.
  const CellValue& read(int row, int column, bool forShowing) {
    checkReadable(row, column);
    if (row != heldRow) hold(row);
    std::size_t index = 0;
    if (!cellIndexOfColumn.empty() || columns->empty()) {
      const auto at = static_cast<std::size_t>(column);
      if (at >= cellIndexOfColumn.size() || cellIndexOfColumn[at] < 0) {
        return CellValue::sharedEmpty();
      }
      index = static_cast<std::size_t>(cellIndexOfColumn[at]);
    } else {
      // The cells are in column order.
      const auto found = std::lower_bound(columns->begin(), columns->end(), column);
      if (found == columns->end() || *found != column) return CellValue::sharedEmpty();
      index = static_cast<std::size_t>(found - columns->begin());
    }
    if (states[index] == kPending) {
      std::optional<CellValue> value = reader->cellValue(index);
      if (value) {
        converted[index] = std::move(*value);
        states[index] = kConverted;
      } else {
        states[index] = kNoResult;
      }
    }
    if (states[index] == kNoResult) {
      // Written by a program that never calculates: the cell's value is unknown, not empty.
      if (!forShowing) failNoFormulaResult(cellName(row, column));
      return CellValue::sharedEmpty();
    }
    return converted[index];
  }

  // Fills cellIndexOfColumn for the held row.
  void indexColumns() {
    cellIndexOfColumn.clear();
    if (columns->empty() || columns->back() > kIndexedColumns) return;
    cellIndexOfColumn.assign(static_cast<std::size_t>(columns->back()) + 1, -1);
    for (std::size_t i = 0; i < columns->size(); ++i) {
      cellIndexOfColumn[static_cast<std::size_t>((*columns)[i])] = static_cast<std::int32_t>(i);
    }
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
  auto impl = std::make_unique<Impl>();
  impl->path = source->path();
  impl->fileName = impl->path.string();
  impl->reader = openReader(std::move(source), sheetName);
  impl->sheetName = impl->reader->sheetName();
  return AnalysisWorkbook(std::move(impl));
}

AnalysisWorkbook::AnalysisWorkbook(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// The moves and the destructor are defined here, where Impl is a complete type. A moved-from
// workbook has no Impl and may only be assigned to or destroyed.
AnalysisWorkbook::AnalysisWorkbook(AnalysisWorkbook&&) noexcept = default;
AnalysisWorkbook& AnalysisWorkbook::operator=(AnalysisWorkbook&&) noexcept = default;
AnalysisWorkbook::~AnalysisWorkbook() = default;

const CellValue& AnalysisWorkbook::cell(int row, int column) {
  const CellValue& value = impl_->read(row, column, false);
  if (value.kind() == CellValue::Kind::kError) {
    failCellHoldsError(impl_->cellName(row, column), value.rawText());
  }
  return value;
}

const CellValue& AnalysisWorkbook::cellOrError(int row, int column) {
  return impl_->read(row, column, false);
}

// The lenient read: an error value is returned as it is, and a formula without a stored result as
// an empty cell. Malformed cells still fail.
CellValue AnalysisWorkbook::rawCell(int row, int column) { return impl_->read(row, column, true); }

int AnalysisWorkbook::nextRowWithCells(int row) {
  impl_->checkReadable(row, 1);
  impl_->forgetHeldRow();
  return impl_->reader->nextRowWithCells(row);
}

void AnalysisWorkbook::close() {
  impl_->forgetHeldRow();
  impl_->reader.reset();
}

// Reads rows first to last for display and reports a failure in the result instead of throwing it.
// On a closed workbook the first read fails, so the result has no rows and stoppedAtRow equals
// first.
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
          // A negative column count reserves nothing; the loop below then does not run and the row
          // counts as unfilled.
          values.reserve(static_cast<std::size_t>(std::max(columns, 0)));
          bool filled = false;
          for (int column = 1; column <= columns; ++column) {
            values.push_back(impl_->read(row, column, true));
            filled = filled || values.back().isFilled();
          }
          // Reached only when the whole row was read; a row that fails halfway is dropped with its
          // values.
          rows.cells.push_back(std::move(values));
          if (filled) usedRows = rows.cells.size();
        }
      },
      "Out of memory while reading the sheet to show it.");
  if (failure) {
    rows.stoppedBecause = failure->description();
    // Must be worked out before the resize below. With first 1 and rows 1 to 4 read, a failure in
    // row 5 leaves 4 rows here and gives 1 + 4 = 5, even if rows 3 and 4 are empty and about to be
    // cut.
    rows.stoppedAtRow = first + static_cast<int>(rows.cells.size());
  }
  impl_->startReadsAfresh();
  // Cuts the empty rows at the end but keeps those in between: of rows 1 to 10 with the last
  // filled cell in row 7, seven remain.
  rows.cells.resize(usedRows);
  return rows;
}

const std::filesystem::path& AnalysisWorkbook::path() const { return impl_->path; }
const std::string& AnalysisWorkbook::sheetName() const { return impl_->sheetName; }

}  // namespace quenbrax
