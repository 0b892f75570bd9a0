#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "child_process.h"
#include "scoped_locale.h"
#include "workbook/package/raw_inflater.h"
#include "xlsx_fixture.h"

namespace quenbrax {
namespace {

using testing::filesIn;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;
using testing::XlsxFixture;

using Outcome = testing::ChildOutcome;

// Runs quenbrax-convert with `arguments` in the folder `workingDir`; its standard output and
// error go to files in `scratch`.
Outcome runConvert(const std::vector<std::string>& arguments,
                   const std::filesystem::path& workingDir, const std::filesystem::path& scratch) {
  // The macro fixes the program's path at compile time, while names in `arguments` are resolved
  // against `workingDir`, which is why the tests can pass a bare "vzorci.xlsx".
  return testing::runChild(QUENBRAX_CONVERT_PATH, arguments, workingDir, scratch);
}

void writeExample(const std::filesystem::path& path) {
  XlsxFixture fixture(path);
  // A sound analysis, which gives no finding, with pH 7.45 and 0.12 of N(-3).
  fixture.sheet("analize")
      .text(12, 3, "V-7")
      .soundAnalysis(12)
      .number(12, 13, 7.45)
      .number(12, 53, 0.12);
  fixture.save();
}

// GoogleTest builds a new fixture object for each test, so each one starts with its own two
// folders and no file of another test can turn up in a filesIn comparison.
class QuenbraxConvert : public ::testing::Test {
 protected:
  TempDir work_;     // the workbooks and the outputs
  TempDir scratch_;  // the captured output streams
  Outcome run(const std::vector<std::string>& arguments) {
    return runConvert(arguments, work_.path(), scratch_.path());
  }
};

TEST_F(QuenbraxConvert, SuccessPrintsTheFileLeft) {
  writeExample(work_ / "vzorci.xlsx");
  // A relative workbook path: the output still goes next to it, and the printed path is full.
  const Outcome outcome = run({"vzorci.xlsx", "12"});
  EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
  EXPECT_EQ(outcome.err, "");
  // The temporary folder may be reached through a symbolic link, so the expected and the printed
  // path are both made canonical before they are compared.
  const std::filesystem::path left =
      std::filesystem::canonical(work_.path()) / "ID_V-7-row_12.phrq";
  // Cuts the newline that ends the printed path. std::filesystem::canonical throws for a path that
  // does not exist, so this also proves that the printed file is there.
  EXPECT_EQ(std::filesystem::canonical(outcome.out.substr(0, outcome.out.size() - 1)), left);
  EXPECT_EQ(outcome.out.back(), '\n');
  // The set is exact, so it also shows that vzorci.phrq, the name a failed run leaves, is not
  // there after a success.
  EXPECT_EQ(filesIn(work_.path()), (std::set<std::string>{"vzorci.xlsx", "ID_V-7-row_12.phrq"}));
  // One fragment spans both lines and the blank line between them, so it pins their order, the CR
  // LF line ends and the blank after 7.45 as well as the two values.
  EXPECT_NE(readFile(left).find("\r\npH 7.45 \r\n\r\nN(-3) 0.12 as NH4\r\n"), std::string::npos);
}

TEST_F(QuenbraxConvert, WorkbookAfterDoubleDashMayBeginWithADash) {
  writeExample(work_ / "-x.xlsx");
  // Without the "--" the same name is taken for an option and the run ends with status 2, as
  // WrongArgumentsPrintUsageAndExit2 checks.
  const Outcome outcome = run({"--", "-x.xlsx", "12"});
  EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
  EXPECT_EQ(filesIn(work_.path()), (std::set<std::string>{"-x.xlsx", "ID_V-7-row_12.phrq"}));
}

// After WORKBOOK no argument is an option: whatever its first character, it is the row answer,
// read as the prompt reads it. The first "--" still ends the options, after WORKBOOK too.
TEST_F(QuenbraxConvert, AfterTheWorkbookEveryArgumentIsTheRowAnswer) {
  writeExample(work_ / "vzorci.xlsx");
  // The answer is what remains after WORKBOOK once the "--" that ends the options is dropped: in
  // {"vzorci.xlsx", "--", "--"} the first is dropped and the second is the answer. A blank after
  // the minus sign does not matter, so "- 3" is row -3 like "-3".
  const struct {
    std::vector<std::string> arguments;
    std::string rowRead;  // as the failure names it
  } kCases[] = {
      {{"vzorci.xlsx", "-3"}, "Row -3,"},
      {{"vzorci.xlsx", "- 3"}, "Row -3,"},
      {{"vzorci.xlsx", "-x"}, "The answer \"-x\" holds no row number."},
      {{"vzorci.xlsx", "--help"}, "The answer \"--help\" holds no row number."},
      {{"vzorci.xlsx", "--version"}, "The answer \"--version\" holds no row number."},
      {{"vzorci.xlsx", "--", "- 3"}, "Row -3,"},
      {{"vzorci.xlsx", "--", "--"}, "The answer \"--\" holds no row number."},
      {{"--", "vzorci.xlsx", "-x"}, "The answer \"-x\" holds no row number."},
  };
  for (const auto& c : kCases) {
    const std::string shown = ::testing::PrintToString(c.arguments);
    // Gives each case a folder without an earlier run's vzorci.phrq. Removing a file that is not
    // there is no error, so the first pass needs no special case.
    std::filesystem::remove(work_ / "vzorci.phrq");
    const Outcome outcome = run(c.arguments);
    EXPECT_EQ(outcome.exitCode, 1) << shown << ": " << outcome.err;
    EXPECT_EQ(outcome.out, "") << shown;
    // Searching backwards from position 0 can match only at the start, so 0 means that the text
    // begins with this prefix. The same idiom is used for the other prefix checks.
    EXPECT_EQ(outcome.err.rfind("Quenbrax: error 16: " + c.rowRead, 0), 0u)
        << shown << ": " << outcome.err;
  }
  // A "--" after the workbook is still the end of the options, not a row answer.
  const Outcome outcome = run({"vzorci.xlsx", "--", "12"});
  EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
  // Only the row's own file stands beside the workbook, so a vzorci.phrq left by the failing runs
  // above must not outlive a run that succeeds.
  EXPECT_EQ(filesIn(work_.path()), (std::set<std::string>{"vzorci.xlsx", "ID_V-7-row_12.phrq"}));
}

TEST_F(QuenbraxConvert, FailurePrintsNumberAndDescriptionAndLeavesWhatWasWritten) {
  writeExample(work_ / "vzorci.xlsx");
  const struct {
    std::vector<std::string> arguments;
    std::string errorStart;
    std::set<std::string> files;
    std::string firstOutput;  // the content of vzorci.phrq when it is left
  } kCases[] = {
      {{"missing.xlsx", "12"}, "Quenbrax: error 2: ", {"vzorci.xlsx"}, ""},
      {{"vzorci.xlsx"},
       "Quenbrax: error 16: No row was given. ",
       {"vzorci.xlsx", "vzorci.phrq"},
       "Database minteq.v4.dat\r\nSolution 1\r\nunits mg/l\r\n\r\n"},
      {{"vzorci.xlsx", "-3"},
       "Quenbrax: error 16: ",
       {"vzorci.xlsx", "vzorci.phrq"},
       "Database minteq.v4.dat\r\nSolution 1\r\nunits mg/l\r\n\r\n"},
      {{"vzorci.xlsx", "99999999999"}, "Quenbrax: error 30: ", {"vzorci.xlsx", "vzorci.phrq"}, ""},
      {{""}, "Quenbrax: error 1: ", {"vzorci.xlsx"}, ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.errorStart);
    std::filesystem::remove(work_ / "vzorci.phrq");
    const Outcome outcome = run(c.arguments);
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err.rfind(c.errorStart, 0), 0u) << outcome.err;
    EXPECT_EQ(outcome.err.back(), '\n');
    EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
    EXPECT_EQ(filesIn(work_.path()), c.files);
    if (c.files.count("vzorci.phrq") != 0) {
      EXPECT_EQ(readFile(work_ / "vzorci.phrq"), c.firstOutput);
    }
  }
}

// Analyses in rows 12 and 13; row 14 holds nothing the conversion reads.
void writeTwoAnalyses(const std::filesystem::path& path) {
  XlsxFixture fixture(path);
  fixture.sheet("analize").text(12, 3, "V-7").soundAnalysis(12).number(12, 13, 7.45);
  fixture.text(13, 3, "V-8").soundAnalysis(13).number(13, 13, 7.1).text(14, 7, "note");
  fixture.save();
}

TEST_F(QuenbraxConvert, AListGivesOneFileAndNamesTheEmptyRowsOnStandardError) {
  writeTwoAnalyses(work_ / "vzorci.xlsx");
  const Outcome outcome = run({"vzorci.xlsx", "14, 12-13"});
  EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
  const std::filesystem::path left =
      std::filesystem::canonical(work_.path()) / "vzorci_rows_12-13.phrq";
  EXPECT_EQ(outcome.out, left.string() + "\n");
  // Standard error is a file here: no progress line, only the rows left out.
  EXPECT_EQ(outcome.err, "Quenbrax: Prazne vrstice / Empty rows left out: 14\n");
  EXPECT_EQ(filesIn(work_.path()),
            (std::set<std::string>{"vzorci.xlsx", "vzorci_rows_12-13.phrq"}));
  const std::string content = readFile(left);
  EXPECT_EQ(content.rfind("Database minteq.v4.dat\r\n"
                          "# Prazne vrstice / Empty rows left out: 14\r\n"
                          "#   Generirano s programom Quenbrax / Generated by program Quenbrax\r\n",
                          0),
            0u);
  EXPECT_NE(content.find("\r\n\r\nSolution 12 V-7\r\n"), std::string::npos);
  EXPECT_NE(content.find("\r\n\r\nSolution 13 V-8\r\n"), std::string::npos);
}

TEST_F(QuenbraxConvert, EachGivesAFilePerRowAndPrintsEveryPath) {
  writeTwoAnalyses(work_ / "vzorci.xlsx");
  const Outcome outcome = run({"--each", "vzorci.xlsx", "12-14"});
  EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
  const std::filesystem::path folder = std::filesystem::canonical(work_.path());
  // The paths come one to a line in ascending row order, each name built from that row's own ID.
  // Row 14 gives no path, only the notice on standard error.
  EXPECT_EQ(outcome.out, (folder / "ID_V-7-row_12.phrq").string() + "\n" +
                             (folder / "ID_V-8-row_13.phrq").string() + "\n");
  EXPECT_EQ(outcome.err, "Quenbrax: Prazne vrstice / Empty rows left out: 14\n");
  EXPECT_EQ(filesIn(work_.path()),
            (std::set<std::string>{"vzorci.xlsx", "ID_V-7-row_12.phrq", "ID_V-8-row_13.phrq"}));
  // After WORKBOOK, --each is the row answer, not an option.
  const Outcome late = run({"vzorci.xlsx", "--each"});
  EXPECT_EQ(late.exitCode, 1);
  EXPECT_EQ(late.err.rfind("Quenbrax: error 16: ", 0), 0u) << late.err;
}

TEST_F(QuenbraxConvert, AListThatCannotBeReadFailsWith31BeforeWriting) {
  writeTwoAnalyses(work_ / "vzorci.xlsx");
  // The four lists hold a row below 1, a range that runs downwards, nothing between two commas,
  // and a range whose end is not a number. Row 12 is valid in each of them, yet the whole list is
  // refused. A single row outside the sheet, such as -3, fails with 16 instead.
  for (const std::string answer : {"12, 0", "13-12", "12,,13", "12-x"}) {
    SCOPED_TRACE(answer);
    std::filesystem::remove(work_ / "vzorci.phrq");
    const Outcome outcome = run({"vzorci.xlsx", answer});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.err.rfind("Quenbrax: error 31: The row list \"" + answer + "\" ", 0), 0u)
        << outcome.err;
    EXPECT_EQ(readFile(work_ / "vzorci.phrq"), "");
  }
}

TEST_F(QuenbraxConvert, HelpAndVersion) {
  const struct {
    std::string option;
    std::string outStart;
  } kCases[] = {
      {"--help", "Usage: quenbrax-convert"},
      {"-h", "Usage: quenbrax-convert"},
      {"--version", "quenbrax-convert " QUENBRAX_VERSION "\n"},
  };
  for (const auto& c : kCases) {
    const Outcome outcome = run({c.option});
    EXPECT_EQ(outcome.exitCode, 0) << c.option;
    EXPECT_EQ(outcome.out.rfind(c.outStart, 0), 0u) << outcome.out;
    EXPECT_EQ(outcome.err, "") << c.option;
  }
  EXPECT_NE(run({"--help"}).out.find("README"), std::string::npos);
  // The second line names the inflater this build reads large parts with.
  EXPECT_EQ(run({"--version"}).out, "quenbrax-convert " QUENBRAX_VERSION "\ninflater: " +
                                        RawInflater::libraryName(RawInflater::defaultLibrary()) +
                                        "\n");
}

TEST_F(QuenbraxConvert, WrongArgumentsPrintUsageAndExit2) {
  writeExample(work_ / "vzorci.xlsx");
  // Besides unknown options and wrong counts, the cases cover a dash name without "--", an option
  // without its value and "Half", since the choices are matched in lower case only. With --check
  // the row is required: a workbook alone is a usage error there, while a plain run accepts it and
  // fails later with status 1.
  const std::vector<std::string> kCases[] = {
      {},
      {"vzorci.xlsx", "12", "13"},
      {"--bogus", "vzorci.xlsx"},
      {"-x.xlsx", "12"},
      {"--"},
      {"--below-limit"},
      {"--below-limit", "Half", "vzorci.xlsx", "12"},
      {"--below-limit", "", "vzorci.xlsx", "12"},
      {"--check", "vzorci.xlsx"},
      {"--check", "vzorci.xlsx", "2", "3"},
  };
  for (const auto& arguments : kCases) {
    const Outcome outcome = run(arguments);
    EXPECT_EQ(outcome.exitCode, 2) << ::testing::PrintToString(arguments);
    EXPECT_EQ(outcome.out, "");
    EXPECT_NE(outcome.err.find("Usage: quenbrax-convert"), std::string::npos) << outcome.err;
  }
  // Nothing is removed between the cases, so this one look at the folder covers all of them.
  EXPECT_EQ(filesIn(work_.path()), (std::set<std::string>{"vzorci.xlsx"}));
}

}  // namespace
}  // namespace quenbrax

namespace quenbrax {
namespace {

// The README shows row 12 of the example workbook; examples/ID_V-7-row_12.phrq holds that output,
// byte for byte, as the C locale writes its date.
TEST(QuenbraxConvertExample, Row12OfTheExampleWorkbookGivesTheFileShown) {
  const std::filesystem::path examples(QUENBRAX_EXAMPLES_DIR);
  TempDir dir;
  std::filesystem::copy_file(examples / "vzorci.xlsx", dir / "vzorci.xlsx");
  const char* saved = std::getenv("LC_ALL");
  // The value is copied because setenv may invalidate the pointer that getenv returned. Afterwards
  // `saved` only tells whether the variable was set at all.
  const std::string previous = saved != nullptr ? saved : "";
  // LC_ALL overrides the other locale variables, so the date does not depend on the settings of
  // the machine. It must be set before the child starts.
  setenv("LC_ALL", "C", 1);
  // One folder serves for the work and for the captured streams here, which is possible because
  // this test never lists its files.
  const Outcome outcome = runConvert({"vzorci.xlsx", "12"}, dir.path(), dir.path());
  // The environment belongs to the whole test process, so later tests would otherwise run with the
  // changed locale.
  if (saved != nullptr) {
    setenv("LC_ALL", previous.c_str(), 1);
  } else {
    unsetenv("LC_ALL");
  }

  ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
  EXPECT_EQ(outcome.out, (dir / "ID_V-7-row_12.phrq").string() + "\n");
  EXPECT_EQ(readFile(dir / "ID_V-7-row_12.phrq"), readFile(examples / "ID_V-7-row_12.phrq"));
}

// The README's list: rows 2 to 24 of the example workbook give examples/vzorci_rows_2-24.phrq,
// byte for byte, and each of its solutions is the single row's file after the database line,
// but for the solution's number and description and the credit lines, which the list holds once.
TEST(QuenbraxConvertExample, Rows2To24OfTheExampleWorkbookGiveTheCombinedFileShown) {
  const std::filesystem::path examples(QUENBRAX_EXAMPLES_DIR);
  const auto convert = [&](const std::string& answer) {
    TempDir dir;
    std::filesystem::copy_file(examples / "vzorci.xlsx", dir / "vzorci.xlsx");
    const Outcome outcome = runConvert({"vzorci.xlsx", answer}, dir.path(), dir.path());
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    return readFile(outcome.out.substr(0, outcome.out.size() - 1));
  };
  const char* saved = std::getenv("LC_ALL");
  const std::string previous = saved != nullptr ? saved : "";
  setenv("LC_ALL", "C", 1);
  const std::string combined = convert("2-24");
  const std::string credits =
      "#   Generirano s programom Quenbrax / Generated by program Quenbrax\r\n"
      "#   Copyright (c) 2026 Quenbrax\r\n"
      "#   https://www.usgs.gov/software/phreeqc-version-3\r\n"
      "#   The development of Quenbrax received no external research funding.\r\n"
      "#   Razvoj programa Quenbrax ni prejel zunanjih raziskovalnih sredstev.\r\n";
  std::string solutions = "Database minteq.v4.dat\r\n" + credits + "\r\n";
  for (int row = 2; row <= 24; ++row) {
    std::string single = convert(std::to_string(row));
    const std::string header = "Database minteq.v4.dat\r\nSolution 1\r\n";
    ASSERT_EQ(single.rfind(header, 0), 0u) << row;
    const std::size_t credit = single.find(credits);
    ASSERT_NE(credit, std::string::npos) << row;
    single.erase(credit, credits.size());
    // The description: the identifier and the name, from the single file's comment lines.
    const auto comment = [&](const std::string& label) {
      const std::size_t at = single.find("\r\n# " + label + ": ");
      if (at == std::string::npos) return std::string();
      const std::size_t start = at + 4 + label.size() + 2;
      return single.substr(start, single.find(" \r\n", start) - start);
    };
    if (row > 2) solutions += "\r\n";
    solutions += "Solution " + std::to_string(row) + " " + comment("ID") + " " + comment("Ime") +
                 "\r\n" + single.substr(header.size());
  }
  if (saved != nullptr) {
    setenv("LC_ALL", previous.c_str(), 1);
  } else {
    unsetenv("LC_ALL");
  }
  EXPECT_EQ(combined, readFile(examples / "vzorci_rows_2-24.phrq"));
  EXPECT_EQ(combined, solutions);
}

// Starts each test with a copy of the example workbook as the only file in the work folder.
// Outputs are written next to the workbook, so the copy keeps them out of the examples folder and
// lets filesIn show whether a run wrote something.
class QuenbraxConvertOnExample : public ::testing::Test {
 protected:
  QuenbraxConvertOnExample() {
    std::filesystem::copy_file(std::filesystem::path(QUENBRAX_EXAMPLES_DIR) / "vzorci.xlsx",
                               work_ / "vzorci.xlsx");
  }
  Outcome run(const std::vector<std::string>& arguments) {
    return runConvert(arguments, work_.path(), scratch_.path());
  }
  TempDir work_;
  TempDir scratch_;
};

// The lines of a file where PHREEQC reads a "<": before the line's comment, if any.
std::vector<std::string> linesWithALessThanSign(const std::string& bytes) {
  std::vector<std::string> found;
  std::size_t start = 0;
  // Each pass takes the text up to the next CR LF and then steps over both bytes. A last piece
  // without CR LF is not examined.
  for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
    const std::string line = bytes.substr(start, end - start);
    // Without a "#", find gives npos and substr keeps the whole line. "N(-3) <0.01 as NH4" is
    // therefore reported, while "N(-3) 0.005 as NH4 # <0.01" is cut before its comment and is not.
    if (line.substr(0, line.find('#')).find('<') != std::string::npos) found.push_back(line);
  }
  return found;
}

// With --below-limit half, every one of the 23 analyses converts into a file where PHREEQC meets
// no "<"; the 16 that hold values below the limit show the original texts in comments.
TEST_F(QuenbraxConvertOnExample, WithHalfTheLimitNoAnalysisKeepsAValueBelowTheLimit) {
  int withComments = 0;
  for (int row = 2; row <= 24; ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    const Outcome outcome = run({"--below-limit", "half", "vzorci.xlsx", std::to_string(row)});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "") << "no findings are left";
    const std::string bytes = readFile(outcome.out.substr(0, outcome.out.size() - 1));
    EXPECT_EQ(linesWithALessThanSign(bytes), std::vector<std::string>{});
    // Counts files, not values: a row with three replaced values adds one.
    if (bytes.find(" # <") != std::string::npos) ++withComments;
  }
  EXPECT_EQ(withComments, 16);
  // Kept as text, the same rows are what PHREEQC stops at.
  const Outcome kept = run({"vzorci.xlsx", "2"});
  ASSERT_EQ(kept.exitCode, 0) << kept.err;
  EXPECT_EQ(
      linesWithALessThanSign(readFile(kept.out.substr(0, kept.out.size() - 1))),
      (std::vector<std::string>{"N(-3) <0.01 as NH4", "N(3) <0.005 as NO2", "P <0.02 as PO4"}));
}

// Findings go to standard error, one line each, and neither the exit status nor the file
// changes; a row without findings prints nothing there.
TEST_F(QuenbraxConvertOnExample, FindingsGoToStandardErrorAndTheRunStillSucceeds) {
  const Outcome outcome = run({"vzorci.xlsx", "2"});
  EXPECT_EQ(outcome.exitCode, 0);
  EXPECT_EQ(outcome.out,
            (std::filesystem::canonical(work_.path()) / "ID_L-1-row_2.phrq").string() + "\n");
  const std::string advice =
      "PHREEQC stops: \"Concentration data error\"; choose what a value below the detection "
      "limit becomes (the limit, half the limit, zero, or no line), or type the value as a "
      "number\n";
  // The findings follow the column order: BA, BB and BI are columns 53, 54 and 61. Each quotes the
  // text as the cell holds it.
  EXPECT_EQ(outcome.err, "Quenbrax: finding: BA2 \"<0.01\": " + advice +
                             "Quenbrax: finding: BB2 \"<0.005\": " + advice +
                             "Quenbrax: finding: BI2 \"<0.02\": " + advice);
  const Outcome clean = run({"vzorci.xlsx", "12"});
  EXPECT_EQ(clean.exitCode, 0);
  EXPECT_EQ(clean.err, "");
}

TEST_F(QuenbraxConvertOnExample, CheckPrintsTheTableAndWritesNothing) {
  const struct {
    std::vector<std::string> arguments;
    std::string out;
  } kCases[] = {
      {{"--check", "vzorci.xlsx", "12"},
       "row\tion balance %\tcell\ttext\tfinding\n12\t+0.02\t\t\t\n"},
      {{"--check", "--below-limit", "zero", "vzorci.xlsx", "2"},
       "row\tion balance %\tcell\ttext\tfinding\n2\t-0.03\t\t\t\n"},
      {{"--check", "vzorci.xlsx", "2"},
       "row\tion balance %\tcell\ttext\tfinding\n"
       "2\t-0.03\t\t\t\n"
       "2\t\tBA2\t<0.01\tPHREEQC stops: \"Concentration data error\"; choose what a value below "
       "the detection limit becomes (the limit, half the limit, zero, or no line), or type the "
       "value as a number\n"
       "2\t\tBB2\t<0.005\tPHREEQC stops: \"Concentration data error\"; choose what a value "
       "below the detection limit becomes (the limit, half the limit, zero, or no line), or type "
       "the value as a number\n"
       "2\t\tBI2\t<0.02\tPHREEQC stops: \"Concentration data error\"; choose what a value "
       "below the detection limit becomes (the limit, half the limit, zero, or no line), or type "
       "the value as a number\n"},
      // The title row: texts where numbers belong, and no figure.
      {{"--check", "vzorci.xlsx", "1"}, ""},
  };
  for (const auto& c : kCases) {
    const std::string shown = ::testing::PrintToString(c.arguments);
    const Outcome outcome = run(c.arguments);
    EXPECT_EQ(outcome.exitCode, 0) << shown << ": " << outcome.err;
    EXPECT_EQ(outcome.err, "") << shown;
    if (!c.out.empty()) {
      EXPECT_EQ(outcome.out, c.out) << shown;
    } else {
      EXPECT_EQ(outcome.out.rfind("row\tion balance %\tcell\ttext\tfinding\n"
                                  "1\tmissing: Ca, Mg, Na, Cl, SO4, Alkalinity\t\t\t\n1\t\tH1\t",
                                  0),
                0u)
          << outcome.out;
    }
  }
  EXPECT_EQ(filesIn(work_.path()), (std::set<std::string>{"vzorci.xlsx"}));

  // A row the sheet refuses stops the check with the run's failure.
  const Outcome refused = run({"--check", "vzorci.xlsx", "0"});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_EQ(refused.out, "row\tion balance %\tcell\ttext\tfinding\n");
  EXPECT_EQ(refused.err.rfind("Quenbrax: error 16: ", 0), 0u) << refused.err;
  EXPECT_EQ(filesIn(work_.path()), (std::set<std::string>{"vzorci.xlsx"}));
}

// --run-phreeqc against the stand-in for PHREEQC that the PHREEQC tests build; PHREEQC itself is
// never run here. The stand-in copies the output a real run recorded for the very file written.
class QuenbraxConvertPhreeqc : public QuenbraxConvert {
 protected:
  void SetUp() override {
    std::filesystem::copy_file(std::filesystem::path(QUENBRAX_EXAMPLES_DIR) / "vzorci.xlsx",
                               work_ / "vzorci.xlsx");
    std::filesystem::create_directories(work_ / "Baze čšž");
    writeFile(work_ / "Baze čšž" / "minteq.v4.dat", "");
  }
  Outcome runPhreeqc(const std::vector<std::string>& arguments) {
    std::vector<std::string> all{"--run-phreeqc", "--phreeqc", QUENBRAX_PHREEQC_STAND_IN,
                                 "--database-folder", (work_ / "Baze čšž").string()};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return run(all);
  }
  void script(const std::string& name, const std::string& text) {
    writeFile(work_ / (name + ".phrq.script"), text);
  }
  std::string copyOf(const std::string& run, const std::string& name) const {
    return "copy " + (kRuns / run / (name + ".out")).string() + "\n";
  }
  const std::filesystem::path kRuns = QUENBRAX_PHREEQC_RUNS_DIR;
};

TEST_F(QuenbraxConvertPhreeqc, PrintsTheInputOutputAndTable) {
  if (!std::filesystem::is_directory(kRuns)) GTEST_SKIP() << "no recorded runs in " << kRuns;
  script("vzorci_rows_2-24", copyOf("list-phreeqc-dat", "rows_2-24"));
  const Outcome outcome = runPhreeqc({"--below-limit", "half", "vzorci.xlsx", "2-24"});
  EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
  const std::string dir = std::filesystem::canonical(work_.path()).string();
  EXPECT_EQ(outcome.out, dir + "/vzorci_rows_2-24.phrq\n" + dir + "/vzorci_rows_2-24.out\n" + dir +
                             "/vzorci_rows_2-24.si.tsv\n");
  // The output of the same list run with phreeqc.dat (its Database line aside): the warnings of
  // the elements that database lacks go to standard error.
  EXPECT_NE(outcome.err.find("Quenbrax: PHREEQC: warning: Could not find element in database, "
                             "As.\n"),
            std::string::npos)
      << outcome.err;
  EXPECT_TRUE(std::filesystem::exists(work_ / "vzorci_rows_2-24.si.tsv"));
}

TEST_F(QuenbraxConvertPhreeqc, RefusedInputPrintsTheFilesAndItsErrorsAndExits1) {
  if (!std::filesystem::is_directory(kRuns)) GTEST_SKIP() << "no recorded runs in " << kRuns;
  script("ID_L-1-row_2", copyOf("keep", "ID_L-1-row_2") + "exit 3\n");
  const Outcome outcome = runPhreeqc({"vzorci.xlsx", "2"});
  EXPECT_EQ(outcome.exitCode, 1);
  EXPECT_EQ(std::count(outcome.out.begin(), outcome.out.end(), '\n'), 3);
  EXPECT_EQ(testing::reportedFailureNumber(outcome.err), 43);
  EXPECT_NE(outcome.err.find("Concentration data error for n(-3) in solution input."),
            std::string::npos);
}

TEST_F(QuenbraxConvertPhreeqc, PhreeqcThatNeverEndsIsEndedAtTheLimit) {
  script("ID_V-7-row_12", "sleep 60\n");
  const Outcome outcome = runPhreeqc({"--phreeqc-timeout", "0.3", "vzorci.xlsx", "12"});
  EXPECT_EQ(outcome.exitCode, 1);
  EXPECT_EQ(testing::reportedFailureNumber(outcome.err), 42);
}

TEST_F(QuenbraxConvertPhreeqc, PhreeqcOptionsAreChecked) {
  const struct {
    std::vector<std::string> arguments;
    std::string problem;
  } kCases[] = {
      {{"--phreeqc", "/x", "vzorci.xlsx", "12"}, "go with --run-phreeqc"},
      {{"--run-phreeqc", "--phreeqc-timeout", "0", "vzorci.xlsx", "12"}, "not \"0\""},
      {{"--run-phreeqc", "--phreeqc-timeout", "5s", "vzorci.xlsx", "12"}, "not \"5s\""},
      {{"--run-phreeqc", "--database-folder"}, "--database-folder needs a DIR"},
      {{"--check", "--run-phreeqc", "vzorci.xlsx", "12"}, "writes nothing"},
  };
  for (const auto& c : kCases) {
    const Outcome outcome = run(c.arguments);
    EXPECT_EQ(outcome.exitCode, 2) << c.problem;
    EXPECT_NE(outcome.err.find(c.problem), std::string::npos) << outcome.err;
  }
}

// examples/vzorci.xls is examples/vzorci.xlsx saved by LibreOffice Calc as "Excel 97-2003"
// (soffice --headless --convert-to 'xls:MS Excel 97' vzorci.xlsx). Every row converts to the same
// file under the same name as from the .xlsx, date lines included, and so does the list of all.
TEST(QuenbraxConvertExample, EveryRowOfTheXlsExampleConvertsAsTheXlsxDoes) {
  const std::filesystem::path examples(QUENBRAX_EXAMPLES_DIR);
  const auto convert = [&](const std::string& workbook, const std::string& answer) {
    TempDir dir;
    std::filesystem::copy_file(examples / workbook, dir / workbook);
    const Outcome outcome = runConvert({workbook, answer}, dir.path(), dir.path());
    EXPECT_EQ(outcome.exitCode, 0) << workbook << " " << answer << ": " << outcome.err;
    const std::filesystem::path left = outcome.out.substr(0, outcome.out.size() - 1);
    return std::make_pair(left.filename().string(), readFile(left));
  };
  const char* saved = std::getenv("LC_ALL");
  const std::string previous = saved != nullptr ? saved : "";
  setenv("LC_ALL", "C", 1);
  for (int row = 1; row <= 24; ++row) {
    const std::string answer = std::to_string(row);
    const auto fromXlsx = convert("vzorci.xlsx", answer);
    EXPECT_EQ(convert("vzorci.xls", answer), fromXlsx) << "row " << row;
    EXPECT_NE(fromXlsx.second.find("# Datum: "), std::string::npos) << "row " << row;
  }
  EXPECT_EQ(convert("vzorci.xls", "2-24"), convert("vzorci.xlsx", "2-24"));
  if (saved != nullptr) {
    setenv("LC_ALL", previous.c_str(), 1);
  } else {
    unsetenv("LC_ALL");
  }
}

}  // namespace
}  // namespace quenbrax

namespace quenbrax {
namespace {

// examples/vzorci.ods, saved by LibreOffice from examples/vzorci.xlsx, converts every row as the
// .xlsx does, byte for byte, date lines included: each row alone and the list of all of them,
// under the C locale and under the Slovene one (another short date form), where it is installed.
TEST(QuenbraxConvertExample, TheOdsExampleConvertsEveryRowAsTheXlsxDoes) {
  const std::filesystem::path examples(QUENBRAX_EXAMPLES_DIR);
  const auto convert = [&](const std::string& workbook, const std::string& answer) {
    TempDir dir;
    std::filesystem::copy_file(examples / workbook, dir / workbook);
    const Outcome outcome = runConvert({workbook, answer}, dir.path(), dir.path());
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    return std::make_pair(readFile(outcome.out.substr(0, outcome.out.size() - 1)), outcome.err);
  };
  const char* saved = std::getenv("LC_ALL");
  const std::string previous = saved != nullptr ? saved : "";
  for (const char* locale : {"C", "sl_SI.UTF-8"}) {
    SCOPED_TRACE(locale);
    testing::ScopedLocale available(LC_ALL, locale);
    if (!available.applied()) continue;
    setenv("LC_ALL", locale, 1);
    for (int row = 2; row <= 24; ++row) {
      SCOPED_TRACE("row " + std::to_string(row));
      EXPECT_EQ(convert("vzorci.ods", std::to_string(row)),
                convert("vzorci.xlsx", std::to_string(row)));
    }
    const auto list = convert("vzorci.ods", "2-");
    EXPECT_EQ(list, convert("vzorci.xlsx", "2-"));
    if (std::string(locale) == "C") {
      EXPECT_EQ(list.first, readFile(examples / "vzorci_rows_2-24.phrq"));
    }
  }
  if (saved != nullptr) {
    setenv("LC_ALL", previous.c_str(), 1);
  } else {
    unsetenv("LC_ALL");
  }
}

}  // namespace
}  // namespace quenbrax
