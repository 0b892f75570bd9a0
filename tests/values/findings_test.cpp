/*
 * Checks rows of water analyses and compares the findings with the expected kinds, cells and full
 * sentences, so a changed word in a message fails here. Most tests put a few cells into row 12 of
 * a fake sheet through checkRowOf and read the RowCheck that comes back. Tests of single cells go
 * through checkCells, which runs the same check and then drops the findings about missing values.
 * The last test runs the check on a real workbook, where nothing is dropped.
 */
#include "values/findings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "conversion_fakes.h"
#include "workbook/analysis_workbook.h"

namespace quenbrax {
namespace {

using testing::FakeSheet;

// One cell to place in row 12. Columns count from 1, so 53 is BA, 57 is BE and 118 is DN, which is
// how the expected cell names follow from the numbers.
struct Cell {
  int column;
  CellValue value;
};

// Builds a new sheet per call, so no cell carries over from one case to the next. Columns not
// listed stay unset, and the check takes them as missing. With the default choice, texts such as
// "<0.01" stay as they are and give a finding, so a test about replacing them has to pass its own
// choice.
RowCheck checkRowOf(const std::vector<Cell>& cells, BelowLimit choice = BelowLimit::kKeep) {
  FakeSheet sheet;
  for (const Cell& cell : cells) sheet.set(12, cell.column, cell.value);
  return checkRow(sheet, 12, choice);
}

// kIonBalance is left out on purpose of this set: a figure beyond the limit is a finding about
// values that are there, and the table of kinds below expects it to survive the filter.
bool isGap(FindingKind kind) {
  return kind == FindingKind::kNoTemperature || kind == FindingKind::kNoPh ||
         kind == FindingKind::kNoIonBalance || kind == FindingKind::kNoAnalysis;
}

// The check of row 12 holding `cells`, without the findings about what the row lacks (no
// temperature, no pH, no ion balance, no analysis), which the tests of single cells leave aside.
RowCheck checkCells(const std::vector<Cell>& cells, BelowLimit choice = BelowLimit::kKeep) {
  // Only the list of findings is thinned out afterwards; the row, the ion balance and the names of
  // the missing ions stay as the check set them.
  RowCheck check = checkRowOf(cells, choice);
  // The findings that remain keep their order, which the tests rely on when they use findings[0]
  // and front() or compare a list of kinds.
  std::erase_if(check.findings, [](const Finding& finding) { return isGap(finding.kind); });
  return check;
}

// One case per kind (and per wording where a kind has two): the cells of row 12, then the one
// finding they give, as a person reads it.
TEST(Findings, OneFindingOfEachKindWithItsCellTextAndWording) {
  const struct {
    const char* name;
    std::vector<Cell> cells;
    FindingKind kind;
    // The column is 0 when a finding is about the whole analysis and not one cell; the cell text
    // is then a range, as in "BA12:DN12" for the ion balance.
    int column;
    std::string cell;
    std::string text;
    // The whole sentence from describe(): the cell, the text in quotes, then what PHREEQC does and
    // what to do about it. The text is quoted as it was typed, so " 0,50" keeps its leading blank.
    std::string line;
  } kCases[] = {
      {"a value below the limit kept as text",
       {{53, CellValue::text("<0.01")}},
       FindingKind::kBelowLimitKept,
       53,
       "BA12",
       "<0.01",
       "BA12 \"<0.01\": PHREEQC stops: \"Concentration data error\"; choose what a value below "
       "the detection limit becomes (the limit, half the limit, zero, or no line), or type the "
       "value as a number"},
      {"a decimal comma in the pH",
       {{13, CellValue::text("7,45")}},
       FindingKind::kDecimalComma,
       13,
       "M12",
       "7,45",
       "M12 \"7,45\": the comma is read as a decimal point: the line holds 7.45, with the text "
       "in a comment after it (PHREEQC itself would read 7, the part before the comma); check "
       "the value, and type numbers with a decimal point"},
      {"a decimal comma in a concentration",
       {{64, CellValue::text(" 0,50")}},
       FindingKind::kDecimalComma,
       64,
       "BL12",
       " 0,50",
       "BL12 \" 0,50\": the comma is read as a decimal point: the line holds 0.5, with the text "
       "in a comment after it (PHREEQC itself would read 0, the part before the comma); check "
       "the value, and type numbers with a decimal point"},
      {"a concentration that is no number",
       {{57, CellValue::text("N/A")}},
       FindingKind::kNoNumber,
       57,
       "BE12",
       "N/A",
       "BE12 \"N/A\": PHREEQC reads no number from it: at some texts it stops (\"Concentration "
       "data error\"), others it takes for a species name and goes on without a word; type the "
       "value as a number, or clear the cell"},
      {"a value not detected, without a limit, kept as text",
       {{57, CellValue::text("n.d.")}},
       FindingKind::kNonDetectKept,
       57,
       "BE12",
       "n.d.",
       "BE12 \"n.d.\": not detected, without a limit: PHREEQC stops: \"Concentration data "
       "error\"; choose zero or no line for a value below the detection limit, or type the limit "
       "as \"<\" and the number (\"<0.01\")"},
      {"a semicolon in a concentration",
       {{57, CellValue::number(1)}, {58, CellValue::text("<0.01;END")}},
       FindingKind::kSemicolon,
       58,
       "BF12",
       "<0.01;END",
       "BF12 \"<0.01;END\": PHREEQC would end the line at the \";\" and read what follows as a "
       "line of its own, so the line holds a \",\" in its place; remove the \";\" from the cell"},
      {"a temperature below a limit, which is no number",
       {{8, CellValue::text("<5")}},
       FindingKind::kNoNumber,
       8,
       "H12",
       "<5",
       "H12 \"<5\": PHREEQC reads no number from it; type the value as a number, or clear the "
       "cell"},
      {"a boolean concentration",
       {{118, CellValue::boolean(true)}},
       FindingKind::kBoolean,
       118,
       "DN12",
       "TRUE",
       "DN12 \"TRUE\": PHREEQC takes TRUE for a species name and uses an undefined "
       "concentration, without a word; type the value as a number, or clear the cell"},
      {"a boolean pH",
       {{13, CellValue::boolean(false)}},
       FindingKind::kBoolean,
       13,
       "M12",
       "FALSE",
       "M12 \"FALSE\": PHREEQC reads no number from a logical value; type the value as a "
       "number, or clear the cell"},
      {"a negative concentration",
       {{66, CellValue::number(-0.01)}},
       FindingKind::kNegativeConcentration,
       66,
       "BN12",
       "-0.01",
       "BN12 \"-0.01\": PHREEQC reads it as written, but no water holds a negative "
       "concentration; correct the value; a value below the detection limit is typed as \"<\" "
       "and the limit"},
      {"a pH above 14",
       {{13, CellValue::number(14.2)}},
       FindingKind::kPhOutOfRange,
       13,
       "M12",
       "14.2",
       "M12 \"14.2\": PHREEQC reads it as written, but no water has a pH outside 0 to 14; check "
       "the pH"},
      {"a temperature above 100 degrees",
       {{8, CellValue::text("285.15")}},
       FindingKind::kTemperatureOutOfRange,
       8,
       "H12",
       "285.15",
       "H12 \"285.15\": PHREEQC reads it as written, in \u00B0C, but no water sample is below "
       "-5 \u00B0C or above 100 \u00B0C; check the temperature: it is given in \u00B0C"},
      {"chromium three ways",
       {{104, CellValue::number(1)}, {105, CellValue::text("<0.5")}, {106, CellValue::number(2)}},
       FindingKind::kChromiumThreeWays,
       106,
       "DB12",
       "2",
       "DB12 \"2\": PHREEQC stops: \"Analytical data entered twice\" (total Cr with Cr(3) in "
       "CZ12 and Cr(6) in DA12); clear total Cr, or both redox states"},
      // 2 meq/l of Ca2+ against 1 meq/l of Cl-: 100 * (2 - 1) / (2 + 1) = +33.33 %.
      {"an ion balance beyond 5 %",
       {{64, CellValue::number(40.078)},
        {65, CellValue::number(0)},
        {66, CellValue::number(0)},
        {57, CellValue::number(35.45)},
        {56, CellValue::number(0)},
        {70, CellValue::number(0)}},
       FindingKind::kIonBalance,
       0,
       "BA12:DN12",
       "+33.33 %",
       "BA12:DN12 \"+33.33 %\": the ion balance is beyond \u00B15 %: PHREEQC computes with the "
       "analysis as given, but a major ion is likely missing or wrong; check Ca, Mg, Na, K, Cl, "
       "SO4 and the alkalinity against the laboratory's report"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    RowCheck check = checkCells(c.cells);
    EXPECT_EQ(check.row, 12);
    // The chromium case also holds a value below the limit, the semicolon a text that is no
    // number; this table is about the other.
    if (c.kind == FindingKind::kSemicolon) {
      // "<0.01;END" in column 58 gives two findings, first that it is no number and then the
      // semicolon. The count is asserted because findings[0] and erase() need an element; removing
      // the first leaves the semicolon finding for the common checks below.
      ASSERT_EQ(check.findings.size(), 2u);
      EXPECT_EQ(check.findings[0].kind, FindingKind::kNoNumber);
      check.findings.erase(check.findings.begin());
    }
    if (c.kind == FindingKind::kChromiumThreeWays) {
      // "<0.5" in column 105 is kept as text and found there, ahead of the chromium finding, which
      // is reported at column 106. Kept text still counts as an entry, so all three chromium
      // columns are filled.
      ASSERT_EQ(check.findings.size(), 2u);
      EXPECT_EQ(check.findings[0].kind, FindingKind::kBelowLimitKept);
      check.findings.erase(check.findings.begin());
    }
    // Calling front() on an empty vector is undefined, so this has to be an ASSERT. It leaves the
    // whole test on failure, and the cases after the failing one do not run.
    ASSERT_EQ(check.findings.size(), 1u);
    const Finding& finding = check.findings.front();
    EXPECT_EQ(finding.kind, c.kind);
    EXPECT_EQ(finding.column, c.column);
    EXPECT_EQ(finding.cell, c.cell);
    EXPECT_EQ(finding.text, c.text);
    EXPECT_EQ(describe(finding), c.line);
  }
}

// Values at the edge of their range, or in columns that are comments, or error values (which the
// run refuses itself) give nothing.
TEST(Findings, CellsThatGiveNoFinding) {
  // The limits themselves are allowed: pH 14 and 100 degrees pass here, while 14.2 and 285.15 are
  // found in the table above. Negative zero passes too, since -0.0 < 0 is false.
  const struct {
    const char* name;
    std::vector<Cell> cells;
  } kCases[] = {
      {"pH 0 and temperature -5", {{13, CellValue::number(0)}, {8, CellValue::number(-5)}}},
      {"pH 14 and temperature 100", {{13, CellValue::text("14")}, {8, CellValue::number(100)}}},
      {"zero and negative zero", {{57, CellValue::number(0)}, {58, CellValue::number(-0.0)}}},
      {"numbers typed as text", {{57, CellValue::text("3.8")}, {64, CellValue::text(" 1E-3 ")}}},
      {"a negative number in a comment", {{4, CellValue::number(-3)}}},
      {"texts in the comments", {{3, CellValue::text("7,45")}, {6, CellValue::boolean(true)}}},
      {"columns outside the map", {{62, CellValue::text("<0.1")}, {7, CellValue::text("n.d.")}}},
      {"an error value", {{57, CellValue::error("#N/A")}}},
      {"two of the three chromium entries",
       {{104, CellValue::number(1)}, {106, CellValue::number(2)}}},
      // 2 meq/l of Ca2+ against 1.81 of Cl-: 100 * 0.19 / 3.81 = +4.99 %, within the limit.
      {"an ion balance within 5 %",
       {{64, CellValue::number(40.078)},
        {65, CellValue::number(0)},
        {66, CellValue::number(0)},
        {57, CellValue::number(1.81 * 35.45)},
        {56, CellValue::number(0)},
        {70, CellValue::number(0)}}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // The cases hold only a cell or two, so the unfiltered check would report a missing
    // temperature, pH or ion balance for them.
    const RowCheck check = checkCells(c.cells);
    // GoogleTest evaluates the streamed message only when the expectation fails, that is when
    // there is a finding, so front() is not called on an empty vector.
    EXPECT_TRUE(check.findings.empty()) << describe(check.findings.front());
  }
}

// A replaced or omitted value below the limit is no finding; chromium counts the lines written.
// A value not detected without its limit is found when kept, and when the choice needs the limit.
TEST(Findings, TheChoiceDecidesWhatIsWritten) {
  // Two values with a limit (columns 53 and 105), one not detected without a limit (68), and two
  // plain chromium numbers (104 and 106). Whether the row has chromium three ways thus depends on
  // what becomes of "<0.5" in column 105.
  const std::vector<Cell> cells = {{53, CellValue::text("<0.01")},
                                   {68, CellValue::text("n.d.")},
                                   {104, CellValue::number(1)},
                                   {105, CellValue::text("<0.5")},
                                   {106, CellValue::number(2)}};
  // Kept, the cells give findings at columns 53, 68, 105 and 106. With the limit or half of it, 53
  // and 105 become numbers, but "n.d." has no limit to use. Zero settles "n.d." as well, yet a
  // chromium line of 0 is still a line, so that finding stays. Omitting drops column 105, which
  // leaves two chromium entries and no finding.
  const struct {
    BelowLimit choice;
    std::vector<FindingKind> kinds;
  } kCases[] = {
      {BelowLimit::kKeep,
       {FindingKind::kBelowLimitKept, FindingKind::kNonDetectKept, FindingKind::kBelowLimitKept,
        FindingKind::kChromiumThreeWays}},
      {BelowLimit::kLimit, {FindingKind::kNonDetectWithoutLimit, FindingKind::kChromiumThreeWays}},
      {BelowLimit::kHalf, {FindingKind::kNonDetectWithoutLimit, FindingKind::kChromiumThreeWays}},
      {BelowLimit::kZero, {FindingKind::kChromiumThreeWays}},
      {BelowLimit::kOmit, {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(belowLimitName(c.choice)));
    std::vector<FindingKind> kinds;
    // The loop's range binds to a data member of the returned temporary, which keeps the whole
    // RowCheck alive until the loop ends. Going through a function that returns a reference to the
    // list would not extend its life before C++23.
    for (const Finding& finding : checkCells(cells, c.choice).findings) {
      kinds.push_back(finding.kind);
    }
    // Comparing whole vectors checks the order and the number of findings too, not just which
    // kinds occur.
    EXPECT_EQ(kinds, c.kinds);
  }
}

// The cells are given out of column order, 70 first and 8 last, so the expected order cannot come
// from the order in which they were set. checkRowOf is used because the closing finding, a missing
// ion balance, is one that checkCells removes.
TEST(Findings, FindingsComeInColumnOrderWithTheBalanceLast) {
  const RowCheck check = checkRowOf({{70, CellValue::number(0)},
                                     {57, CellValue::text("n.d.")},
                                     {64, CellValue::number(40)},
                                     {65, CellValue::text("1,2,3")},
                                     {66, CellValue::number(0)},
                                     {56, CellValue::number(-1)},
                                     {13, CellValue::number(15)},
                                     {8, CellValue::text("x")}});
  std::vector<std::string> cells;
  for (const Finding& finding : check.findings) cells.push_back(finding.cell);
  // Calcium 40 and the zeros in columns 66 and 70 give nothing. The other five cells are found at
  // columns 8, 13, 56, 57 and 65, followed by the range for the balance.
  EXPECT_EQ(cells, (std::vector<std::string>{"H12", "M12", "BD12", "BE12", "BM12", "BA12:DN12"}));
  EXPECT_EQ(check.findings.back().kind, FindingKind::kNoIonBalance);
  EXPECT_EQ(check.ionBalance, std::nullopt) << "Mg is no number";
  // "1,2,3" has two commas and is no number, so magnesium counts as not measured. Chloride is
  // "n.d.", which counts as measured, and is therefore not named.
  EXPECT_EQ(check.balanceMissing, (std::vector<std::string>{"Mg"}));
}

// What a row lacks is said too, since PHREEQC fills it in without a word: no temperature (25
// degrees C), no pH (pH 7), no ion balance (which ions are missing), and a row without any value
// at all, which PHREEQC computes as pure water, says only that.
TEST(Findings, WhatTheRowLacksIsSaid) {
  // Ca gives 40.078 / 40.078 * 2 = 2 meq/l, against 35.45 / 35.45 = 1 of Cl and 61.017 / 61.016 =
  // 1.000016 of HCO3. The balance is about -0.0004 %, which is shown as "0.00 %" without a minus
  // sign.
  const std::vector<Cell> majorIons = {
      {64, CellValue::number(40.078)}, {65, CellValue::number(0)}, {66, CellValue::number(0)},
      {57, CellValue::number(35.45)},  {56, CellValue::number(0)}, {70, CellValue::number(61.017)}};
  const struct {
    const char* name;
    std::vector<Cell> cells;
    std::vector<std::string> lines;
    // Holds the figure, or "missing: " and the ions, or nothing when the row has no analysis at
    // all. Potassium is not named even when its cell is empty, because the balance counts it but
    // does not require it.
    std::string balanceColumn;
  } kCases[] = {
      {"no temperature and no pH",
       majorIons,
       {"H12: no temperature: PHREEQC takes 25 \u00B0C; enter the water temperature in \u00B0C",
        "M12: no pH: PHREEQC takes pH 7; enter the pH measured with the sample"},
       "0.00 %"},
      {"Na and K missing",
       {{8, CellValue::number(11.7)},
        {13, CellValue::number(7.4)},
        {64, CellValue::number(40)},
        {65, CellValue::number(10)},
        {57, CellValue::number(13)},
        {56, CellValue::number(20)},
        {70, CellValue::number(300)}},
       {"BA12:DN12: no ion balance, since Na is not measured: PHREEQC computes with the ions "
        "given and reports its own charge balance, which a missing major ion makes wrong; enter "
        "every major ion (Ca, Mg, Na, Cl, SO4 and the alkalinity) from the laboratory's report"},
       "missing: Na"},
      {"only a pH and sulfate",
       {{8, CellValue::number(11.7)}, {13, CellValue::number(7.4)}, {56, CellValue::number(20)}},
       {"BA12:DN12: no ion balance, since Ca, Mg, Na, Cl, Alkalinity are not measured: PHREEQC "
        "computes with the ions given and reports its own charge balance, which a missing major "
        "ion makes wrong; enter every major ion (Ca, Mg, Na, Cl, SO4 and the alkalinity) from the "
        "laboratory's report"},
       "missing: Ca, Mg, Na, Cl, Alkalinity"},
      {"no value at all: an empty row",
       {},
       {"A12:DN12: the row holds no analysis (no temperature, pH or analyte): PHREEQC computes "
        "pure water at pH 7 and 25 \u00B0C; check the row number: each analysis is one row of the "
        "sheet \"analize\""},
       ""},
      {"comments only",
       {{2, CellValue::text("Izvir")}, {3, CellValue::text("L-1")}},
       {"A12:DN12: the row holds no analysis (no temperature, pH or analyte): PHREEQC computes "
        "pure water at pH 7 and 25 \u00B0C; check the row number: each analysis is one row of the "
        "sheet \"analize\""},
       ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // Uses the unfiltered check, since the findings about missing values are the subject here.
    const RowCheck check = checkRowOf(c.cells);
    std::vector<std::string> lines;
    for (const Finding& finding : check.findings) lines.push_back(describe(finding));
    // The complete list is compared, so an empty row that also reported its missing temperature,
    // pH or balance would fail.
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(balanceColumnText(check), c.balanceColumn);
  }
}

TEST(Findings, BalanceTextHasASignAndTwoDecimals) {
  // The sign follows the rounded value: -0.004 rounds to zero and loses its minus, and zero gets
  // no plus, while 0.0182 becomes "+0.02 %".
  const struct {
    double percent;
    const char* text;
  } kCases[] = {
      {33.3333, "+33.33 %"}, {-0.0303, "-0.03 %"}, {0.0182, "+0.02 %"},
      {0, "0.00 %"},         {-0.004, "0.00 %"},   {-100, "-100.00 %"},
  };
  for (const auto& c : kCases) EXPECT_EQ(balanceText(c.percent), c.text) << c.percent;
}

// Every analysis of the example workbook under each choice: only values below the limit kept as
// text are found, and every analysis has a figure within the limit.
TEST(Findings, TheExampleWorkbookHasOnlyValuesBelowTheLimit) {
  // QUENBRAX_EXAMPLES_DIR has to name the directory that holds vzorci.xlsx. The row range and the
  // count at the end describe the content of that workbook, so they change together with it.
  AnalysisWorkbook workbook =
      AnalysisWorkbook::open(std::filesystem::path(QUENBRAX_EXAMPLES_DIR) / "vzorci.xlsx");
  int rowsWithValuesBelow = 0;
  // Row 1 holds the titles; rows 2 to 24 are 23 analyses.
  for (int row = 2; row <= 24; ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    // checkRow is called directly, so a row without a temperature, a pH or a required ion would
    // show up as a finding of another kind and fail.
    const RowCheck kept = checkRow(workbook, row, BelowLimit::kKeep);
    for (const Finding& finding : kept.findings) {
      EXPECT_EQ(finding.kind, FindingKind::kBelowLimitKept) << describe(finding);
    }
    // Counts rows and not values: a row with several values below the limit adds one.
    if (!kept.findings.empty()) ++rowsWithValuesBelow;
    // The optional is dereferenced next, so the test must stop here if a row has no figure.
    ASSERT_TRUE(kept.ionBalance.has_value());
    EXPECT_LE(std::abs(*kept.ionBalance), kIonBalanceLimit);
    const RowCheck halved = checkRow(workbook, row, BelowLimit::kHalf);
    EXPECT_TRUE(halved.findings.empty());
    // Values below the limit weigh 0 in the balance whatever the choice writes for them: "<0.01"
    // halved is written as 0.005 but still adds nothing. Both figures come from the same sum, so
    // they are compared exactly.
    EXPECT_EQ(halved.ionBalance, kept.ionBalance);
  }
  EXPECT_EQ(rowsWithValuesBelow, 16);
}

}  // namespace
}  // namespace quenbrax
