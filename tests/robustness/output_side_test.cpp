// The file side of a run on the real file system, with quenbrax-convert in a child process: an
// output that cannot be created, writes that fail midway (a file size limit makes write() fail
// with EFBIG, which works for root too), a final name that is taken, identifiers that would
// mean something to a shell or a path, an output name that is the workbook itself or a symbolic
// link, and a workbook that is no regular file. The folder must afterwards hold exactly the
// expected files, and nothing may appear beside it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <filesystem>
#include <set>
#include <string>

#include "child_process.h"
#include "xlsx_fixture.h"

namespace quenbrax {
namespace {

using testing::filesIn;
using testing::TempDir;

// A folder "work" inside an outer temporary folder, so that a file created beside the work
// folder would show; the workbook w.xlsx in it holds `identifier` in C2 and pH 7.45 in M2.
class OutputSideTest : public ::testing::Test {
 protected:
  OutputSideTest() : work_(outer_.path() / "work") { std::filesystem::create_directory(work_); }

  void writeWorkbook(const std::string& identifier) {
    testing::XlsxFixture fixture(work_ / "w.xlsx");
    fixture.sheet("analize").text(1, 3, "Oznaka").number(2, 13, 7.45);
    if (!identifier.empty()) fixture.text(2, 3, identifier);
    fixture.save();
  }

  testing::ChildOutcome convert(const testing::ChildLimits& limits = {},
                                const std::string& workbook = "w.xlsx") {
    return testing::runChild(QUENBRAX_CONVERT_PATH, {workbook, "2"}, work_, scratch_.path(),
                             limits);
  }

  void expectNothingBeside(const std::set<std::string>& besideWork = {}) const {
    std::set<std::string> expected = besideWork;
    expected.insert("work");
    EXPECT_EQ(filesIn(outer_.path()), expected);
  }

  TempDir outer_;
  TempDir scratch_;
  std::filesystem::path work_;
};

// Whatever stands at the output's first name and is no leftover of a failed run (a folder here)
// is left untouched: the output is made under the first free numbered name and renamed.
TEST_F(OutputSideTest, AFolderAtTheFirstNameIsLeftAndTheOutputNumbered) {
  writeWorkbook("V-7");
  std::filesystem::create_directory(work_ / "w.phrq");
  const testing::ChildOutcome outcome = convert();
  EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
  EXPECT_EQ(outcome.out, (work_ / "ID_V-7-row_2.phrq").string() + "\n");
  EXPECT_EQ(filesIn(work_), (std::set<std::string>{"w.xlsx", "w.phrq", "ID_V-7-row_2.phrq"}));
  EXPECT_TRUE(std::filesystem::is_empty(work_ / "w.phrq"));
  expectNothingBeside();
}

TEST_F(OutputSideTest, AWriteThatFailsMidwayIsAFailureNeverASuccess) {
  writeWorkbook("V-7");
  const struct { long long maxFileBytes; } kCases[] = {{0}, {1}, {100}, {300}};
  for (const auto& c : kCases) {
    std::filesystem::remove(work_ / "w.phrq");
    const testing::ChildOutcome outcome = convert({c.maxFileBytes});
    EXPECT_EQ(outcome.signal, 0) << c.maxFileBytes;
    EXPECT_EQ(outcome.exitCode, 1) << c.maxFileBytes << ": " << outcome.err;
    EXPECT_EQ(testing::reportedFailureNumber(outcome.err), 22) << outcome.err;
    EXPECT_NE(outcome.err.find("File too large"), std::string::npos) << outcome.err;
    EXPECT_EQ(outcome.out, "") << c.maxFileBytes;
    // No rename: the partial output stays under its first name, no longer than the limit.
    EXPECT_EQ(filesIn(work_), (std::set<std::string>{"w.xlsx", "w.phrq"})) << c.maxFileBytes;
    EXPECT_LE(std::filesystem::file_size(work_ / "w.phrq"),
              static_cast<std::uintmax_t>(c.maxFileBytes));
  }
  expectNothingBeside();
}

TEST_F(OutputSideTest, AFileWithTheFinalNameIsNeitherReplacedNorModified) {
  writeWorkbook("V-7");
  const std::filesystem::path taken = work_ / "ID_V-7-row_2.phrq";
  testing::writeFile(taken, "the first run's output\r\n");
  const utimbuf old{1000000000, 1000000000};
  ASSERT_EQ(::utime(taken.c_str(), &old), 0);
  const testing::ChildOutcome outcome = convert();
  EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
  EXPECT_EQ(outcome.out, (work_ / "ID_V-7-row_2 (2).phrq").string() + "\n");
  EXPECT_EQ(testing::readFile(taken), "the first run's output\r\n");
  struct stat status {};
  ASSERT_EQ(::stat(taken.c_str(), &status), 0);
  EXPECT_EQ(status.st_mtime, 1000000000);
  EXPECT_EQ(filesIn(work_),
            (std::set<std::string>{"w.xlsx", "ID_V-7-row_2 (2).phrq", "ID_V-7-row_2.phrq"}));
  expectNothingBeside();
}

TEST_F(OutputSideTest, IdentifiersGiveTheLiteralNameOrKeepTheFirst) {
  const std::string longName(300, 'n');
  const struct {
    std::string identifier;
    std::string fileLeft;
  } kCases[] = {
      // What no file name on Linux or Windows may hold becomes "_"; the rest stays literal.
      {"a&b|c;d", "ID_a&b_c;d-row_2.phrq"},
      {"$(touch x)`touch y`", "ID_$(touch x)`touch y`-row_2.phrq"},
      {"\"quoted\" 'too' > z < w", "ID__quoted_ 'too' _ z _ w-row_2.phrq"},
      {"*?[a]~", "ID___[a]~-row_2.phrq"},
      {"..", "ID_..-row_2.phrq"},
      {"-rf", "ID_-rf-row_2.phrq"},
      {"../../escaped", "ID_.._.._escaped-row_2.phrq"},
      {"/etc/passwd", "ID__etc_passwd-row_2.phrq"},
      {"a\\b", "ID_a_b-row_2.phrq"},
      // A name longer than the file system takes: the output keeps its first name.
      {longName, "w.phrq"},
      {"", "ID_NoID-row_2.phrq"},
  };
  for (const auto& c : kCases) {
    for (const std::string& name : filesIn(work_)) std::filesystem::remove_all(work_ / name);
    writeWorkbook(c.identifier);
    const testing::ChildOutcome outcome = convert();
    EXPECT_EQ(outcome.exitCode, 0) << c.identifier << ": " << outcome.err;
    EXPECT_EQ(outcome.out, (work_ / c.fileLeft).string() + "\n") << c.identifier;
    EXPECT_EQ(filesIn(work_), (std::set<std::string>{"w.xlsx", c.fileLeft})) << c.identifier;
    EXPECT_NE(testing::readFile(work_ / c.fileLeft).find("pH 7.45"), std::string::npos)
        << c.identifier;
    expectNothingBeside();
  }
  EXPECT_EQ(filesIn(scratch_.path()),
            (std::set<std::string>{"child-stdout.txt", "child-stderr.txt"}));
}

// The first output name is the workbook's own path with ".phrq" in place of its last five
// characters: a workbook named w.phrq, or a hard or symbolic link w.phrq to w.xlsx, would be
// truncated by creating the output. The run fails with 23 before, and nothing is touched.
TEST_F(OutputSideTest, AnOutputNameThatIsTheWorkbookItselfFailsAndTouchesNothing) {
  const struct {
    std::string name;
    std::string workbook;  // what the run is given
    void (*prepare)(const std::filesystem::path& work);
    std::set<std::string> names;
  } kCases[] = {
      {"named .phrq",
       "w.phrq",
       [](const std::filesystem::path& work) {
         std::filesystem::rename(work / "w.xlsx", work / "w.phrq");
       },
       {"w.phrq"}},
      {"hard link",
       "w.xlsx",
       [](const std::filesystem::path& work) {
         std::filesystem::create_hard_link(work / "w.xlsx", work / "w.phrq");
       },
       {"w.xlsx", "w.phrq"}},
      {"symbolic link",
       "w.xlsx",
       [](const std::filesystem::path& work) {
         std::filesystem::create_symlink("w.xlsx", work / "w.phrq");
       },
       {"w.xlsx", "w.phrq"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    for (const std::string& name : filesIn(work_)) std::filesystem::remove_all(work_ / name);
    writeWorkbook("V-7");
    const std::string workbookBytes = testing::readFile(work_ / "w.xlsx");
    c.prepare(work_);
    const bool wasLink = std::filesystem::is_symlink(work_ / "w.phrq");

    const testing::ChildOutcome outcome = convert({}, c.workbook);
    EXPECT_EQ(outcome.exitCode, 1) << outcome.err;
    EXPECT_EQ(testing::reportedFailureNumber(outcome.err), 23) << outcome.err;
    EXPECT_NE(outcome.err.find((work_ / c.workbook).string()), std::string::npos) << outcome.err;
    EXPECT_NE(outcome.err.find((work_ / "w.phrq").string()), std::string::npos) << outcome.err;
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(filesIn(work_), c.names);
    EXPECT_EQ(testing::readFile(work_ / c.workbook), workbookBytes);
    EXPECT_EQ(testing::readFile(work_ / "w.phrq"), workbookBytes);
    EXPECT_EQ(std::filesystem::is_symlink(work_ / "w.phrq"), wasLink);
  }
  // A workbook named .phrq is told to take the name .xlsx; a link is told to go.
  EXPECT_NE(convert({}, "w.xlsx").err.find("Remove or rename"), std::string::npos);
  std::filesystem::remove(work_ / "w.phrq");
  std::filesystem::rename(work_ / "w.xlsx", work_ / "w.phrq");
  EXPECT_NE(convert({}, "w.phrq").err.find("Rename the workbook to end in \".xlsx\""),
            std::string::npos);
  expectNothingBeside();
}

// A symbolic link at the output's first name is never written through, dangling or not: it is
// left as it is, the file it points to stays as it is (or is never created), and the output is
// made under the first free numbered name instead.
TEST_F(OutputSideTest, ASymbolicLinkAtTheOutputNameIsNeverWrittenThrough) {
  const struct {
    std::string name;
    bool targetExists;
  } kCases[] = {{"to a file outside the folder", true}, {"dangling", false}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    for (const std::string& name : filesIn(work_)) std::filesystem::remove_all(work_ / name);
    std::filesystem::remove(outer_.path() / "notes.txt");
    writeWorkbook("V-7");
    if (c.targetExists) testing::writeFile(outer_.path() / "notes.txt", "my notes\n");
    std::filesystem::create_symlink("../notes.txt", work_ / "w.phrq");

    const testing::ChildOutcome outcome = convert();
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(outcome.out, (work_ / "ID_V-7-row_2.phrq").string() + "\n");
    EXPECT_EQ(filesIn(work_), (std::set<std::string>{"w.xlsx", "w.phrq", "ID_V-7-row_2.phrq"}));
    EXPECT_TRUE(std::filesystem::is_symlink(work_ / "w.phrq"));
    EXPECT_EQ(std::filesystem::read_symlink(work_ / "w.phrq"), "../notes.txt");
    if (c.targetExists) {
      EXPECT_EQ(testing::readFile(outer_.path() / "notes.txt"), "my notes\n");
      expectNothingBeside({"notes.txt"});
    } else {
      expectNothingBeside();
    }
  }
}

// A workbook that is no regular file fails with 2 at once, before anything opens it for
// reading: a named pipe would make that open wait for a writer for ever, so the child has a
// kill timer and must not need it.
TEST_F(OutputSideTest, AWorkbookThatIsNoRegularFileFailsWith2WithoutWaiting) {
  const struct {
    std::string name;
    void (*make)(const std::filesystem::path& path);
    std::string reason;
  } kCases[] = {
      {"named pipe",
       [](const std::filesystem::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); },
       "it is a named pipe, not a regular file"},
      {"device",
       [](const std::filesystem::path& path) {
         std::filesystem::create_symlink("/dev/null", path);
       },
       "it is a device, not a regular file"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    for (const std::string& name : filesIn(work_)) std::filesystem::remove_all(work_ / name);
    c.make(work_ / "w.xlsx");
    testing::ChildLimits limits;
    limits.killAfterSeconds = 20;
    const testing::ChildOutcome outcome = convert(limits);
    EXPECT_EQ(outcome.signal, 0) << "the run hung";
    EXPECT_EQ(outcome.exitCode, 1) << outcome.err;
    EXPECT_EQ(testing::reportedFailureNumber(outcome.err), 2) << outcome.err;
    EXPECT_NE(outcome.err.find((work_ / "w.xlsx").string() +
                               " cannot be opened for reading: " + c.reason + "."),
              std::string::npos)
        << outcome.err;
    EXPECT_EQ(filesIn(work_), (std::set<std::string>{"w.xlsx"}));
  }
  expectNothingBeside();
}

}  // namespace
}  // namespace quenbrax
