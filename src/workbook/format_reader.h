// What one workbook format's reader gives AnalysisWorkbook: the sheet's rows, one held at a time,
// and the values of the held row's cells. Each format (xlsx/, xls/, ods/) implements it over its
// own file structure; AnalysisWorkbook chooses the reader by the sniffed format and does the rest
// the same way for all of them (the address checks, the cells found by column and converted once,
// the error values and the formulas without a result failing, the view for showing), so that
// nothing above AnalysisWorkbook knows which format it reads. A reader owns what it reads from
// (the package or the file's bytes) and gives it back when destroyed.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "workbook/cell_value.h"

namespace quenbrax {

class FormatReader {
 public:
  virtual ~FormatReader() = default;

  // The sheet's name as the workbook spells it ("ANALIZE", say).
  virtual const std::string& sheetName() const = 0;

  // Holds 1-based `row` (1..kMaxRow; AnalysisWorkbook checks the range) and returns the columns
  // of its cells, 1-based and ascending, one entry per cell the file gives (none for a row
  // without cells). A cell may be listed and still be empty (a blank cell with a style). The
  // reference stays valid until the next holdRow(), nextRowWithCells() or rewind(). Reads on from
  // where the reader stands when `row` lies ahead, and from the sheet's beginning otherwise.
  // Fails (Failure) where the file is broken before or at the row, naming the place.
  virtual const std::vector<int>& holdRow(int row) = 0;

  // The value of cell `index` (0-based, into what the last holdRow() returned) of the held row.
  // An error value comes back as CellValue::error with the text the sheet shows ("#DIV/0!"),
  // never as empty; nothing when the cell holds a formula whose result the file does not store.
  // Fails for a cell whose content breaks the format (kMalformedWorkbook) or whose text is too
  // long (kCellTextTooLong), naming the cell (see cellName in workbook/reader_failures.h).
  // Called at most once per cell and holdRow().
  virtual std::optional<CellValue> cellValue(std::size_t index) = 0;

  // The first row at or after 1-based `row` that may have cells, or 0 when no row from `row` on
  // has any: every row passed over holds only empty cells. Ends the held row: holdRow() again
  // before the next cellValue().
  virtual int nextRowWithCells(int row) = 0;

  // Drops where the reader stands, so that the next holdRow() reads as if nothing had been read
  // before, failures and their positions included: after a failure, or after the rows were read
  // for showing.
  virtual void rewind() = 0;
};

}  // namespace quenbrax
