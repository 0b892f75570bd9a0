#include "values/findings.h"

#include <charconv>
#include <cmath>
#include <string_view>
#include <utility>

#include "values/column_map.h"
#include "values/ion_balance.h"
#include "values/value_reading.h"
#include "workbook/analysis_workbook.h"

namespace quenbrax {
namespace {

constexpr std::string_view kTypeANumber = "type the value as a number, or clear the cell";

Finding cellFinding(FindingKind kind, int row, int column, const std::string& text,
                    std::string effect, std::string_view remedy) {
  return Finding{
      kind, column, cellReference(row, column), text, std::move(effect), std::string(remedy)};
}

// The number before a decimal comma, without the blanks before it: " 7,45" gives "7".
std::string beforeComma(const std::string& text) {
  const std::size_t start = text.find_first_not_of(" \t");
  return text.substr(start, text.find(',') - start);
}

// A text or a boolean where a number belongs, in any judged column. `concentration` tells an
// analyte cell from a temperature or pH cell; an analyte below the detection limit is judged by
// the caller, so kBelowLimit arrives here only from a temperature or a pH.
std::optional<Finding> textFinding(const ValueReading& reading, bool concentration, int row,
                                   int column) {
  switch (reading.kind) {
    case ValueReading::Kind::kDecimalComma:
      return cellFinding(FindingKind::kDecimalComma, row, column, reading.text,
                         "PHREEQC reads " + beforeComma(reading.text) +
                             ", the part before the comma, without a word",
                         "type the number with a decimal point");
    case ValueReading::Kind::kNoNumber:
    case ValueReading::Kind::kBelowLimit:  // a temperature or a pH has no detection limit
      return cellFinding(FindingKind::kNoNumber, row, column, reading.text,
                         concentration ? "PHREEQC reads no number from it: at some texts it "
                                         "stops (\"Concentration data error\"), others it takes "
                                         "for a species name and goes on without a word"
                                       : "PHREEQC reads no number from it",
                         kTypeANumber);
    case ValueReading::Kind::kBoolean:
      return cellFinding(FindingKind::kBoolean, row, column, reading.text,
                         concentration ? "PHREEQC takes " + reading.text +
                                             " for a species name and uses an undefined "
                                             "concentration, without a word"
                                       : "PHREEQC reads no number from a logical value",
                         kTypeANumber);
    case ValueReading::Kind::kEmpty:
    case ValueReading::Kind::kNumber:
    case ValueReading::Kind::kError:
      break;
  }
  return std::nullopt;
}

void judgePhysicalParameters(CellSource& sheet, int row, RowCheck& check) {
  for (const ColumnMapEntry& entry : ColumnMap::group(ColumnGroup::kPhysicalParameters)) {
    const ValueReading reading = readValue(sheet.cell(row, entry.column));
    if (std::optional<Finding> finding = textFinding(reading, false, row, entry.column)) {
      check.findings.push_back(std::move(*finding));
      continue;
    }
    if (reading.kind != ValueReading::Kind::kNumber) continue;
    const double value = reading.number;
    if (speciesName(entry) == "pH" && (value < kLowestPh || value > kHighestPh)) {
      check.findings.push_back(cellFinding(
          FindingKind::kPhOutOfRange, row, entry.column, reading.text,
          "PHREEQC reads it as written, but no water has a pH outside 0 to 14", "check the pH"));
    } else if (speciesName(entry) == "temp" &&
               (value < kLowestTemperature || value > kHighestTemperature)) {
      check.findings.push_back(
          cellFinding(FindingKind::kTemperatureOutOfRange, row, entry.column, reading.text,
                      "PHREEQC reads it as written, in \u00B0C, but no water sample is below "
                      "-5 \u00B0C or above 100 \u00B0C",
                      "check the temperature: it is given in \u00B0C"));
    }
  }
}

void judgeAnalytes(CellSource& sheet, int row, BelowLimit choice, RowCheck& check) {
  int chromiumLines = 0;
  int totalChromiumColumn = 0;
  std::string totalChromiumText;
  std::string speciesCells;  // "Cr(3) in CZ12 and Cr(6) in DA12"
  for (const ColumnMapEntry& entry : ColumnMap::group(ColumnGroup::kAnalytes)) {
    const CellValue& value = sheet.cell(row, entry.column);
    const ValueReading reading = readValue(value);
    const std::string_view species = speciesName(entry);
    if (species == "Cr(3)" || species == "Cr(6)" || species == "Cr") {
      if (entryLine(entry, ColumnGroup::kAnalytes, value, choice)) {
        ++chromiumLines;
        if (species == "Cr") {
          totalChromiumColumn = entry.column;
          totalChromiumText = reading.text;
        } else {
          if (!speciesCells.empty()) speciesCells += " and ";
          speciesCells += std::string(species) + " in " + cellReference(row, entry.column);
        }
      }
    }
    if (reading.kind == ValueReading::Kind::kBelowLimit) {
      if (choice == BelowLimit::kKeep) {
        check.findings.push_back(cellFinding(
            FindingKind::kBelowLimitKept, row, entry.column, reading.text,
            "PHREEQC stops: \"Concentration data error\"",
            "choose what a value below the detection limit becomes (the limit, half the limit, "
            "zero, or no line), or type the value as a number"));
      }
    } else if (std::optional<Finding> finding = textFinding(reading, true, row, entry.column)) {
      check.findings.push_back(std::move(*finding));
    } else if (reading.kind == ValueReading::Kind::kNumber && reading.number < 0) {
      check.findings.push_back(cellFinding(
          FindingKind::kNegativeConcentration, row, entry.column, reading.text,
          "PHREEQC reads it as written, but no water holds a negative concentration",
          "correct the value; a value below the detection limit is typed as \"<\" and the "
          "limit"));
    }
  }
  if (chromiumLines == 3) {
    check.findings.push_back(cellFinding(
        FindingKind::kChromiumThreeWays, row, totalChromiumColumn, totalChromiumText,
        "PHREEQC stops: \"Analytical data entered twice\" (total Cr with " + speciesCells + ")",
        "clear total Cr, or both redox states"));
  }
}

}  // namespace

std::string describe(const Finding& finding) {
  return finding.cell + " \"" + finding.text + "\": " + finding.effect + "; " + finding.remedy;
}

std::string balanceText(double percent) {
  char buffer[64];
  const std::to_chars_result result =
      std::to_chars(buffer, buffer + sizeof buffer, std::abs(percent), std::chars_format::fixed, 2);
  std::string digits(buffer, result.ec == std::errc() ? result.ptr : buffer);
  if (digits == "0.00") return "0.00 %";
  return (percent < 0 ? "-" : "+") + digits + " %";
}

RowCheck checkRow(CellSource& sheet, int row, BelowLimit choice) {
  RowCheck check;
  check.row = row;
  judgePhysicalParameters(sheet, row, check);
  judgeAnalytes(sheet, row, choice, check);
  check.ionBalance = ionBalance(sheet, row);
  if (check.ionBalance && std::abs(*check.ionBalance) > kIonBalanceLimit) {
    const std::span<const ColumnMapEntry> analytes = ColumnMap::group(ColumnGroup::kAnalytes);
    check.findings.push_back(Finding{
        FindingKind::kIonBalance, 0,
        cellReference(row, analytes.front().column) + ":" +
            cellReference(row, analytes.back().column),
        balanceText(*check.ionBalance),
        "the ion balance is beyond \u00B15 %: PHREEQC computes with the analysis as given, but "
        "a major ion is likely missing or wrong",
        "check Ca, Mg, Na, K, Cl, SO4 and the alkalinity against the laboratory's report"});
  }
  return check;
}

}  // namespace quenbrax
