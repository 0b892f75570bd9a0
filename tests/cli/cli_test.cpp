#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "child_process.h"
#include "workbook/xlsx/raw_inflater.h"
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
  return testing::runChild(QUENBRAX_CONVERT_PATH, arguments, workingDir, scratch);
}

void writeExample(const std::filesystem::path& path) {
  XlsxFixture fixture(path);
  fixture.sheet("analize").text(12, 3, "V-7").number(12, 13, 7.45).number(12, 53, 0.12);
  fixture.save();
}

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
  const std::filesystem::path left =
      std::filesystem::canonical(work_.path()) / "ID_V-7-row_12.phrq";
  EXPECT_EQ(std::filesystem::canonical(outcome.out.substr(0, outcome.out.size() - 1)), left);
  EXPECT_EQ(outcome.out.back(), '\n');
  EXPECT_EQ(filesIn(work_.path()), (std::set<std::string>{"vzorci.xlsx", "ID_V-7-row_12.phrq"}));
  EXPECT_NE(readFile(left).find("\r\npH 7.45 \r\n\r\nN(-3) 0.12 as NH4\r\n"), std::string::npos);
}

TEST_F(QuenbraxConvert, WorkbookAfterDoubleDashMayBeginWithADash) {
  writeExample(work_ / "-x.xlsx");
  const Outcome outcome = run({"--", "-x.xlsx", "12"});
  EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
  EXPECT_EQ(filesIn(work_.path()), (std::set<std::string>{"-x.xlsx", "ID_V-7-row_12.phrq"}));
}

// After WORKBOOK no argument is an option: whatever its first character, it is the row answer,
// read as the prompt reads it. The first "--" still ends the options, after WORKBOOK too.
TEST_F(QuenbraxConvert, AfterTheWorkbookEveryArgumentIsTheRowAnswer) {
  writeExample(work_ / "vzorci.xlsx");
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
    std::filesystem::remove(work_ / "vzorci.phrq");
    const Outcome outcome = run(c.arguments);
    EXPECT_EQ(outcome.exitCode, 1) << shown << ": " << outcome.err;
    EXPECT_EQ(outcome.out, "") << shown;
    EXPECT_EQ(outcome.err.rfind("Quenbrax: error 16: " + c.rowRead, 0), 0u)
        << shown << ": " << outcome.err;
  }
  // A "--" after the workbook is still the end of the options, not a row answer.
  const Outcome outcome = run({"vzorci.xlsx", "--", "12"});
  EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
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
       "Quenbrax: error 16: ",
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
  EXPECT_EQ(run({"--version"}).out,
            "quenbrax-convert " QUENBRAX_VERSION "\ninflater: " +
                xlsx::RawInflater::libraryName(xlsx::RawInflater::defaultLibrary()) + "\n");
}

TEST_F(QuenbraxConvert, WrongArgumentsPrintUsageAndExit2) {
  writeExample(work_ / "vzorci.xlsx");
  const std::vector<std::string> kCases[] = {
      {}, {"vzorci.xlsx", "12", "13"}, {"--bogus", "vzorci.xlsx"}, {"-x.xlsx", "12"}, {"--"},
  };
  for (const auto& arguments : kCases) {
    const Outcome outcome = run(arguments);
    EXPECT_EQ(outcome.exitCode, 2) << ::testing::PrintToString(arguments);
    EXPECT_EQ(outcome.out, "");
    EXPECT_NE(outcome.err.find("Usage: quenbrax-convert"), std::string::npos) << outcome.err;
  }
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
  const std::string previous = saved != nullptr ? saved : "";
  setenv("LC_ALL", "C", 1);
  const Outcome outcome = runConvert({"vzorci.xlsx", "12"}, dir.path(), dir.path());
  if (saved != nullptr) {
    setenv("LC_ALL", previous.c_str(), 1);
  } else {
    unsetenv("LC_ALL");
  }

  ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
  EXPECT_EQ(outcome.out, (dir / "ID_V-7-row_12.phrq").string() + "\n");
  EXPECT_EQ(readFile(dir / "ID_V-7-row_12.phrq"), readFile(examples / "ID_V-7-row_12.phrq"));
}

}  // namespace
}  // namespace quenbrax
