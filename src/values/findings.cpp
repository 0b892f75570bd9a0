/*
 * Judges one sheet row as a conversion under a given choice would treat it, and puts the results
 * into words. checkRow first looks for a temperature, pH or analyte; without one it returns a
 * single finding. Otherwise it takes the ion balance, then lets the physical parameters and the
 * analytes append to the same RowCheck, and adds a finding on the balance last. Readings come from
 * readValue, and what a line holds from entryLine and splitsDataLine, so a change to those rules
 * changes the judgement too. The remaining functions turn findings and balance figures into text
 * for display.
 */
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

// Builds a finding tied to a single cell. Findings about a stretch of the row are built directly
// in checkRow, with column 0 and a range as their reference.
Finding cellFinding(FindingKind kind, int row, int column, const std::string& text,
                    std::string effect, std::string_view remedy) {
  return Finding{
      kind, column, cellReference(row, column), text, std::move(effect), std::string(remedy)};
}

// The number before a decimal comma, without the blanks before it: " 7,45" gives "7".
std::string beforeComma(const std::string& text) {
  // The text must hold a character other than a blank or tab, or start is npos and substr throws.
  // Its caller passes texts already read as a decimal comma number. For " 7,45" start is 1 and the
  // comma is at 2, so one character is taken.
  const std::size_t start = text.find_first_not_of(" \t");
  return text.substr(start, text.find(',') - start);
}

// A text or a boolean where a number belongs, in any judged column. `concentration` tells an
// analyte cell from a temperature or pH cell; an analyte below the detection limit is judged by
// the caller, so kBelowLimit arrives here only from a temperature or a pH.
std::optional<Finding> textFinding(const ValueReading& reading, bool concentration, int row,
                                   int column) {
  switch (reading.kind) {
    // The effect names two numbers, so that the user sees what is at stake: for "7,35" the line
    // holds 7.35, while PHREEQC alone would have read 7.
    case ValueReading::Kind::kDecimalComma:
      return cellFinding(FindingKind::kDecimalComma, row, column, reading.text,
                         "the comma is read as a decimal point: the line holds " +
                             formatNumber(reading.number) +
                             ", with the text in a comment after it (PHREEQC itself would read " +
                             beforeComma(reading.text) + ", the part before the comma)",
                         "check the value, and type numbers with a decimal point");
    case ValueReading::Kind::kNoNumber:
    case ValueReading::Kind::kBelowLimit:  // a temperature or a pH has no detection limit
    case ValueReading::Kind::kNonDetect:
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
    // No finding comes from here for these kinds: the callers deal with an empty temperature or pH
    // and with the range of a number, and errorValueLeftOut words an error value. Naming the kinds
    // instead of using a default lets a compiler warn when a new one is added.
    case ValueReading::Kind::kEmpty:
    case ValueReading::Kind::kNumber:
    case ValueReading::Kind::kError:
      break;
  }
  return std::nullopt;
}

// A ";" in a text written into a data line as it is: the line holds a "," in its place.
void judgeSemicolon(const ValueReading& reading, int row, int column, RowCheck& check) {
  // A ";" behind a "#" is already inside a comment and gives no finding: "a;b" is reported, "a#;b"
  // is not. The finding is added beside whatever textFinding says of the same cell.
  if (!splitsDataLine(reading.text)) return;
  check.findings.push_back(cellFinding(
      FindingKind::kSemicolon, row, column, reading.text,
      "PHREEQC would end the line at the \";\" and read what follows as a line of its own, so the "
      "line holds a \",\" in its place",
      "remove the \";\" from the cell"));
}

// A temperature or pH left empty, which PHREEQC replaces by its default.
Finding missingParameter(std::string_view species, int row, int column) {
  // Whatever is not pH is taken for the temperature, which holds while the map's physical
  // parameters are just these two. A third one would need a branch of its own here.
  if (species == "pH") {
    return cellFinding(FindingKind::kNoPh, row, column, "", "no pH: PHREEQC takes pH 7",
                       "enter the pH measured with the sample");
  }
  return cellFinding(FindingKind::kNoTemperature, row, column, "",
                     "no temperature: PHREEQC takes 25 \u00B0C",
                     "enter the water temperature in \u00B0C");
}

// Takes no choice, since a temperature or pH has no detection limit: "<3" is reported here
// whatever the user chose. Findings follow the map's order, temperature before pH.
void judgePhysicalParameters(CellSource& sheet, int row, RowCheck& check) {
  for (const ColumnMapEntry& entry : ColumnMap::group(ColumnGroup::kPhysicalParameters)) {
    const ValueReading reading = readValue(sheet.cell(row, entry.column));
    if (reading.kind == ValueReading::Kind::kEmpty) {
      check.findings.push_back(missingParameter(speciesName(entry), row, entry.column));
      continue;
    }
    judgeSemicolon(reading, row, entry.column, check);
    if (std::optional<Finding> finding = textFinding(reading, false, row, entry.column)) {
      check.findings.push_back(std::move(*finding));
    }
    // The range tests below need a number. A decimal comma counts as one because the line will
    // hold the number read, so a pH read as 74.5 from "74,5" gets both the comma finding and the
    // range finding.
    if (reading.kind != ValueReading::Kind::kNumber &&
        reading.kind != ValueReading::Kind::kDecimalComma) {
      continue;
    }
    const double value = reading.number;
    // The limits themselves are accepted. The messages spell the ranges out in words, so they have
    // to change together with the constants.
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

// Judges each analyte cell on its own and, in the same pass, gathers the chromium lines, which can
// be judged together once the loop has seen them all.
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
      // Counts the lines that would be written, not the filled cells. With Cr(3) 2, Cr(6) "<1" and
      // total Cr 5, kHalf gives three lines and a clash, while kOmit drops the "<1" and leaves
      // two.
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
    // Handled before textFinding, which would report the text as no number. Under the other
    // choices the cell writes a number or no line, so there is nothing to report.
    if (reading.kind == ValueReading::Kind::kBelowLimit) {
      if (choice == BelowLimit::kKeep) {
        check.findings.push_back(cellFinding(
            FindingKind::kBelowLimitKept, row, entry.column, reading.text,
            "PHREEQC stops: \"Concentration data error\"",
            "choose what a value below the detection limit becomes (the limit, half the limit, "
            "zero, or no line), or type the value as a number"));
      }
    } else if (reading.kind == ValueReading::Kind::kNonDetect) {
      // kZero and kOmit give no finding, as neither needs a limit. Under kLimit and kHalf the
      // value would drop out of the output unnoticed, so that is reported.
      if (choice == BelowLimit::kKeep) {
        check.findings.push_back(cellFinding(
            FindingKind::kNonDetectKept, row, entry.column, reading.text,
            "not detected, without a limit: PHREEQC stops: \"Concentration data error\"",
            "choose zero or no line for a value below the detection limit, or type the limit "
            "as \"<\" and the number (\"<0.01\")"));
      } else if (choice == BelowLimit::kLimit || choice == BelowLimit::kHalf) {
        check.findings.push_back(cellFinding(
            FindingKind::kNonDetectWithoutLimit, row, entry.column, reading.text,
            std::string("not detected, and the limit is missing: no line is written, since ") +
                (choice == BelowLimit::kLimit ? "the limit" : "half the limit") +
                " cannot be formed without it",
            "type the limit as \"<\" and the number (\"<0.01\"), or choose zero or no line"));
      }
    } else {
      if (std::optional<Finding> finding = textFinding(reading, true, row, entry.column)) {
        check.findings.push_back(std::move(*finding));
      }
      const bool numeric = reading.kind == ValueReading::Kind::kNumber ||
                           reading.kind == ValueReading::Kind::kDecimalComma;
      // Zero itself passes. A number typed with a decimal comma is tested too, so one cell can get
      // both findings.
      if (numeric && reading.number < 0) {
        check.findings.push_back(cellFinding(
            FindingKind::kNegativeConcentration, row, entry.column, reading.text,
            "PHREEQC reads it as written, but no water holds a negative concentration",
            "correct the value; a value below the detection limit is typed as \"<\" and the "
            "limit"));
      }
    }
    judgeSemicolon(reading, row, entry.column, check);
  }
  // The map has one entry for each of the three species, so a count of 3 means that total Cr and
  // both redox states write lines, and that the column, text and cell list used below are set.
  // Total Cr beside a single redox state is not reported.
  if (chromiumLines == 3) {
    check.findings.push_back(cellFinding(
        FindingKind::kChromiumThreeWays, row, totalChromiumColumn, totalChromiumText,
        "PHREEQC stops: \"Analytical data entered twice\" (total Cr with " + speciesCells + ")",
        "clear total Cr, or both redox states"));
  }
}

// The required species the row lacks, as a person names them: "Na, SO4".
std::string missingText(const RowCheck& check) {
  // With nothing missing the text stays empty, and checkRow relies on that to choose its wording.
  std::string text;
  for (const std::string& species : check.balanceMissing) {
    if (!text.empty()) text += ", ";
    text += species == "S(6)" ? "SO4" : species;
  }
  return text;
}

// True when a temperature, pH or analyte cell of the row is filled.
bool holdsAnalysis(CellSource& sheet, int row) {
  // The comment columns are left out on purpose: a row with just a name or a date has nothing to
  // compute. hasFilledMappedCell, which includes them, would accept such a row.
  for (const ColumnGroup group : {ColumnGroup::kPhysicalParameters, ColumnGroup::kAnalytes}) {
    for (const ColumnMapEntry& entry : ColumnMap::group(group)) {
      if (sheet.cell(row, entry.column).isFilled()) return true;
    }
  }
  return false;
}

}  // namespace

// An empty text drops its quotes as well, so an empty pH cell in row 12 begins "M12: no pH",
// without a pair of empty quotes.
std::string describe(const Finding& finding) {
  const std::string quoted = finding.text.empty() ? "" : " \"" + finding.text + "\"";
  return finding.cell + quoted + ": " + finding.effect + "; " + finding.remedy;
}

// Formats the magnitude and adds the sign afterwards, so that a figure rounding to zero carries
// none: -0.004 gives "0.00 %", while -5.126 gives "-5.13 %". to_chars ignores the locale, so the
// decimal sign is a point everywhere.
std::string balanceText(double percent) {
  char buffer[64];
  const std::to_chars_result result =
      std::to_chars(buffer, buffer + sizeof buffer, std::abs(percent), std::chars_format::fixed, 2);
  // to_chars writes no closing null, so the string is taken up to result.ptr. If the number does
  // not fit the buffer, digits stays empty.
  std::string digits(buffer, result.ec == std::errc() ? result.ptr : buffer);
  if (digits == "0.00") return "0.00 %";
  return (percent < 0 ? "-" : "+") + digits + " %";
}

RowCheck checkRow(CellSource& sheet, int row, BelowLimit choice) {
  RowCheck check;
  check.row = row;
  const std::span<const ColumnMapEntry> analytes = ColumnMap::group(ColumnGroup::kAnalytes);
  if (!holdsAnalysis(sheet, row)) {
    const std::span<const ColumnMapEntry> comments = ColumnMap::group(ColumnGroup::kSampleComments);
    // Returning with this one finding spares the user further ones about the missing temperature,
    // pH and balance, which all have the same cause. Column 0 marks a finding without a single
    // cell; for row 12 the reference is "A12:DN12".
    check.findings.push_back(Finding{
        FindingKind::kNoAnalysis, 0,
        cellReference(row, comments.front().column) + ":" +
            cellReference(row, analytes.back().column),
        "",
        "the row holds no analysis (no temperature, pH or analyte): PHREEQC computes pure water "
        "at pH 7 and 25 \u00B0C",
        "check the row number: each analysis is one row of the sheet \"analize\""});
    return check;
  }
  const IonBalanceResult balance = ionBalanceOf(sheet, row);
  check.ionBalance = balance.percent;
  // The names are kept as the map spells them, "S(6)" included; missingText rewords them for
  // display.
  for (const std::string_view species : balance.missing) {
    check.balanceMissing.emplace_back(species);
  }
  judgePhysicalParameters(sheet, row, check);
  judgeAnalytes(sheet, row, choice, check);
  const std::string analyteCells = cellReference(row, analytes.front().column) + ":" +
                                   cellReference(row, analytes.back().column);
  // Compares the unrounded figure, and the limit itself passes. With the 5 % the message names,
  // 5.004 is reported although it is shown as "+5.00 %".
  if (check.ionBalance && std::abs(*check.ionBalance) > kIonBalanceLimit) {
    check.findings.push_back(Finding{
        FindingKind::kIonBalance, 0, analyteCells, balanceText(*check.ionBalance),
        "the ion balance is beyond \u00B15 %: PHREEQC computes with the analysis as given, but "
        "a major ion is likely missing or wrong",
        "check Ca, Mg, Na, K, Cl, SO4 and the alkalinity against the laboratory's report"});
  } else if (!check.ionBalance) {
    // A balance can be absent for two reasons, told apart by this text: empty when no required ion
    // is missing but the sum is nothing, otherwise the names, as in "since Na, SO4 are not
    // measured".
    const std::string missing = missingText(check);
    check.findings.push_back(Finding{
        FindingKind::kNoIonBalance, 0, analyteCells, "",
        missing.empty()
            ? "no ion balance: the ions measured add up to nothing; PHREEQC computes with the "
              "analysis as given"
            : "no ion balance, since " + missing +
                  (check.balanceMissing.size() == 1 ? " is" : " are") +
                  " not measured: PHREEQC computes with the ions given and reports its own "
                  "charge balance, which a missing major ion makes wrong",
        "enter every major ion (Ca, Mg, Na, Cl, SO4 and the alkalinity) from the laboratory's "
        "report"});
  }
  return check;
}

// Reads no sheet: the caller supplies the cell's position and its error code. No balance or
// missing ion is set, so balanceColumnText gives an empty text for such a row.
RowCheck errorValueLeftOut(int row, int column, const std::string& code) {
  RowCheck check;
  check.row = row;
  check.findings.push_back(cellFinding(
      FindingKind::kErrorValueLeftOut, row, column, code,
      "the row is left out of the file: PHREEQC would take the \"#\" for the start of a comment "
      "and compute with an undefined concentration",
      "correct the cell and convert the row again"));
  return check;
}

std::string balanceColumnText(const RowCheck& check) {
  // The figure must keep the " %" ending from balanceText, because checkReportLines cuts the last
  // two characters off whenever a balance is set.
  if (check.ionBalance) return balanceText(*check.ionBalance);
  if (check.balanceMissing.empty()) return "";
  return "missing: " + missingText(check);
}

}  // namespace quenbrax
