// What a host may see of the run's open sheet while the row is asked: the cells' values for
// showing, read through the run's own workbook rather than by opening the file again. Reading a
// view never fails and never changes what the run reads afterwards: what cannot be read is left
// out, and the view says where and why it stopped.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "workbook/cell_value.h"

namespace quenbrax {

// Sheet rows first..last as far as they could be read. Error values stay kError values.
struct SheetRows {
  int first = 1;  // the 1-based sheet row of cells[0]
  // cells[i][j]: sheet row first + i, column j + 1. Rows after the last one that has a filled
  // cell are left out, so a sheet of 23 analyses gives 23 rows whatever was asked.
  std::vector<std::vector<CellValue>> cells;
  // Empty when every row asked was read; otherwise why reading stopped (the description of the
  // failure met), and stoppedAtRow the 1-based row that could not be read.
  std::string stoppedBecause;
  int stoppedAtRow = 0;
};

class SheetView {
 public:
  virtual ~SheetView() = default;
  // The workbook's file and the sheet's name as the workbook spells it, for a window title.
  virtual const std::filesystem::path& path() const = 0;
  virtual const std::string& sheetName() const = 0;
  // Sheet rows first..last (1-based, first <= last), columns 1..columns. Never throws a Failure.
  virtual SheetRows rows(int first, int last, int columns) = 0;
};

}  // namespace quenbrax
