// What PHREEQC will do with the cells of one analysis, judged before anyone runs it: values it
// stops at, values it misreads without a word, values no water has, chromium given three ways,
// and an ion balance beyond +-5 %. Findings never stop a run and never change the output; each
// names its cell, quotes its text, says what PHREEQC will do and what the user can do about it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "values/below_limit.h"
#include "workbook/cell_source.h"

namespace quenbrax {

enum class FindingKind {
  kBelowLimitKept,         // "<0.01" written as text: PHREEQC stops
  kDecimalComma,           // "7,45": PHREEQC reads 7
  kNoNumber,               // "n.d.", "N/A", "<LOD": PHREEQC reads no number
  kBoolean,                // TRUE or FALSE in an analyte, temperature or pH cell
  kNegativeConcentration,  // an analyte below zero
  kPhOutOfRange,           // a pH outside 0 to 14
  kTemperatureOutOfRange,  // a temperature outside -5 to 100 degrees C
  kChromiumThreeWays,      // Cr(3), Cr(6) and total Cr all written
  kIonBalance,             // an ion balance beyond +-5 %
  kNonDetectKept,          // "n.d.", "<LOD" written as text: PHREEQC stops
  kNonDetectWithoutLimit,  // "n.d." with the choice of the limit or half of it: no line
  kSemicolon,              // a ";" in a text written into a data line, written as ","
  kNoTemperature,          // no temperature: PHREEQC takes 25 degrees C
  kNoPh,                   // no pH: PHREEQC takes pH 7
  kNoIonBalance,           // the ion balance cannot be computed: a required ion is unmeasured
  kNoAnalysis,             // no temperature, pH or analyte at all: PHREEQC computes pure water
  kErrorValueLeftOut,      // in a list, a row with an error value in a mapped cell, left out
};

struct Finding {
  FindingKind kind;
  int column = 0;      // the 1-based column of the cell; 0 for the ion balance, the row's own
  std::string cell;    // "BE12"; for the ion balance the analyte columns, "BA12:DN12"
  std::string text;    // the cell's text form; the balance's figure, "+7.30 %"; empty when the
                       // finding is about a cell or a row left empty
  std::string effect;  // what PHREEQC will do
  std::string remedy;  // what the user can do about it
};

// One line for a person: `BE12 "<0.01": PHREEQC stops: "Concentration data error"; choose ...`,
// without the quoted text when it is empty (`M12: PHREEQC takes pH 7; ...`).
std::string describe(const Finding& finding);

struct RowCheck {
  int row = 0;                       // 1-based sheet row
  std::optional<double> ionBalance;  // percent; nothing when the row lacks a major ion
  // Without a figure: the required species that are not measured ("Na", "S(6)"), in the order
  // requiredSpecies() gives them; empty when all are (and nothing counts), and for a row that
  // holds no analysis.
  std::vector<std::string> balanceMissing;
  std::vector<Finding> findings;  // by the column map's order, then chromium, then the balance
};

// Judges the temperature, pH and analyte cells of 1-based sheet `row` as the output will hold
// them under `choice` (a replaced or omitted value below the detection limit is no finding). The
// sample's comment columns are comments and never judged; error values are left to the run,
// which refuses them. A row without a temperature or a pH, or whose ion balance cannot be
// computed, has a finding for each; a row with none of the temperature, the pH and the analytes
// has only the finding that it holds no analysis. A failing read propagates.
RowCheck checkRow(CellSource& sheet, int row, BelowLimit choice);

// The check of a row of a list that is left out of the file because mapped cell (row, column)
// holds the error value `code` ("#N/A"): that one finding, and no ion balance.
RowCheck errorValueLeftOut(int row, int column, const std::string& code);

// The balance as the ion balance column shows it: the figure ("+7.30 %"), or the required
// species the row lacks ("missing: Na, SO4"), or nothing.
std::string balanceColumnText(const RowCheck& check);

// The ion balance as a finding and a table show it: a sign and two decimals, "+7.30 %",
// "-0.03 %", "0.00 %".
std::string balanceText(double percent);

// The limits a finding is raised beyond.
inline constexpr double kIonBalanceLimit = 5;  // percent either way
inline constexpr double kLowestPh = 0;
inline constexpr double kHighestPh = 14;
inline constexpr double kLowestTemperature = -5;    // degrees C
inline constexpr double kHighestTemperature = 100;  // degrees C

}  // namespace quenbrax
