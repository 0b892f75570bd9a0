// The saturation-index table written beside PHREEQC's output (`<output name>.si.tsv`): a header,
// then one line per solution in the order of the input: row, ID, name, pH, ionic strength,
// PHREEQC's percent error, then one column per phase. The phases are those of the first
// solution's table in its order, with phases only later solutions have appended as they come; a
// solution without a phase leaves its column empty. A solution PHREEQC did not calculate has its
// errors in the pH column and nothing after. Numbers are written as PHREEQC printed them. Fields
// are separated by tabs and lines end in CR LF, as the input file's do; a tab or line end in a
// name becomes a blank.
#pragma once

#include <string>
#include <vector>

#include "phreeqc/phreeqc_output.h"

namespace quenbrax {

// The phases of all solutions, in the table's column order.
std::vector<std::string> siTablePhases(const PhreeqcResults& results);

// The whole table as text.
std::string siTableText(const PhreeqcResults& results);

}  // namespace quenbrax
