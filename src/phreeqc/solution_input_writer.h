// Turns rows of the analysis sheet into PHREEQC input. A file opens with the database line; each
// row then gives one solution: its header lines, the sample's comment lines, the row and credit
// lines, temperature and pH, then one line per filled analyte, in the column map's order. A
// single row's file is the database line and that row's solution numbered 1. Reads cells only
// through CellSource. What becomes of an analyte below the detection limit is the caller's
// choice (BelowLimit).
#pragma once

#include <cstdint>
#include <string>

#include "phreeqc/line_sink.h"
#include "values/below_limit.h"
#include "workbook/cell_source.h"

namespace quenbrax {

class SolutionInputWriter {
 public:
  // Writes the whole content for 1-based sheet `row`: the database line and the row's solution
  // as solution 1. The four fixed lines come before the first cell read, so a failing read
  // leaves exactly what was written before it. Failures of a read or a write propagate
  // unchanged. With kKeep every cell is written as its text.
  static void write(LineSink& out, CellSource& workbook, std::int32_t row,
                    BelowLimit belowLimit = BelowLimit::kKeep);

  // The line that names the thermodynamic database, once at the top of every file.
  static void writeDatabaseLine(LineSink& out);

  // The generated-by line and the four credit lines, each beginning with "#" and three blanks.
  static void writeCreditLines(LineSink& out);

  // How a solution is written: alone in its file ("Solution 1", the credit lines after the row
  // line), or in a list, whose file holds the credit lines once ("Solution 12 L-1 Izvir", the
  // sample's identifier and name after the number, so that PHREEQC's output names it).
  enum class Form { kAlone, kInList };

  // The solution of sheet `row` from its "Solution" line on, numbered `solution`. Alone, its
  // three header lines come before the first cell read. Fails as write() does.
  static void writeSolution(LineSink& out, CellSource& workbook, std::int32_t row,
                            std::int32_t solution, BelowLimit belowLimit = BelowLimit::kKeep,
                            Form form = Form::kAlone);

  // The description after a listed solution's number: the texts of column C (identifier) and
  // column B (name), each ";" and "#" in them a ",", every run of blanks, tabs and line breaks
  // one blank, joined by a blank; empty when both are empty. Fails as a cell read does.
  static std::string description(CellSource& workbook, std::int32_t row);
};

}  // namespace quenbrax
