// Whole runs that go on to PHREEQC, on the example workbook, with a scripted host and a stand-in
// for PHREEQC the tests build (PHREEQC itself is never run here): the stand-in copies the output
// a real run of PHREEQC gave for the very file the run writes.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "failure.h"
#include "phreeqc/process_runner.h"
#include "run/conversion_run.h"
#include "scripted_host.h"
#include "xlsx_fixture.h"

namespace quenbrax {
namespace {

using testing::readFile;
using testing::ScriptedHost;
using testing::TempDir;
using testing::writeFile;

const std::filesystem::path kRuns = QUENBRAX_PHREEQC_RUNS_DIR;
const std::filesystem::path kExamples = QUENBRAX_EXAMPLES_DIR;

std::vector<std::string> fieldsOf(const std::string& line) {
  std::vector<std::string> fields;
  std::string field;
  std::istringstream in(line);
  while (std::getline(in, field, '\t')) fields.push_back(field);
  if (!line.empty() && line.back() == '\t') fields.emplace_back();
  return fields;
}

// What PHREEQC reads of an input file: its lines without comments and empty lines, each
// "Solution" line cut to its number (the description after it only names the solution).
std::vector<std::string> readByPhreeqc(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    line = line.substr(0, line.find('#'));
    if (line.find_first_not_of(' ') == std::string::npos) continue;
    if (line.rfind("Solution ", 0) == 0) line = line.substr(0, line.find(' ', 9));
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> crlfLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find("\r\n", at);
    if (end == std::string::npos) break;
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// Every "phase SI" pair of each solution's "Saturation indices" table, found in the output text
// line by line: by solution number, phase to SI.
std::map<int, std::map<std::string, std::string>> indicesIn(const std::string& output) {
  std::map<int, std::map<std::string, std::string>> indices;
  std::istringstream in(output);
  std::string line;
  int solution = 0;
  bool inTable = false;
  while (std::getline(in, line)) {
    if (line.rfind("Initial solution ", 0) == 0) solution = std::stoi(line.substr(17));
    if (line.find("-Saturation indices-") != std::string::npos) {
      inTable = true;
      continue;
    }
    if (line.rfind("**", 0) == 0) inTable = false;
    std::istringstream words(line);
    std::string phase, si;
    if (inTable && (words >> phase >> si) && phase != "Phase") indices[solution][phase] = si;
  }
  return indices;
}

class ConversionRunPhreeqcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::copy_file(kExamples / "vzorci.xlsx", dir_ / "vzorci.xlsx");
    std::filesystem::create_directories(dir_ / "phreeqc" / "database");
    writeFile(dir_ / "phreeqc" / "database" / "minteq.v4.dat", "");
    settings_.program = QUENBRAX_PHREEQC_STAND_IN;
    settings_.databaseFolder = dir_ / "phreeqc" / "database";
    settings_.timeLimit = std::chrono::seconds(20);
  }

  // The stand-in's script for the file named `name` the run will write.
  void script(const std::string& name, const std::string& text) {
    writeFile(dir_ / (name + ".phrq.script"), text);
  }
  std::string copyOf(const std::string& run, const std::string& name) {
    return "copy " + (kRuns / run / (name + ".out")).string() + "\n";
  }

  void run(ScriptedHost& host) {
    run_.setPhreeqc(settings_);
    run_.run(host);
  }

  TempDir dir_;
  PhreeqcSettings settings_;
  ConversionRun run_;
};

TEST_F(ConversionRunPhreeqcTest, ListGivesATableWhoseIndicesArePhreeqcsForEverySolutionAndPhase) {
  if (!std::filesystem::is_directory(kRuns)) GTEST_SKIP() << "no recorded runs in " << kRuns;
  script("vzorci_rows_2-24", copyOf("list", "rows_2-24"));
  ScriptedHost host(dir_ / "vzorci.xlsx", "2-24");
  host.belowLimit = BelowLimit::kHalf;
  host.runPhreeqc = true;
  run(host);
  ASSERT_FALSE(host.failure) << host.failure->description();
  // The file written holds for PHREEQC what the one it was run on when its output was recorded
  // held: that one was written before a list held the credit lines once and described each
  // solution, which are comments and names only.
  EXPECT_EQ(readByPhreeqc(readFile(dir_ / "vzorci_rows_2-24.phrq")),
            readByPhreeqc(readFile(kRuns / "list" / "rows_2-24.phrq")));
  EXPECT_GT(readByPhreeqc(readFile(dir_ / "vzorci_rows_2-24.phrq")).size(), 23u * 20);
  ASSERT_EQ(run_.phreeqcRuns().size(), 1u);
  EXPECT_EQ(host.count("showPhreeqcResults"), 1);
  EXPECT_EQ(host.calls.back(), "endProgram");
  // The closing message comes after PHREEQC's results and names its output and table after the
  // file they belong to.
  const auto results = std::find(host.calls.begin(), host.calls.end(), "showPhreeqcResults");
  EXPECT_NE(std::find(results, host.calls.end(), "reportDone"), host.calls.end());
  EXPECT_EQ(host.filesReported, (std::vector<std::filesystem::path>{
                                    dir_ / "vzorci_rows_2-24.phrq", dir_ / "vzorci_rows_2-24.out",
                                    dir_ / "vzorci_rows_2-24.si.tsv"}));
  EXPECT_EQ(host.shownPhreeqcRuns[0].results.solutions.size(), 23u);
  EXPECT_EQ(host.shownIonBalances.size(), 23u);  // every row has its major ions

  const PhreeqcRun& done = run_.phreeqcRuns()[0];
  EXPECT_EQ(done.output, dir_ / "vzorci_rows_2-24.out");
  const std::vector<std::string> lines = crlfLines(readFile(done.table));
  ASSERT_EQ(lines.size(), 24u);
  const std::vector<std::string> header = fieldsOf(lines[0]);
  const auto expected = indicesIn(readFile(done.output));
  ASSERT_EQ(expected.size(), 23u);
  std::size_t compared = 0;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::vector<std::string> fields = fieldsOf(lines[i]);
    ASSERT_EQ(fields.size(), header.size());
    const int row = std::stoi(fields[0]);
    const std::map<std::string, std::string>& phases = expected.at(row);  // solution N is row N
    for (std::size_t column = 6; column < header.size(); ++column) {
      const auto found = phases.find(header[column]);
      EXPECT_EQ(fields[column], found == phases.end() ? "" : found->second)
          << "row " << row << " " << header[column];
      if (found != phases.end()) ++compared;
    }
  }
  std::size_t inOutput = 0;
  for (const auto& [solution, phases] : expected) inOutput += phases.size();
  EXPECT_EQ(compared, inOutput);
}

TEST_F(ConversionRunPhreeqcTest, RefusedInputIsShownThenReported) {
  if (!std::filesystem::is_directory(kRuns)) GTEST_SKIP() << "no recorded runs in " << kRuns;
  script("ID_L-1-row_2", copyOf("keep", "ID_L-1-row_2") + "exit 3\n");
  ScriptedHost host(dir_ / "vzorci.xlsx", "2");
  host.runPhreeqc = true;
  run(host);
  EXPECT_EQ(readFile(dir_ / "ID_L-1-row_2.phrq"), readFile(kRuns / "keep" / "ID_L-1-row_2.phrq"));
  ASSERT_TRUE(host.failure);
  EXPECT_EQ(host.failure->code(), FailureCode::kPhreeqcFailed);
  const auto results = std::find(host.calls.begin(), host.calls.end(), "showPhreeqcResults");
  const auto report = std::find(host.calls.begin(), host.calls.end(), "reportFailure");
  EXPECT_LT(results, report);
  EXPECT_EQ(host.count("reportDone"), 0) << "a refused input is a failure, not a closing message";
  EXPECT_EQ(host.count("noteFindings"), 1) << "what PHREEQC will do with the values, before it";
  EXPECT_TRUE(std::filesystem::exists(dir_ / "ID_L-1-row_2.si.tsv"));
  EXPECT_EQ(run_.filesLeft(), std::vector<std::filesystem::path>{dir_ / "ID_L-1-row_2.phrq"});
}

TEST_F(ConversionRunPhreeqcTest, MissingDatabaseFailsAfterTheFileIsWritten) {
  std::filesystem::remove(settings_.databaseFolder / "minteq.v4.dat");
  ScriptedHost host(dir_ / "vzorci.xlsx", "12");
  host.runPhreeqc = true;
  run(host);
  ASSERT_TRUE(host.failure);
  EXPECT_EQ(host.failure->code(), FailureCode::kPhreeqcDatabaseMissing);
  EXPECT_TRUE(std::filesystem::exists(dir_ / "ID_V-7-row_12.phrq"));
  EXPECT_EQ(host.count("showPhreeqcResults"), 0);
}

TEST_F(ConversionRunPhreeqcTest, StopWhilePhreeqcRunsIsReportedAsAStop) {
  script("ID_V-7-row_12", "sleep 30\n");
  ScriptedHost host(dir_ / "vzorci.xlsx", "12");
  host.runPhreeqc = true;
  host.stopPhreeqcAfterAsks = 2;
  run(host);
  EXPECT_FALSE(host.failure);
  EXPECT_EQ(host.phreeqcInputs.size(), 2u);
  EXPECT_EQ(host.phreeqcInputs[0], dir_ / "ID_V-7-row_12.phrq");
  EXPECT_EQ(host.stoppedReport.rfind("PHREEQC ustavljen / PHREEQC stopped: ", 0), 0u);
  EXPECT_TRUE(run_.phreeqcRuns().empty());
}

TEST_F(ConversionRunPhreeqcTest, PhreeqcRunsOnlyWhenTheAnswerAsks) {
  script("ID_V-7-row_12", "seen\n" + copyOf("single", "ID_V-7-row_12"));
  ScriptedHost host(dir_ / "vzorci.xlsx", "12");
  run(host);
  EXPECT_FALSE(host.failure);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "ID_V-7-row_12.phrq.seen"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "ID_V-7-row_12.out"));
  EXPECT_EQ(host.count("showPhreeqcProgress") + host.count("showPhreeqcResults"), 0);
}

TEST_F(ConversionRunPhreeqcTest, FilePerRowRunsPhreeqcOnEachFile) {
  if (!std::filesystem::is_directory(kRuns)) GTEST_SKIP() << "no recorded runs in " << kRuns;
  script("ID_V-7-row_12", copyOf("single", "ID_V-7-row_12"));
  script("ID_L-1-row_2", copyOf("keep", "ID_L-1-row_2") + "exit 3\n");
  ConversionRun each(platformFileSystem(), ListOutput::kFilePerRow);
  each.setPhreeqc(settings_);
  ScriptedHost host(dir_ / "vzorci.xlsx", "2, 12");
  host.runPhreeqc = true;
  each.run(host);
  // Row 2's file was refused, and that is the failure; row 12's ran all the same.
  ASSERT_EQ(each.phreeqcRuns().size(), 2u);
  EXPECT_EQ(each.phreeqcRuns()[0].exitCode, 3);
  EXPECT_EQ(each.phreeqcRuns()[1].exitCode, 0);
  EXPECT_EQ(host.count("showPhreeqcResults"), 2);
  ASSERT_TRUE(host.failure);
  EXPECT_EQ(host.failure->code(), FailureCode::kPhreeqcFailed);
}

}  // namespace
}  // namespace quenbrax
