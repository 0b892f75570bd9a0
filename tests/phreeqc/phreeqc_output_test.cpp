// PHREEQC's output read back, on real runs of PHREEQC recorded in the shared folder of runs (the
// tests skip when it is absent): the figures of a table of solutions and phases, read off the
// files by hand, and the saturation-index table written from them.
#include "phreeqc/phreeqc_output.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "failure_of.h"
#include "phreeqc/groundwater_phases.h"
#include "phreeqc/si_table.h"
#include "xlsx_fixture.h"

namespace quenbrax {
namespace {

using testing::readFile;

// The path is fixed when the tests are built. The fixture checks that the folder exists, so
// readRun belongs only in tests on PhreeqcOutputTest; a plain TEST has to bring its own text.
const std::filesystem::path kRuns = QUENBRAX_PHREEQC_RUNS_DIR;

// The run in folder `run` of the recorded runs, its input and output named `name`.
PhreeqcResults readRun(const std::string& run, const std::string& name) {
  // Both halves of a run are needed: the input carries what the output does not label, such as the
  // spreadsheet row in its comment lines, and the output carries the figures. The last argument is
  // only the name that a failure quotes.
  return readPhreeqcOutput(readFile(kRuns / run / (name + ".phrq")),
                           readFile(kRuns / run / (name + ".out")), name + ".out");
}

// Finds a solution by PHREEQC's own number, not by its place in the list: solution 2 of the list
// run is its first element. The pointer leads into `results`, so the caller must keep those in a
// variable while using it; null means no such solution.
const SolutionResult* solutionNumbered(const PhreeqcResults& results, int number) {
  for (const SolutionResult& solution : results.solutions) {
    if (solution.number == number) return &solution;
  }
  return nullptr;
}

// The SI of `phase` as printed, or "none".
std::string siOf(const SolutionResult& solution, const std::string& phase) {
  // The text is returned rather than the value, so that "-8.70" is compared with its last zero.
  // "none" cannot be mistaken for a printed number, which lets a test expect the absence of a
  // phase.
  for (const SaturationIndex& index : solution.phases) {
    if (index.phase == phase) return index.si.text;
  }
  return "none";
}

// Base of the tests that need the recorded runs. Tests on literal text use another suite name with
// plain TEST, and so still run where the folder is absent.
class PhreeqcOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // GTEST_SKIP returns from SetUp, and GoogleTest then leaves out the test body, so no test on
    // this fixture tries to open files of a missing folder.
    if (!std::filesystem::is_directory(kRuns)) GTEST_SKIP() << "no recorded runs in " << kRuns;
  }
};

TEST_F(PhreeqcOutputTest, SolutionsReadAsPrintedInBothDatabases) {
  const struct {
    std::string run, name;
    // The solution's number and its spreadsheet row are separate figures. They agree in the list
    // runs, but the single run has solution 1 from row 12, which would show one being taken for
    // the other.
    int number, row;
    // An empty pH marks a case that checks only the solution, its row and its phase count. The
    // others are texts because the digits as printed matter: "7.620" and "0.00" would lose their
    // zeros as numbers.
    std::string identifier, name_, pH, pe, ionicStrength, percentError;
    std::size_t phaseCount;
  } kCases[] = {
      {"single", "ID_V-7-row_12", 1, 12, "V-7", "Vodnjak Iška loka", "7.450", "4.000", "8.575e-03",
       "0.07", 197},
      {"list", "rows_2-24", 2, 2, "L-1", "Izvir Ljubljanice", "7.620", "4.000", "6.262e-03", "0.01",
       189},
      {"list", "rows_2-24", 3, 3, "L-2", "Malni", "7.710", "4.000", "6.084e-03", "0.02", 185},
      {"list", "rows_2-24", 6, 6, "", "", "", "", "", "", 242},
      {"list", "rows_2-24", 24, 24, "P-5", "Ljubljanica, Vrhnika", "8.040", "4.000", "6.188e-03",
       "0.06", 197},
      {"list-phreeqc-dat", "rows_2-24", 2, 2, "L-1", "Izvir Ljubljanice", "7.620", "4.000",
       "6.382e-03", "0.00", 57},
      {"list-phreeqc-dat", "rows_2-24", 24, 24, "P-5", "Ljubljanica, Vrhnika", "8.040", "4.000",
       "6.300e-03", "0.06", 57},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.run + " solution " + std::to_string(c.number));
    const PhreeqcResults results = readRun(c.run, c.name);
    // Rows 2 to 24, both included, make 23 solutions.
    EXPECT_EQ(results.solutions.size(), c.run == "single" ? 1u : 23u);
    const SolutionResult* solution = solutionNumbered(results, c.number);
    // Fatal, since the lines below go through the pointer.
    ASSERT_NE(solution, nullptr);
    EXPECT_TRUE(solution->calculated);
    EXPECT_EQ(solution->row, c.row);
    EXPECT_EQ(solution->phases.size(), c.phaseCount);
    if (c.pH.empty()) continue;  // only the count of phases taken off this one
    EXPECT_EQ(solution->identifier, c.identifier);
    EXPECT_EQ(solution->name, c.name_);
    // These figures may be absent, as they are for a refused solution, so their presence is
    // asserted before any of them is dereferenced.
    ASSERT_TRUE(solution->pH && solution->pe && solution->ionicStrength && solution->percentError);
    EXPECT_EQ(solution->pH->text, c.pH);
    EXPECT_EQ(solution->pe->text, c.pe);
    EXPECT_EQ(solution->ionicStrength->text, c.ionicStrength);
    EXPECT_EQ(solution->percentError->text, c.percentError);
  }
  // The checks above compare text only; this one shows that the exponent form is also converted to
  // the right number.
  EXPECT_DOUBLE_EQ(readRun("single", "ID_V-7-row_12").solutions[0].ionicStrength->value, 8.575e-03);
}

TEST_F(PhreeqcOutputTest, PhasesReadByBlanksWhereLongNamesShiftTheColumns) {
  const struct {
    std::string run, name;
    int number;
    // An expected "none" means that the phase must not be in the solution's table.
    std::string phase, si;
  } kCases[] = {
      {"single", "ID_V-7-row_12", 1, "(UO2)3(PO4)2", "-17.41"},  // the table's first line
      {"single", "ID_V-7-row_12", 1, "Aragonite", "-0.03"},
      {"single", "ID_V-7-row_12", 1, "Calcite", "0.18"},
      {"single", "ID_V-7-row_12", 1, "Dolomite(disordered)", "-0.73"},
      {"single", "ID_V-7-row_12", 1, "Zn3(AsO4)2:2.5H2O", "-19.20"},
      {"single", "ID_V-7-row_12", 1, "ZnSO4:1H2O", "-10.98"},  // the last line
      {"single", "ID_V-7-row_12", 1, "CO2(g)", "-2.07"},
      {"list", "rows_2-24", 2, "CuBr", "-8.70"},
      {"list", "rows_2-24", 2, "Hydroxylapatite", "0.54"},
      {"list", "rows_2-24", 3, "CuBr", "none"},  // no bromide in row 3
      {"list", "rows_2-24", 24, "Bunsenite", "-5.44"},
      {"list", "rows_2-24", 24, "Zn3(AsO4)2:2.5H2O", "-18.75"},
      {"list-phreeqc-dat", "rows_2-24", 2, "Ca-Montmorillonite", "0.42"},
      {"list-phreeqc-dat", "rows_2-24", 3, "Ca-Montmorillonite", "-0.24"},
      {"list-phreeqc-dat", "rows_2-24", 24, "Hydroxyapatite", "0.24"},
      {"list-phreeqc-dat", "rows_2-24", 24, "Dolomite", "0.69"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.run + " solution " + std::to_string(c.number) + " " + c.phase);
    const PhreeqcResults results = readRun(c.run, c.name);
    const SolutionResult* solution = solutionNumbered(results, c.number);
    ASSERT_NE(solution, nullptr);
    EXPECT_EQ(siOf(*solution, c.phase), c.si);
  }
  const PhreeqcResults single = readRun("single", "ID_V-7-row_12");
  // front() also fixes the order: the first phase kept is the first one printed, and its negative
  // sign survives the conversion.
  EXPECT_DOUBLE_EQ(single.solutions[0].phases.front().si.value, -17.41);
}

TEST_F(PhreeqcOutputTest, RefusedInputGivesItsErrorsWithTheSolution) {
  const PhreeqcResults results = readRun("keep", "ID_L-1-row_2");
  // A solution that PHREEQC refused is still listed, though no figures were calculated for it; its
  // row and identifier are known all the same.
  ASSERT_EQ(results.solutions.size(), 1u);
  const SolutionResult& solution = results.solutions[0];
  EXPECT_FALSE(solution.calculated);
  EXPECT_EQ(solution.row, 2);
  EXPECT_EQ(solution.identifier, "L-1");
  EXPECT_TRUE(solution.phases.empty());
  EXPECT_FALSE(solution.pH);
  std::vector<std::string> messages;
  for (const PhreeqcMessage& message : solution.messages) {
    EXPECT_EQ(message.kind, PhreeqcMessage::Kind::kError);
    messages.push_back(message.text);
  }
  // The messages are compared without any "ERROR" mark and in the order given, one for each
  // concentration refused.
  EXPECT_EQ(messages,
            (std::vector<std::string>{"Concentration data error for n(-3) in solution input.",
                                      "Concentration data error for n(3) in solution input.",
                                      "Concentration data error for p in solution input."}));
  // The run's own: the database warning before the input, and the end after it.
  ASSERT_EQ(results.runMessages.size(), 2u);
  EXPECT_EQ(results.runMessages[0].kind, PhreeqcMessage::Kind::kWarning);
  EXPECT_EQ(results.runMessages[1].text, "Calculations terminating due to input errors.");
  EXPECT_TRUE(results.anyError());
  // The solution's three errors and the one that ended the run make 4. The run's warning is not
  // counted.
  EXPECT_EQ(results.errorsOf(solution).size(), 4u);
}

TEST_F(PhreeqcOutputTest, WarningsAfterTheInputBelongToTheRun) {
  // phreeqc.dat has no arsenic, uranium, nickel, chromium or mercury: PHREEQC warns once per
  // solution and element after reading all the input, and calculates every solution.
  const PhreeqcResults results = readRun("list-phreeqc-dat", "rows_2-24");
  // Fewer than 23 solutions times 5 elements = 115, because not every solution draws a warning for
  // each element.
  EXPECT_EQ(results.runMessages.size(), 71u);
  EXPECT_EQ(results.runMessages.front().text, "Could not find element in database, As.");
  EXPECT_FALSE(results.anyError());
  for (const SolutionResult& solution : results.solutions) {
    EXPECT_TRUE(solution.calculated) << solution.number;
    // The warnings must not be put down to the last solution read, or to any other: they stand in
    // runMessages alone.
    EXPECT_TRUE(solution.messages.empty()) << solution.number;
  }
  // The minteq.v4.dat run warns of nothing but the database argument.
  EXPECT_EQ(readRun("list", "rows_2-24").runMessages.size(), 1u);
}

TEST(PhreeqcOutputFixtureTest, SaturationIndexLineWithoutNumbersIsUnreadable) {
  const std::string input = "Database minteq.v4.dat\r\nSolution 1\r\n";
  // The Calcite line is well formed, so the reader is known to be inside the table when it meets
  // "high" in place of a number on the fifth line.
  const std::string output =
      "Initial solution 1.\t\n"
      "------------------------------Saturation indices-------------------------------\n"
      "  Phase               SI** log IAP   log K(284 K,   1 atm)\n"
      "  Calcite           0.18     -8.24   -8.41  CaCO3\n"
      "  Aragonite         high     -8.24   -8.20  CaCO3\n";
  const Failure failure = testing::failureOf([&] { readPhreeqcOutput(input, output, "x.out"); });
  EXPECT_EQ(failure.code(), FailureCode::kPhreeqcOutputUnreadable);
  EXPECT_NE(failure.description().find("x.out cannot be read at line 5"), std::string::npos);
}

// A list's solutions are described by the sample (Solution 2 L-1 Izvir Ljubljanice): the
// description may follow the number in the input and after the tab of a solution's part.
TEST(PhreeqcOutputFixtureTest, DescribedSolutionsAreReadByTheirNumbers) {
  const std::string input =
      "Database minteq.v4.dat\r\nSolution 2 L-1 Izvir Ljubljanice\r\n# ID: L-1 \r\n"
      "# Vrsta v Excelovi tabeli: 2\r\n";
  // The closing line about gases follows the last phase directly. It must end the table rather
  // than be read as a phase or refused as unreadable, hence the count of one phase below.
  const std::string output =
      "Initial solution 2.\tL-1 Izvir Ljubljanice\n"
      "------------------------------Saturation indices-------------------------------\n"
      "  Phase               SI** log IAP   log K(284 K,   1 atm)\n"
      "  Calcite           0.18     -8.24   -8.41  CaCO3\n"
      "**For a gas, SI = log10(fugacity). Fugacity = pressure * phi / 1 atm.\n";
  const PhreeqcResults results = readPhreeqcOutput(input, output, "x.out");
  ASSERT_EQ(results.solutions.size(), 1u);
  EXPECT_EQ(results.solutions[0].number, 2);
  EXPECT_EQ(results.solutions[0].row, 2);
  // The ID line of the input ends in a blank before its CR LF; the identifier is expected without
  // it.
  EXPECT_EQ(results.solutions[0].identifier, "L-1");
  EXPECT_TRUE(results.solutions[0].calculated);
  ASSERT_EQ(results.solutions[0].phases.size(), 1u);
  EXPECT_EQ(results.solutions[0].phases[0].si.text, "0.18");
}

// The table's lines split into fields.
std::vector<std::vector<std::string>> tableOf(const std::string& text) {
  std::vector<std::vector<std::string>> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find("\r\n", at);
    EXPECT_NE(end, std::string::npos) << "every line ends in CR LF";
    // EXPECT_NE does not stop the function, and a fatal assertion cannot be used in one that
    // returns a value. Without this break, npos + 2 would wrap round to 1 and the loop would start
    // over near the beginning without end.
    if (end == std::string::npos) break;
    std::vector<std::string>& fields = lines.emplace_back();
    std::size_t start = at;
    while (true) {
      const std::size_t tab = text.find('\t', start);
      // The search for a tab runs on past the line's end, so a tab beyond `end` belongs to a later
      // line and the rest of this line is its last field. In "2\tL-1\r\n3\tL-2\r\n" the first line
      // ends at 5; the tab at 1 gives "2", the next is at 8, so "L-1" closes the line.
      if (tab == std::string::npos || tab > end) {
        fields.push_back(text.substr(start, end - start));
        break;
      }
      // Two tabs in a row give an empty field, which keeps the later fields in their columns when
      // a solution lacks a phase.
      fields.push_back(text.substr(start, tab - start));
      start = tab + 1;
    }
    at = end + 2;
  }
  return lines;
}

std::size_t columnOf(const std::vector<std::string>& header, const std::string& name) {
  for (std::size_t i = 0; i < header.size(); ++i) {
    if (header[i] == name) return i;
  }
  // Marks the test as failed but lets it go on; the 0 returned is only an index that can still be
  // used, not the column sought.
  ADD_FAILURE() << "no column " << name;
  return 0;
}

TEST_F(PhreeqcOutputTest, TableHasALinePerSolutionAndAColumnPerPhase) {
  const auto table = tableOf(siTableText(readRun("list", "rows_2-24")));
  // The header and 23 solutions.
  ASSERT_EQ(table.size(), 24u);
  const std::vector<std::string>& header = table[0];
  // Six fields, then the 242 phases: the first solution's 189 in its order, then those only
  // later solutions have (nickel's from row 4 on, chromium's and mercury's from row 6).
  ASSERT_EQ(header.size(), 6u + 242u);
  EXPECT_EQ(std::vector<std::string>(header.begin(), header.begin() + 7),
            (std::vector<std::string>{"Row", "ID", "Name", "pH", "Ionic strength (mol/kgw)",
                                      "Percent error", "(UO2)3(PO4)2"}));
  // Columns count from 0, so the first solution's phases take 6 to 194 and those added by later
  // solutions start at 195. Bunsenite before HgCl2 shows that the added ones keep the order in
  // which they first appear.
  EXPECT_LT(columnOf(header, "Zn(OH)2(gamma)"), 6u + 189u);
  EXPECT_GE(columnOf(header, "Bunsenite"), 6u + 189u);
  EXPECT_LT(columnOf(header, "Bunsenite"), columnOf(header, "HgCl2"));
  // A phase that a solution lacks must leave an empty field, not a shorter line; the column
  // numbers found in the header hold for each line only because of this.
  for (const auto& line : table) EXPECT_EQ(line.size(), header.size());

  const std::size_t calcite = columnOf(header, "Calcite");
  const std::size_t cuBr = columnOf(header, "CuBr");
  const std::size_t bunsenite = columnOf(header, "Bunsenite");
  const struct {
    std::size_t line;
    std::vector<std::string> first;
    std::string calcite, cuBr, bunsenite;
  } kLines[] = {
      {1, {"2", "L-1", "Izvir Ljubljanice", "7.620", "6.262e-03", "0.01"}, "0.18", "-8.70", ""},
      {2, {"3", "L-2", "Malni", "7.710", "6.084e-03", "0.02"}, "0.24", "", ""},
      {23,
       {"24", "P-5", "Ljubljanica, Vrhnika", "8.040", "6.188e-03", "0.06"},
       "0.59",
       "-8.89",
       "-5.44"},
  };
  for (const auto& expected : kLines) {
    SCOPED_TRACE("line " + std::to_string(expected.line));
    const auto& line = table[expected.line];
    EXPECT_EQ(std::vector<std::string>(line.begin(), line.begin() + 6), expected.first);
    EXPECT_EQ(line[calcite], expected.calcite);
    EXPECT_EQ(line[cuBr], expected.cuBr);
    EXPECT_EQ(line[bunsenite], expected.bunsenite);
  }
}

TEST_F(PhreeqcOutputTest, TableListsARefusedSolutionWithItsErrors) {
  const auto table = tableOf(siTableText(readRun("keep", "ID_L-1-row_2")));
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(table[0].size(), 6u);  // no phase at all
  // A refused solution's line has four fields, not six: one text takes the place of the figures
  // and is not padded. It joins the solution's own errors and then the run's with blanks, and
  // leaves out the run's warning.
  EXPECT_EQ(table[1],
            (std::vector<std::string>{
                "2", "L-1", "Izvir Ljubljanice",
                "PHREEQC: Concentration data error for n(-3) in solution input. Concentration "
                "data error for n(3) in solution input. Concentration data error for p in "
                "solution input. Calculations terminating due to input errors."}));
}

TEST_F(PhreeqcOutputTest, GroundwaterPhasesUnderEachDatabasesNames) {
  // The order is compared too, and only names found in the run's own table can be expected. The
  // first database gives 19 and the second 17: it has one Dolomite and one SiO2(a) where the first
  // has two of each, and Fe(OH)3(a) stands in the place of Ferrihydrite.
  EXPECT_EQ(groundwaterPhases(siTablePhases(readRun("list", "rows_2-24"))),
            (std::vector<std::string>{"Calcite", "Aragonite", "Dolomite(ordered)",
                                      "Dolomite(disordered)", "Gypsum", "Anhydrite", "Siderite",
                                      "Rhodochrosite", "Fluorite", "Barite", "Celestite", "Halite",
                                      "Quartz", "Chalcedony", "SiO2(am-gel)", "SiO2(am-ppt)",
                                      "Goethite", "Ferrihydrite", "Hydroxylapatite"}));
  EXPECT_EQ(groundwaterPhases(siTablePhases(readRun("list-phreeqc-dat", "rows_2-24"))),
            (std::vector<std::string>{"Calcite", "Aragonite", "Dolomite", "Gypsum", "Anhydrite",
                                      "Siderite", "Rhodochrosite", "Fluorite", "Barite",
                                      "Celestite", "Halite", "Quartz", "Chalcedony", "SiO2(a)",
                                      "Goethite", "Fe(OH)3(a)", "Hydroxyapatite"}));
}

// The bounds -0.5 and 0.5 are exact in binary, so these two cases test the inclusive comparison
// itself and not a rounding.
TEST(SaturationTest, NearEquilibriumWithinHalfAUnitBothBoundsIncluded) {
  const struct {
    double si;
    Saturation saturation;
  } kCases[] = {{-0.51, Saturation::kUnder}, {-0.5, Saturation::kNear},
                {0, Saturation::kNear},      {0.5, Saturation::kNear},
                {0.51, Saturation::kOver},   {-17.41, Saturation::kUnder},
                {12.29, Saturation::kOver}};
  for (const auto& c : kCases) EXPECT_EQ(saturationOf(c.si), c.saturation) << c.si;
}

}  // namespace
}  // namespace quenbrax
