// Turns a list of sheet rows into one PHREEQC input with one solution per row: the database line
// once, then for each row with data, in ascending order, exactly the solution a single row's
// file holds, numbered with its row ("Solution 12"), with an empty line between solutions. Rows
// whose mapped cells are all empty, and rows with an error value in a mapped cell, are left out
// and said in the result: the rows are written as they are read, so which rows were left out is
// known only at the end, when the comment lines that name them (leftOutComment) are put after
// the database line of the closed file. Reads cells
// only through CellSource, each row once, front to back.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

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

// The words before the rows left out for an error value, in the comment line after the empty
// rows' and on standard error: "# Vrstice z napako / Rows with an error value left out: 10
// (#N/A in BO10)".
inline constexpr const char* kErrorRowsLeftOut =
    "Vrstice z napako / Rows with an error value left out: ";

// A row of a list left out because a mapped cell holds an error value.
struct ErrorRow {
  int row = 0;
  int column = 0;    // the first mapped cell with an error value, by the column map's order
  std::string code;  // "#N/A"
  friend bool operator==(const ErrorRow&, const ErrorRow&) = default;
};

// The most rows with an error value a list names one by one; the rest are counted.
inline constexpr std::size_t kMostErrorRowsNamed = 100;

// The rows left out for an error value, as people read them: "10 (#N/A in BO10), 12 (#VALUE! in
// BE12)", then " and 3 more" when more were left out than are named.
struct ErrorRows {
  std::vector<ErrorRow> named;
  std::int64_t notNamed = 0;

  bool empty() const { return named.empty(); }
  void add(ErrorRow row);
  std::string text() const;
};

struct SolutionListResult {
  int rowsWritten = 0;
  int firstRow = 0;  // the lowest row written; 0 when none was
  int lastRow = 0;   // the highest row written; 0 when none was
  RowList emptyRows;
  ErrorRows errorRows;   // rows with data left out for an error value in a mapped cell
  bool stopped = false;  // the progress callback stopped the writer
};

// The comment lines after the database line that name the rows left out, joined by CR LF
// (without the last): the empty rows' line, then the error rows' line, each only when there
// are such rows; empty when there are none.
std::string leftOutComment(const SolutionListResult& result);

// Called after each row of the list is done, written or left out, with the number of rows done
// so far; returns false to stop after that row.
using SolutionListProgress = std::function<bool(std::int64_t rowsDone)>;

struct SolutionListOptions {
  BelowLimit belowLimit = BelowLimit::kKeep;  // as for a single row
  SolutionListProgress progress;              // none: never stop
  // Called after a row's solution is written, while the workbook still holds that row: where
  // what was written is checked. None: nothing is called.
  std::function<void(int row)> written;
  // Called for a row left out for an error value. None: nothing is called.
  std::function<void(const ErrorRow& row)> leftOut;
};

class SolutionListWriter {
 public:
  // Writes the whole content for `rows` but the comment lines, and says what it wrote: the
  // database line, the credit lines once and an empty line, then the solutions, each with the
  // sample's identifier and name after its number. A row with an error value in a mapped cell
  // is left out, since PHREEQC would take its "#" for a comment. When the
  // progress callback stops it, nothing more is written. Failures of a read or a write, and of
  // the callbacks, propagate unchanged, after the lines written before them.
  static SolutionListResult write(LineSink& out, CellSource& workbook, const RowList& rows,
                                  const SolutionListOptions& options = {});
};

}  // namespace quenbrax
