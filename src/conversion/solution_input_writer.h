// Turns one row of the analysis sheet into the PHREEQC input for a single solution: fixed lines,
// the sample's comment lines, the row and credit lines, temperature and pH, then one line per
// filled analyte, in the column map's order. Reads cells only through CellSource. What becomes
// of an analyte below the detection limit is the caller's choice (BelowLimit).
#pragma once

#include <cstdint>

#include "conversion/below_limit.h"
#include "conversion/line_sink.h"
#include "workbook/cell_source.h"

namespace quenbrax {

class SolutionInputWriter {
 public:
  // Writes the whole content for 1-based sheet `row`. The four fixed lines come before the first
  // cell read, so a failing read leaves exactly what was written before it. Failures of a read
  // or a write propagate unchanged. With kKeep every cell is written as its text.
  static void write(LineSink& out, CellSource& workbook, std::int32_t row,
                    BelowLimit belowLimit = BelowLimit::kKeep);
};

}  // namespace quenbrax
