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
};

struct Finding {
  FindingKind kind;
  int column = 0;      // the 1-based column of the cell; 0 for the ion balance, the row's own
  std::string cell;    // "BE12"; for the ion balance the analyte columns, "BA12:DN12"
  std::string text;    // the cell's text form as the line holds it; the balance's figure, "+7.30 %"
  std::string effect;  // what PHREEQC will do
  std::string remedy;  // what the user can do about it
};

// One line for a person: `BE12 "<0.01": PHREEQC stops: "Concentration data error"; choose ...`.
std::string describe(const Finding& finding);

struct RowCheck {
  int row = 0;                       // 1-based sheet row
  std::optional<double> ionBalance;  // percent; nothing when the row lacks a major ion
  std::vector<Finding> findings;     // by the column map's order, then chromium, then the balance
};

// Judges the temperature, pH and analyte cells of 1-based sheet `row` as the output will hold
// them under `choice` (a replaced or omitted value below the detection limit is no finding). The
// sample's comment columns are comments and never judged; error values are left to the run,
// which refuses them. A failing read propagates.
RowCheck checkRow(CellSource& sheet, int row, BelowLimit choice);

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
