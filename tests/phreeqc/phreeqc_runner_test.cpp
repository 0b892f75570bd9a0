// Running PHREEQC, against a stand-in program the tests build (PHREEQC itself is never run
// here): it is called as PHREEQC is and does what a script beside its input says, copying a
// recorded output of a real run where the test needs one. Paths have blanks and Slovene
// letters throughout.
#include "phreeqc/phreeqc_runner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "failure_of.h"
#include "files/file_system.h"
#include "files/path_text.h"
#include "phreeqc/process_runner.h"
#include "phreeqc/windows_command_line.h"
#include "xlsx_fixture.h"

#if !defined(_WIN32)
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace quenbrax {
namespace {

using testing::readFile;
using testing::writeFile;

const std::filesystem::path kRuns = QUENBRAX_PHREEQC_RUNS_DIR;
const std::filesystem::path kStandIn = QUENBRAX_PHREEQC_STAND_IN;

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

bool haveRecordedRuns() { return std::filesystem::is_directory(kRuns); }

// A folder as a user has it: the input in "Vzorci čšž 2024", the program in "PHREEQC 3/bin" and
// its databases in "PHREEQC 3/database", where the USGS distributions keep them. Only the tests
// that read a recorded output need the recorded runs.
class PhreeqcRunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(samples());
    std::filesystem::create_directories(bin());
    std::filesystem::create_directories(databases());
    program_ = bin() / programFileName("phreeqc");
    std::filesystem::copy_file(kStandIn, program_);
    writeFile(databases() / "minteq.v4.dat", "");
    settings_.program = program_;
    settings_.timeLimit = std::chrono::seconds(20);
  }

  std::filesystem::path samples() const { return dir_.path() / u8"Vzorci čšž 2024"; }
  std::filesystem::path bin() const { return dir_.path() / "PHREEQC 3" / "bin"; }
  std::filesystem::path databases() const { return dir_.path() / "PHREEQC 3" / "database"; }

  // The recorded input of `run` copied into the samples folder (without the recorded runs, an
  // input of the same Database line and solution), with the stand-in's script.
  std::filesystem::path input(const std::string& run, const std::string& name,
                              const std::string& script) {
    const std::filesystem::path path = samples() / (name + ".phrq");
    if (haveRecordedRuns()) {
      std::filesystem::copy_file(kRuns / run / (name + ".phrq"), path);
    } else {
      writeFile(path, "Database minteq.v4.dat\r\nSolution 1\r\nunits mg/l\r\npH 7.45 \r\n");
    }
    writeFile(std::filesystem::path(path).concat(".script"), script);
    return path;
  }
  // Runs the stand-in directly with `script`, as the runner would run PHREEQC on `name`.
  ProcessOutcome runStandIn(const std::string& name, const std::string& script,
                            std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    ProcessRequest request;
    request.program = program_;
    const std::filesystem::path path = input("single", name, script);
    request.arguments = {path, samples() / (name + ".out"), databases() / "minteq.v4.dat"};
    request.workingFolder = databases();
    request.timeLimit = limit;
    return platformProcessRunner().run(request);
  }
  static std::string copyOf(const std::string& run, const std::string& name) {
    return "copy " + pathText(kRuns / run / (name + ".out")) + "\n";
  }

  std::optional<PhreeqcRun> run(const std::filesystem::path& path,
                                const std::function<bool()>& keepGoing = {}) {
    return runPhreeqc(path, settings_, platformFileSystem(), platformProcessRunner(), keepGoing);
  }

  testing::TempDir dir_;
  std::filesystem::path program_;
  PhreeqcSettings settings_;
};

// Without the recorded runs the stand-in leaves no output, and only how it was run is checked.
TEST_F(PhreeqcRunnerTest, RunsWithAbsolutePathsInTheDatabaseFolderAndAnEmptyStandardInput) {
  const bool recorded = haveRecordedRuns();
  const std::filesystem::path path =
      input("single", "ID_V-7-row_12",
            "seen\nstdin\n" + (recorded ? copyOf("single", "ID_V-7-row_12") : std::string()));
  std::optional<PhreeqcRun> result;
  std::optional<Failure> failure;
  const auto runIt = [&] {
    failure = captureFailure([&] { result = run(path); }, "out of memory");
  };
#if !defined(_WIN32)
  // The test's own standard input becomes a pipe that holds bytes and stays open: a program
  // that inherited it would read them, and then wait for more until its time limit.
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ASSERT_EQ(::write(fds[1], "1\n", 2), 2);
  const int savedInput = ::dup(0);
  ::dup2(fds[0], 0);
  settings_.timeLimit = std::chrono::seconds(5);
  runIt();
  ::dup2(savedInput, 0);
  ::close(savedInput);
  ::close(fds[0]);
  ::close(fds[1]);
#else
  runIt();
#endif
  EXPECT_EQ(linesOf(readFile(std::filesystem::path(path).concat(".seen"))),
            (std::vector<std::string>{pathText(path), pathText(samples() / "ID_V-7-row_12.out"),
                                      pathText(databases() / "minteq.v4.dat"),
                                      pathText(databases()), "stdin 0"}));
  if (!recorded) {
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->code(), FailureCode::kPhreeqcOutputUnreadable);
    GTEST_SKIP() << "no recorded runs in " << kRuns << " to read an output from";
  }
  ASSERT_FALSE(failure) << failure->description();
  ASSERT_TRUE(result);
  EXPECT_EQ(result->databaseFolder, databases());
  EXPECT_EQ(result->exitCode, 0);
  EXPECT_FALSE(result->failure());
  ASSERT_EQ(result->results.solutions.size(), 1u);
  EXPECT_EQ(result->results.solutions[0].row, 12);
  // The warning about the database argument the input's Database line overrides is dropped.
  EXPECT_TRUE(result->results.runMessages.empty());
  EXPECT_EQ(result->table, samples() / "ID_V-7-row_12.si.tsv");
  const std::string table = readFile(result->table);
  EXPECT_EQ(table.find("\r\n12\tV-7\tVodnjak Iška loka\t7.450\t8.575e-03\t0.07\t-17.41\t"),
            table.find("\r\n"));
}

TEST_F(PhreeqcRunnerTest, RefusedInputLeavesItsOutputTableAndAFailure) {
  if (!haveRecordedRuns()) GTEST_SKIP() << "no recorded runs in " << kRuns;
  const std::filesystem::path path =
      input("keep", "ID_L-1-row_2", copyOf("keep", "ID_L-1-row_2") + "exit 3\n");
  const std::optional<PhreeqcRun> result = run(path);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->exitCode, 3);
  const std::optional<Failure> failure = result->failure();
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->code(), FailureCode::kPhreeqcFailed);
  EXPECT_NE(failure->description().find(
                "(exit status 3): Solution 1 (row 2): Concentration data error for n(-3) in "
                "solution input."),
            std::string::npos)
      << failure->description();
  EXPECT_NE(readFile(result->table).find("2\tL-1\tIzvir Ljubljanice\tPHREEQC: Concentration"),
            std::string::npos);
}

TEST_F(PhreeqcRunnerTest, FailingExitWithoutOutputIsAFailure) {
  const std::filesystem::path path = input("single", "ID_V-7-row_12", "exit 5\n");
  const Failure failure = testing::failureOf([&] { run(path); });
  EXPECT_EQ(failure.code(), FailureCode::kPhreeqcFailed);
  EXPECT_NE(failure.description().find("exit status 5"), std::string::npos);
}

TEST_F(PhreeqcRunnerTest, AnEarlierRunsOutputIsNeverReadAsThisRuns) {
  // The stand-in starts and ends well, and writes no output.
  const std::filesystem::path path = input("single", "ID_V-7-row_12", "seen\nexit 0\n");
  const std::filesystem::path seen = std::filesystem::path(path).concat(".seen");
  const std::filesystem::path earlier = samples() / "ID_V-7-row_12.out";
  const std::string earlierText = "An earlier run's output.\n";

  // As an earlier run leaves it: removed before PHREEQC starts.
  writeFile(earlier, earlierText);
  Failure failure = testing::failureOf([&] { run(path); });
  EXPECT_EQ(failure.code(), FailureCode::kPhreeqcOutputUnreadable);
  EXPECT_NE(failure.description().find("ended without leaving its output"), std::string::npos)
      << failure.description();
  EXPECT_TRUE(std::filesystem::exists(seen));
  EXPECT_FALSE(std::filesystem::exists(earlier));

  // A read-only one: POSIX removes it all the same from a folder that can be written; Windows
  // refuses to, and the run stops before PHREEQC starts, the file left as it is.
  std::filesystem::remove(seen);
  writeFile(earlier, earlierText);
  std::filesystem::permissions(earlier, std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  failure = testing::failureOf([&] { run(path); });
  EXPECT_EQ(failure.code(), FailureCode::kPhreeqcOutputUnreadable);
#if defined(_WIN32)
  EXPECT_NE(failure.description().find("The output " + pathText(earlier) +
                                       " of an earlier run cannot be removed"),
            std::string::npos)
      << failure.description();
  EXPECT_FALSE(std::filesystem::exists(seen));
  EXPECT_EQ(readFile(earlier), earlierText);
#else
  EXPECT_TRUE(std::filesystem::exists(seen));
  EXPECT_FALSE(std::filesystem::exists(earlier));
#endif
}

TEST_F(PhreeqcRunnerTest, MissingDatabaseFailsBeforePhreeqcStarts) {
  const std::filesystem::path path = input("single", "ID_V-7-row_12", "seen\n");
  std::filesystem::remove(databases() / "minteq.v4.dat");
  Failure failure = testing::failureOf([&] { run(path); });
  EXPECT_EQ(failure.code(), FailureCode::kPhreeqcDatabaseMissing);
  EXPECT_NE(failure.description().find("The database minteq.v4.dat named by " + pathText(path) +
                                       " is not in the database folder " + pathText(databases())),
            std::string::npos)
      << failure.description();

  // No folder "database" beside or above the program, and none set.
  std::filesystem::remove(databases());
  failure = testing::failureOf([&] { run(path); });
  EXPECT_EQ(failure.code(), FailureCode::kPhreeqcDatabaseMissing);
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(path).concat(".seen")));
}

TEST_F(PhreeqcRunnerTest, SetDatabaseFolderIsTheWorkingFolder) {
  const std::filesystem::path other = dir_.path() / "Baze podatkov";
  std::filesystem::create_directories(other);
  writeFile(other / "minteq.v4.dat", "");
  settings_.databaseFolder = other;
  const std::filesystem::path path = input("single", "ID_V-7-row_12", "seen\n");
  testing::failureOf([&] { run(path); });  // it left no output
  EXPECT_EQ(linesOf(readFile(std::filesystem::path(path).concat(".seen")))[3], pathText(other));
}

#if !defined(_WIN32)
TEST_F(PhreeqcRunnerTest, ProgramFoundOnThePathOrNotAtAll) {
  const char* oldPath = std::getenv("PATH");
  const std::string saved = oldPath ? oldPath : "";
  ::setenv("PATH", ("/nonexistent:" + bin().string()).c_str(), 1);
  EXPECT_EQ(findPhreeqc({}), program_);
  PhreeqcSettings named;
  named.program = "phreeqc";
  EXPECT_EQ(findPhreeqc(named), program_);
  named.program = "phreeqc-3.8";
  EXPECT_EQ(testing::failureOf([&] { findPhreeqc(named); }).code(), FailureCode::kPhreeqcNotFound);
  ::setenv("PATH", "/nonexistent", 1);
  const Failure failure = testing::failureOf([&] { findPhreeqc({}); });
  ::setenv("PATH", saved.c_str(), 1);
  EXPECT_EQ(failure.code(), FailureCode::kPhreeqcNotFound);
  EXPECT_NE(failure.description().find("no program phreeqc on the PATH"), std::string::npos);

  named.program = bin() / "missing";
  EXPECT_EQ(testing::failureOf([&] { findPhreeqc(named); }).code(), FailureCode::kPhreeqcNotFound);
}
#endif

TEST_F(PhreeqcRunnerTest, ProgramPastItsTimeLimitIsEnded) {
  const std::filesystem::path path = input("single", "ID_V-7-row_12", "pid\nsleep 30\n");
  settings_.timeLimit = std::chrono::milliseconds(300);
  const Failure failure = testing::failureOf([&] { run(path); });
  EXPECT_EQ(failure.code(), FailureCode::kPhreeqcTimedOut);
  EXPECT_NE(failure.description().find("did not end within 0.3 s"), std::string::npos)
      << failure.description();
#if !defined(_WIN32)
  const int pid = std::stoi(readFile(std::filesystem::path(path).concat(".pid")));
  EXPECT_EQ(::kill(pid, 0), -1);
  EXPECT_EQ(errno, ESRCH);
#endif
}

#if !defined(_WIN32)
TEST_F(PhreeqcRunnerTest, WhatItStartedAndLeftHoldingItsOutputIsEnded) {
  const ProcessOutcome outcome = runStandIn("ID_V-7-row_12", "linger\nexit 0\n");
  EXPECT_EQ(outcome.end, ProcessOutcome::End::kExited);
  const int pid = std::stoi(readFile(samples() / "ID_V-7-row_12.phrq.pid"));
  // Ended, though perhaps not yet reaped by the process that adopted it.
  for (int i = 0; i < 100 && ::kill(pid, 0) == 0; ++i) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/stat");
    std::string pidText, name, state;
    if (status >> pidText >> name >> state && state == "Z") break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::ifstream status("/proc/" + std::to_string(pid) + "/stat");
  std::string pidText, name, state;
  const bool gone = !(status >> pidText >> name >> state) || state == "Z";
  EXPECT_TRUE(gone) << "process " << pid << " is still " << state;
}
#endif

TEST_F(PhreeqcRunnerTest, StopAskedWhileItRunsEndsIt) {
  const std::filesystem::path path = input("single", "ID_V-7-row_12", "sleep 30\n");
  int asked = 0;
  EXPECT_FALSE(run(path, [&] { return ++asked < 3; }));
  EXPECT_EQ(asked, 3);
}

TEST_F(PhreeqcRunnerTest, ScreenOutputIsKeptBounded) {
  // Printing far more than is kept never blocks it: it goes on to its end.
  const ProcessOutcome printed = runStandIn("ID_V-7-row_12", "print 1048576\nexit 0\n");
  EXPECT_EQ(printed.end, ProcessOutcome::End::kExited);
  EXPECT_EQ(printed.exitCode, 0);
  EXPECT_EQ(printed.screen.size(), 64u * 1024u);
  EXPECT_EQ(printed.screenBytes, 1048576u);

  // One that prints without end, as PHREEQC does without its database, ends at its limit, and
  // the failure quotes what it printed, once.
  std::filesystem::path path = input("list", "rows_2-24", "flood\n");
  settings_.timeLimit = std::chrono::milliseconds(300);
  const Failure failure = testing::failureOf([&] { run(path); });
  EXPECT_EQ(failure.code(), FailureCode::kPhreeqcTimedOut);
  EXPECT_NE(failure.description().find(
                "and was ended. It printed: ERROR: Cannot open file, minteq.v4.dat. Allow"),
            std::string::npos)
      << failure.description();

  // The runner itself keeps the first 64 KiB of it.
  ProcessRequest request;
  request.program = program_;
  request.arguments = {path, samples() / "rows_2-24.out", databases() / "minteq.v4.dat"};
  request.workingFolder = databases();
  request.timeLimit = std::chrono::milliseconds(500);
  const ProcessOutcome outcome = platformProcessRunner().run(request);
  EXPECT_EQ(outcome.end, ProcessOutcome::End::kTimedOut);
  EXPECT_EQ(outcome.screen.size(), request.screenLimit);
  EXPECT_GT(outcome.screenBytes, request.screenLimit);
  EXPECT_EQ(outcome.screen.rfind("ERROR: Cannot open file, minteq.v4.dat.\n", 0), 0u);
}

TEST_F(PhreeqcRunnerTest, ProgramThatCannotStartSaysWhy) {
  writeFile(bin() / "not-a-program", "just text\n");
  std::filesystem::permissions(bin() / "not-a-program", std::filesystem::perms::owner_all);
  ProcessRequest request;
  request.program = bin() / "not-a-program";
  request.workingFolder = databases();
  const ProcessOutcome outcome = platformProcessRunner().run(request);
  EXPECT_EQ(outcome.end, ProcessOutcome::End::kNotStarted);
  EXPECT_FALSE(outcome.startError.empty());
}

TEST(WindowsCommandLineTest, QuotesAsTheRuntimeSplits) {
  const struct {
    std::vector<std::wstring> arguments;
    std::wstring line;
  } kCases[] = {
      {{L"C:\\PHREEQC\\bin\\phreeqc.exe", L"in.phrq"}, L"C:\\PHREEQC\\bin\\phreeqc.exe in.phrq"},
      {{L"C:\\Program Files\\USGS\\phreeqc.exe", L"C:\\Vzorci čšž\\ID_V-7-row_12.phrq"},
       L"\"C:\\Program Files\\USGS\\phreeqc.exe\" \"C:\\Vzorci čšž\\ID_V-7-row_12.phrq\""},
      {{L"p", L""}, L"p \"\""},
      {{L"p", L"a\"b"}, L"p \"a\\\"b\""},
      {{L"p", L"a\\\"b"}, L"p \"a\\\\\\\"b\""},
      {{L"p", L"C:\\a b\\"}, L"p \"C:\\a b\\\\\""},
      {{L"p", L"C:\\ab\\"}, L"p C:\\ab\\"},
      {{L"p", L"tab\there"}, L"p \"tab\there\""},
  };
  for (const auto& c : kCases) EXPECT_EQ(windowsCommandLine(c.arguments), c.line);
}

}  // namespace
}  // namespace quenbrax
