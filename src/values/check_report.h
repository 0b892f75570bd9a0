// The table `quenbrax-convert --check` prints: tab-separated, a header line, then for each row
// checked one line with its ion balance and one line per finding, so that a spreadsheet or a
// script can read it. Fields never hold a tab or a line break: a tab in a cell's text is shown
// as a blank (a line break has already become one in the text form).
#pragma once

#include <string>
#include <vector>

#include "values/findings.h"

namespace quenbrax {

// "row", "ion balance %", "cell", "text", "finding", separated by tabs.
std::string checkReportHeader();

// The lines of one row, without line ends: first "12\t+0.02\t\t\t" (the figure with a sign and
// two decimals; without one the required ions the row lacks, "missing: Na, SO4"), then
// "12\t\tBE12\t<0.01\t" and the finding's effect and remedy for each finding in the row's order.
std::vector<std::string> checkReportLines(const RowCheck& check);

}  // namespace quenbrax
