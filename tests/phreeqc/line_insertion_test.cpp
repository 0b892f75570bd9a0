/*
 * Checks that insertLineAfterFirst adds one line after the first line of an output by way of a new
 * file beside it, named like the output with ".tmp" added, which then takes the output's place.
 * The plain cases run on the platform file system. Two wrappers forward to it as well: one throws
 * at a chosen step, the other counts open files and refuses a replacement while any are open.
 * Besides the content, the tests compare the folder listing, since the new file must not outlive
 * the call.
 */
#include "phreeqc/line_insertion.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "failure.h"
#include "failure_of.h"
#include "forwarding_file_system.h"
#include "xlsx_fixture.h"

namespace quenbrax {
namespace {

using testing::failureOf;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;

// A set, because a directory iterator gives entries in no fixed order. Comparing the whole set
// also shows files nobody expected.
std::set<std::string> filesIn(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

TEST(LineInsertion, PutsTheLineAfterTheFirstLineFeed) {
  // At 1 MiB a read, the line feed after this text, at offset 2500001, falls in the third block,
  // so the search has to carry on across blocks.
  const std::string longLine(2'500'000, 'x');  // beyond the 1 MiB the copy reads at a time
  // Only the first line feed counts; later ones, even that of an empty line, are copied unchanged.
  // Without any, the new line goes at the end, directly behind the last character, and an empty
  // output becomes just the new line.
  const struct {
    std::string before;
    std::string after;
  } kCases[] = {
      {"Database minteq.v4.dat\r\nSolution 2\r\n\r\nSolution 3\r\n",
       "Database minteq.v4.dat\r\n# N\r\nSolution 2\r\n\r\nSolution 3\r\n"},
      {"Database minteq.v4.dat\r\n", "Database minteq.v4.dat\r\n# N\r\n"},
      {"", "# N\r\n"},
      {"no line feed", "no line feed# N\r\n"},
      {longLine + "\r\n" + longLine, longLine + "\r\n# N\r\n" + longLine},
      {"A\r\n" + longLine + longLine, "A\r\n# N\r\n" + longLine + longLine},
  };
  for (const auto& c : kCases) {
    // Cut to 30 characters, as some cases are millions of characters long.
    SCOPED_TRACE(c.before.substr(0, 30));
    TempDir dir;
    writeFile(dir / "rows.phrq", c.before);
    insertLineAfterFirst(platformFileSystem(), dir / "rows.phrq", "# N");
    // A plain comparison inside EXPECT_TRUE, since EXPECT_EQ would print both texts in full on a
    // mismatch.
    EXPECT_TRUE(readFile(dir / "rows.phrq") == c.after);
    EXPECT_EQ(filesIn(dir.path()), std::set<std::string>{"rows.phrq"});
  }
}

TEST(LineInsertion, ANameTakenBesideTheOutputIsLeftAlone) {
  TempDir dir;
  writeFile(dir / "rows.phrq", "Database\r\nSolution 2\r\n");
  writeFile(dir / "rows.phrq.tmp", "the user's own");
  std::error_code error;
  // This link sits at the temporary name of link.phrq and points to rows.phrq, so writing through
  // it would destroy a different output. The error_code form does not throw, which lets a refusal
  // become a skip on Windows and a failed assertion elsewhere.
  std::filesystem::create_symlink("rows.phrq", dir / "link.phrq.tmp", error);
#if defined(_WIN32)
  if (error) {
    GTEST_SKIP() << "this Windows refuses to create a symbolic link (" << error.message()
                 << "): it takes an administrator or developer mode";
  }
#endif
  ASSERT_FALSE(error) << error.message();
  writeFile(dir / "link.phrq", "Database\r\n");

  Failure failure =
      failureOf([&] { insertLineAfterFirst(platformFileSystem(), dir / "rows.phrq", "# N"); });
  EXPECT_EQ(failure.code(), FailureCode::kOutputNotCreated);
  EXPECT_NE(failure.description().find("rows.phrq.tmp cannot be created: a file or link of that "
                                       "name is there already"),
            std::string::npos)
      << failure.description();
  // Neither file may change: the insertion has to stop before touching the output, and must not
  // clean up a temporary file it did not create.
  EXPECT_EQ(readFile(dir / "rows.phrq"), "Database\r\nSolution 2\r\n");
  EXPECT_EQ(readFile(dir / "rows.phrq.tmp"), "the user's own");

  failure =
      failureOf([&] { insertLineAfterFirst(platformFileSystem(), dir / "link.phrq", "# N"); });
  EXPECT_EQ(failure.code(), FailureCode::kOutputNotCreated);
  // The link itself must survive too, as removing it after the failure would delete something the
  // insertion does not own.
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.phrq.tmp"));
  EXPECT_EQ(readFile(dir / "rows.phrq"), "Database\r\nSolution 2\r\n") << "not written through";
  EXPECT_EQ(readFile(dir / "link.phrq"), "Database\r\n");
}

// The platform's file system, failing the new file's writes or its taking the output's place.
class FailingFileSystem : public testing::ForwardingFileSystem {
 public:
  // Set this before the insertion starts: createNew copies it into the file it returns.
  // failReplace is read at the moment of the replacement.
  bool failWrite = false;
  bool failReplace = false;

  std::unique_ptr<WritableFile> createNew(const std::filesystem::path& path) override {
    return std::make_unique<FailingFile>(ForwardingFileSystem::createNew(path), failWrite);
  }
  void replace(const std::filesystem::path& from, const std::filesystem::path& to) override {
    // Thrown before anything is forwarded, so the finished new file is still beside the output and
    // the insertion has to remove it.
    if (failReplace) throw Failure(FailureCode::kOutputWriteFailed, "fake: not replaced");
    ForwardingFileSystem::replace(from, to);
  }

 private:
  class FailingFile : public WritableFile {
   public:
    FailingFile(std::unique_ptr<WritableFile> file, bool fail)
        : file_(std::move(file)), fail_(fail) {}
    void write(std::string_view bytes) override {
      // The first write goes through and the second throws, so the new file is already partly
      // filled when the failure comes. The count moves only while fail_ is set.
      if (fail_ && ++writes_ == 2) throw Failure(FailureCode::kOutputWriteFailed, "fake: full");
      file_->write(bytes);
    }
    void close() override { file_->close(); }

   private:
    std::unique_ptr<WritableFile> file_;
    bool fail_;
    int writes_ = 0;
  };
};

TEST(LineInsertion, AFailureOnTheWayLeavesTheOutputAsItWasAndNothingBesideIt) {
  // One failure per round: the write fails while the new file is being filled, or the replacement
  // fails once it is complete. Both carry the same code and must leave the same folder behind.
  for (const bool failWrite : {true, false}) {
    SCOPED_TRACE(failWrite ? "the write fails" : "the replacement fails");
    TempDir dir;
    writeFile(dir / "rows.phrq", "Database\r\nSolution 2\r\n");
    FailingFileSystem fs;
    fs.failWrite = failWrite;
    fs.failReplace = !failWrite;
    const Failure failure = failureOf([&] { insertLineAfterFirst(fs, dir / "rows.phrq", "# N"); });
    EXPECT_EQ(failure.code(), FailureCode::kOutputWriteFailed);
    EXPECT_EQ(readFile(dir / "rows.phrq"), "Database\r\nSolution 2\r\n");
    EXPECT_EQ(filesIn(dir.path()), std::set<std::string>{"rows.phrq"});
  }
}

// The platform's file system, refusing to put a file in the place of one that is still open, as
// Windows does, and noting whether the new file was still open then.
class OpenFilesFileSystem : public testing::ForwardingFileSystem {
 public:
  // The wrappers below hold references to these counters, so this object must outlive every file
  // it hands out.
  int openOutputs = 0;
  int openNewFiles = 0;

  std::unique_ptr<ByteSource> openOutputBytes(const std::filesystem::path& path) override {
    // The real open runs first; if it throws, no wrapper is built and the count stays as it was.
    return std::make_unique<CountedSource>(ForwardingFileSystem::openOutputBytes(path),
                                           openOutputs);
  }
  std::unique_ptr<WritableFile> createNew(const std::filesystem::path& path) override {
    return std::make_unique<CountedFile>(ForwardingFileSystem::createNew(path), openNewFiles);
  }
  void replace(const std::filesystem::path& from, const std::filesystem::path& to) override {
    // Checked before forwarding, so the order of closing and replacing is tested on platforms that
    // would allow replacing an open file.
    if (openOutputs != 0 || openNewFiles != 0) {
      throw Failure(FailureCode::kOutputWriteFailed, "fake: access denied, a file is open");
    }
    ForwardingFileSystem::replace(from, to);
  }

 private:
  class CountedSource : public ByteSource {
   public:
    CountedSource(std::unique_ptr<ByteSource> source, int& open)
        : source_(std::move(source)), open_(open) {
      ++open_;
    }
    // A source has no close() in this interface, so it counts as open until it is destroyed. The
    // insertion must let go of it before the replacement.
    ~CountedSource() override { --open_; }
    const std::filesystem::path& path() const override { return source_->path(); }
    std::uint64_t size() const override { return source_->size(); }
    std::size_t read(std::uint64_t offset, char* buffer, std::size_t size,
                     std::error_code& error) override {
      return source_->read(offset, buffer, size, error);
    }

   private:
    std::unique_ptr<ByteSource> source_;
    int& open_;
  };
  class CountedFile : public WritableFile {
   public:
    CountedFile(std::unique_ptr<WritableFile> file, int& open)
        : file_(std::move(file)), open_(open) {
      ++open_;
    }
    ~CountedFile() override {
      // A file destroyed without close() is taken off the count here; one already closed was taken
      // off in close().
      if (!closed_) --open_;
    }
    void write(std::string_view bytes) override { file_->write(bytes); }
    void close() override {
      // If the real close throws, the file still counts as open until its destructor runs. A
      // second close does not lower the count again.
      file_->close();
      if (!closed_) --open_;
      closed_ = true;
    }

   private:
    std::unique_ptr<WritableFile> file_;
    int& open_;
    bool closed_ = false;
  };
};

// The output and the new file beside it are both closed before the new one takes the output's
// place, which Windows refuses for a file still open.
TEST(LineInsertion, ReplacesTheOutputOnlyOnceBothFilesAreClosed) {
  TempDir dir;
  writeFile(dir / "rows.phrq", "Database\r\nSolution 2\r\n");
  OpenFilesFileSystem fs;
  insertLineAfterFirst(fs, dir / "rows.phrq", "# N");
  EXPECT_EQ(readFile(dir / "rows.phrq"), "Database\r\n# N\r\nSolution 2\r\n");
  EXPECT_EQ(filesIn(dir.path()), std::set<std::string>{"rows.phrq"});
  // Both counts are back at zero after the call, so no file is still held open.
  EXPECT_EQ(fs.openOutputs, 0);
  EXPECT_EQ(fs.openNewFiles, 0);
}

// The failure to read the output back carries the write code, kOutputWriteFailed, and only the
// description tells that reading was the trouble. The folder must stay empty, with no new file
// left for an output that is not there.
TEST(LineInsertion, AMissingOutputFailsAsAFailedRead) {
  TempDir dir;
  const Failure failure =
      failureOf([&] { insertLineAfterFirst(platformFileSystem(), dir / "gone.phrq", "# N"); });
  EXPECT_EQ(failure.code(), FailureCode::kOutputWriteFailed);
  EXPECT_NE(failure.description().find("gone.phrq cannot be read again"), std::string::npos)
      << failure.description();
  EXPECT_TRUE(filesIn(dir.path()).empty());
}

}  // namespace
}  // namespace quenbrax
