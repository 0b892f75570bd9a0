// Turns a list of sheet rows into one PHREEQC input with one solution per row: the database line
// once, then for each row with data, in ascending order, exactly the solution a single row's
// file holds, numbered with its row ("Solution 12"), with an empty line between solutions. Rows
// whose mapped cells are all empty are left out and said in the result: the rows are written as
// they are read, so which rows were empty is known only at the end, when the comment line that
// names them (emptyRowsComment) is put after the database line of the closed file. Reads cells
// only through CellSource, each row once, front to back.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "phreeqc/line_sink.h"
#include "rows/row_list.h"
#include "values/below_limit.h"
#include "workbook/cell_source.h"

namespace quenbrax {

// The words before the rows left out as empty (as RowList::text() gives them), after "# " in the
// file's comment line: "# Prazne vrstice / Empty rows left out: 25-30".
inline constexpr const char* kEmptyRowsLeftOut = "Prazne vrstice / Empty rows left out: ";

// The comment line that names `emptyRows`, without its CR LF.
inline std::string emptyRowsComment(const RowList& emptyRows) {
  return std::string("# ") + kEmptyRowsLeftOut + emptyRows.text();
}

struct SolutionListResult {
  int rowsWritten = 0;
  int firstRow = 0;  // the lowest row written; 0 when none was
  int lastRow = 0;   // the highest row written; 0 when none was
  RowList emptyRows;
  bool stopped = false;  // the progress callback stopped the writer
};

// Called after each row of the list is done, written or left out, with the number of rows done
// so far; returns false to stop after that row.
using SolutionListProgress = std::function<bool(std::int64_t rowsDone)>;

struct SolutionListOptions {
  BelowLimit belowLimit = BelowLimit::kKeep;  // as for a single row
  SolutionListProgress progress;              // none: never stop
  // Called after a row's solution is written, while the workbook still holds that row: where
  // what was written is checked. None: nothing is called.
  std::function<void(int row)> written;
};

class SolutionListWriter {
 public:
  // Writes the whole content for `rows` but the comment line, and says what it wrote. When the
  // progress callback stops it, nothing more is written. Failures of a read or a write, and of
  // the callbacks, propagate unchanged, after the lines written before them.
  static SolutionListResult write(LineSink& out, CellSource& workbook, const RowList& rows,
                                  const SolutionListOptions& options = {});
};

}  // namespace quenbrax
