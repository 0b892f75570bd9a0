// Anything the solution input writer can read cells from: the open analysis workbook, or a
// fake in tests.
#pragma once

#include "workbook/cell_value.h"

namespace quenbrax {

class CellSource {
 public:
  virtual ~CellSource() = default;
  // The value at a 1-based row and 1-based column. Fails (Failure) when the address lies outside
  // what a worksheet allows, when the cell holds an error value, or when the workbook cannot be
  // read that far. Reading the same cell twice gives the same value. The reference stays valid
  // at least until a cell of another row is read, or the rows are walked on (nextRowWithCells).
  virtual const CellValue& cell(int row, int column) = 0;
  // As cell(), but a cell that holds an error value gives that value (kError) instead of
  // failing: for a reader that leaves such a row out rather than stop. This default is cell(),
  // for sources that never fail on an error value.
  virtual const CellValue& cellOrError(int row, int column) { return cell(row, column); }
  // The first row at or after 1-based `row` that may have cells, or 0 when no row from `row` on
  // has any: every row passed over holds only empty cells. Lets a reader of many rows pass over
  // a sheet's gaps and end where its rows end. Fails as cell() does. This default passes nothing
  // over and never tells the end: `row` itself.
  virtual int nextRowWithCells(int row) { return row; }
};

}  // namespace quenbrax
