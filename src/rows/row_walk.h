// Goes through the rows of a RowList in ascending order and tells, row by row, which have data
// and which are left out. The sheet is read once, front to back, whatever the list: gaps of the
// sheet are passed over through CellSource::nextRowWithCells, and an open range ends where the
// sheet's rows end. What the walk keeps does not grow with the list.
#pragma once

#include "rows/row_list.h"
#include "workbook/cell_source.h"

namespace quenbrax {

class RowVisitor {
 public:
  virtual ~RowVisitor() = default;
  // A row of the list with a filled mapped cell. Returns false to stop the walk after it.
  virtual bool dataRow(int row) = 0;
  // Rows of the list whose mapped cells are all empty, in ascending order; one run of such rows
  // may come in pieces. The empty rows after the last row with data of an open range are not
  // rows of the list and never come. Returns false to stop the walk after them.
  virtual bool emptyRows(RowRange rows) = 0;
};

// Tells `visitor` about every row of `rows`, in ascending order. Returns false when the visitor
// stopped the walk, true when it went through the whole list. Failures of a read propagate
// unchanged, after what was told before them.
bool walkRows(CellSource& sheet, const RowList& rows, RowVisitor& visitor);

}  // namespace quenbrax
