/*
 * Runs the platform file system against real files, links, pipes, sockets and devices. Tests get
 * the file system from fs(), act on it, and then read the disk back independently to see what was
 * really left there. Where a call must fail, failureOf catches the Failure, checks its code and
 * hands the description back, so that the test can look for the path and the reason in it.
 * Opening, creating and writing report trouble by throwing, while renameNoReplace answers with a
 * RenameResult.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "failure.h"
#include "files/file_system.h"
#include "xlsx_fixture.h"

namespace quenbrax {
namespace {

using testing::readFile;
using testing::TempDir;
using testing::writeFile;

FileSystem& fs() { return platformFileSystem(); }

// Runs `action`, expecting it to throw a Failure with `code`; returns the description.
template <typename Action>
std::string failureOf(Action action, FailureCode code) {
  // Only a Failure is caught here; an exception of another type goes on to the test framework,
  // which reports the test as failed. A wrong code does not stop the helper, so the caller still
  // gets the description to check.
  try {
    action();
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.code(), code) << failure.description();
    return failure.description();
  }
  // Reached only when the action returned normally. The empty string then makes the caller's
  // searches for a path or reason fail as well.
  ADD_FAILURE() << "no failure";
  return {};
}

// Holding a file and closing it twice must leave its content untouched, which is read back at the
// end.
TEST(PosixFileSystem, OpenForReadingHoldsARegularFile) {
  TempDir dir;
  writeFile(dir / "vzorci.xlsx", "bytes");
  auto held = fs().openForReading(dir / "vzorci.xlsx");
  held->close();
  held->close();  // a second close does nothing
  EXPECT_EQ(readFile(dir / "vzorci.xlsx"), "bytes") << "never written";
}

// A socket file at `path`, as a program listening there leaves it.
void makeSocketFile(const std::filesystem::path& path) {
  // The ASSERT macros return from the function they stand in without a value, which is why this
  // helper is void and reports nothing back.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Strictly less, because strcpy below also copies the terminating null and needs one byte more
  // than the length of the path.
  ASSERT_LT(path.string().size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, path.c_str());
  // It is bind that creates the file at the path. Closing the descriptor does not remove it, so a
  // socket file with no listener remains for the test.
  ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ::close(fd);
}

TEST(PosixFileSystem, OpenForReadingFailsNamingThePathAndTheReason) {
  TempDir dir;
  std::filesystem::create_directory(dir / "folder.xlsx");
  ASSERT_EQ(::mkfifo((dir / "pipe.xlsx").c_str(), 0644), 0);
  // Held open for writing, so that an open that waited for a writer would not hang this test;
  // the run's own hang is tried in a child process with a kill timer.
  const int writer = ::open((dir / "pipe.xlsx").c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  makeSocketFile(dir / "socket.xlsx");
  // The link leads to a device, and the expected reason names the device, not the link: for
  // reading, links are followed before the kind of file is judged.
  std::filesystem::create_symlink("/dev/null", dir / "device.xlsx");
  // A missing file and a missing parent folder give the same system message. The other entries
  // exist but are not regular files, and each kind has its own wording.
  const struct {
    std::filesystem::path path;
    std::string reason;
  } kCases[] = {
      {dir / "missing.xlsx", "No such file or directory"},
      {dir / "folder.xlsx", "it is a folder"},
      {dir / "missing" / "vzorci.xlsx", "No such file or directory"},
      {dir / "pipe.xlsx", "it is a named pipe, not a regular file"},
      {dir / "socket.xlsx", "it is a socket, not a regular file"},
      {dir / "device.xlsx", "it is a device, not a regular file"},
  };
  for (const auto& c : kCases) {
    const std::string description =
        failureOf([&] { fs().openForReading(c.path); }, FailureCode::kWorkbookNotReadable);
    // Path and reason are searched for separately, so the words between them may change without
    // breaking the test.
    EXPECT_NE(description.find(c.path.string()), std::string::npos) << description;
    EXPECT_NE(description.find(c.reason), std::string::npos) << description;
  }
  ::close(writer);
}

// The held file answers by identity: its own path however spelt, a hard link and a symbolic link
// to it are the same file; a copy with the same bytes, a folder and a missing path are not.
TEST(PosixFileSystem, HeldFileKnowsItsOwnIdentity) {
  TempDir dir;
  writeFile(dir / "vzorci.xlsx", "bytes");
  // Same bytes under another name: a comparison by content would wrongly take this copy for the
  // held file.
  writeFile(dir / "copy.xlsx", "bytes");
  std::filesystem::create_hard_link(dir / "vzorci.xlsx", dir / "hard.phrq");
  // A relative target is resolved from the folder of the link, not from the working directory, so
  // this one reaches the held file.
  std::filesystem::create_symlink("vzorci.xlsx", dir / "soft.phrq");
  std::filesystem::create_symlink("missing.xlsx", dir / "dangling.phrq");
  // Used twice: as a path that is not the held file, and as a step in "folder/../vzorci.xlsx",
  // which POSIX resolves only if the folder exists.
  std::filesystem::create_directory(dir / "folder");
  const auto held = fs().openForReading(dir / "vzorci.xlsx");
  const struct {
    std::filesystem::path path;
    bool same;
  } kCases[] = {
      {dir / "vzorci.xlsx", true},    {dir / "folder" / ".." / "vzorci.xlsx", true},
      {dir / "hard.phrq", true},      {dir / "soft.phrq", true},
      {dir / "copy.xlsx", false},     {dir / "vzorci.phrq", false},
      {dir / "dangling.phrq", false}, {dir / "folder", false},
  };
  // Paths that lead nowhere, "vzorci.phrq" and the dangling link, must answer false instead of
  // throwing.
  for (const auto& c : kCases) EXPECT_EQ(held->isSameFileAs(c.path), c.same) << c.path;
  held->close();
}

// The old content is longer than the 12 bytes written, so a file opened without being cut to zero
// length would show the old tail after them.
TEST(PosixFileSystem, CreateForWritingReplacesAnExistingFile) {
  TempDir dir;
  writeFile(dir / "vzorci.phrq", "an older and much longer content");
  auto file = fs().createForWriting(dir / "vzorci.phrq");
  file->write("Solution 1\r\n");
  file->close();
  EXPECT_EQ(readFile(dir / "vzorci.phrq"), "Solution 1\r\n");
}

// The parent folder is missing, and creating the output must fail rather than create the folder on
// the way.
TEST(PosixFileSystem, CreateForWritingFailsNamingThePath) {
  TempDir dir;
  const std::filesystem::path path = dir / "no folder" / "vzorci.phrq";
  const std::string description =
      failureOf([&] { fs().createForWriting(path); }, FailureCode::kOutputNotCreated);
  EXPECT_NE(description.find(path.string()), std::string::npos) << description;
  EXPECT_NE(description.find("No such file or directory"), std::string::npos) << description;
  EXPECT_FALSE(std::filesystem::exists(path));
}

// A symbolic link at the name is never followed, dangling or not: the file it points to is
// neither written nor created, and the link stays as it was.
TEST(PosixFileSystem, CreateForWritingNeverWritesThroughASymbolicLink) {
  const struct {
    std::string name;
    bool targetExists;
  } kCases[] = {{"to a file", true}, {"dangling", false}};
  for (const auto& c : kCases) {
    // A new folder for each case, since both use the same link name and the second needs notes.txt
    // to be absent.
    TempDir dir;
    if (c.targetExists) writeFile(dir / "notes.txt", "my notes");
    std::filesystem::create_symlink("notes.txt", dir / "vzorci.phrq");
    const std::string description = failureOf([&] { fs().createForWriting(dir / "vzorci.phrq"); },
                                              FailureCode::kOutputNotCreated);
    EXPECT_NE(description.find((dir / "vzorci.phrq").string() +
                               " cannot be created: it is a symbolic link"),
              std::string::npos)
        << c.name << ": " << description;
    // read_symlink returns the stored target without following it, so it works for the dangling
    // link too, and it would throw if a regular file had taken the link's place.
    EXPECT_EQ(std::filesystem::read_symlink(dir / "vzorci.phrq"), "notes.txt") << c.name;
    if (c.targetExists) {
      EXPECT_EQ(readFile(dir / "notes.txt"), "my notes") << c.name;
    } else {
      // Opening a dangling link with plain create flags would make the target file, which is what
      // this rules out.
      EXPECT_FALSE(std::filesystem::exists(dir / "notes.txt")) << c.name;
    }
  }
}

// The short lines add up to 208890 bytes and the last write brings 200000 more at once, so both
// gathering small pieces and passing on a big one are covered. The number in each line makes a
// lost, repeated or misplaced piece change the result.
TEST(PosixFileSystem, WritesLargeOutputInFull) {
  TempDir dir;
  std::string expected;
  auto file = fs().createForWriting(dir / "out.phrq");
  for (int i = 0; i < 20000; ++i) {
    const std::string line = "Ca " + std::to_string(i) + " \r\n";
    file->write(line);
    expected += line;
  }
  file->write(std::string(200000, 'x'));  // larger than any buffer
  expected += std::string(200000, 'x');
  file->close();
  EXPECT_EQ(readFile(dir / "out.phrq"), expected);
}

// A run that fails never closes its output: destroying it must still leave every line.
TEST(PosixFileSystem, UnclosedFileKeepsEverythingWritten) {
  TempDir dir;
  {
    // The inner scope destroys the file without close(), before the content is read back below.
    auto file = fs().createForWriting(dir / "out.phrq");
    file->write("Database minteq.v4.dat\r\n");
    file->write("Solution 1\r\n");
  }
  EXPECT_EQ(readFile(dir / "out.phrq"), "Database minteq.v4.dat\r\nSolution 1\r\n");
}

// /dev/full fails every write with ENOSPC: the failure must surface at the latest at close().
TEST(PosixFileSystem, FullDiskIsAFailureNotASuccess) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  // Created outside the action, so that a failure to open cannot be taken for the expected write
  // failure.
  auto file = fs().createForWriting("/dev/full");
  const std::string description = failureOf(
      [&] {
        // Either call may throw: these 12 bytes may wait in a buffer and reach the device only at
        // close().
        file->write("Solution 1\r\n");
        file->close();
      },
      FailureCode::kOutputWriteFailed);
  EXPECT_NE(description.find("/dev/full"), std::string::npos) << description;
  EXPECT_NE(description.find("the disk is full"), std::string::npos) << description;
}

// The names hold quotes, wildcards, a command substitution, dots and a dash. Each must end up on
// disk character for character, with no shell or pattern reading them.
TEST(PosixFileSystem, RenameNoReplaceGivesTheLiteralName) {
  const std::string kNames[] = {
      "ID_V-7-row_12.phrq",
      "ID_a & b | c \"d\" ; $(rm -rf x) `id`-row_7.phrq",
      "ID_..-row_7.phrq",
      "ID_-rf-row_7.phrq",
      "ID_\u010Cr\u0161ko jezero-row_7.phrq",
      "ID_*?[a]-row_7.phrq",
  };
  for (const std::string& name : kNames) {
    TempDir dir;
    writeFile(dir / "vzorci.phrq", "content");
    EXPECT_EQ(fs().renameNoReplace(dir / "vzorci.phrq", name), RenameResult::kRenamed) << name;
    EXPECT_FALSE(std::filesystem::exists(dir / "vzorci.phrq")) << name;
    EXPECT_EQ(readFile(dir / name), "content") << name;
    // Exactly one entry in the folder: the file was moved, with no second copy or helper file
    // left.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1)
        << name;
  }
}

TEST(PosixFileSystem, RenameNoReplaceRefusesAndKeepsTheFirstName) {
  // The name with a null is built with its length, 17, because a plain literal would end at
  // "ID_a". The long name has 3 + 260 + 11 = 274 bytes, over the limit of 255.
  const struct {
    std::string name;
    RenameResult result;
  } kCases[] = {
      {"ID_a/b-row_7.phrq", RenameResult::kRefused},
      {"ID_../x-row_7.phrq", RenameResult::kRefused},
      {"ID_a\\b-row_7.phrq", RenameResult::kRefused},
      {std::string("ID_a\0b-row_7.phrq", 17), RenameResult::kRefused},
      {"ID_" + std::string(260, 'x') + "-row_7.phrq", RenameResult::kRefused},  // over 255 bytes
      {"taken.phrq", RenameResult::kTargetExists},
  };
  for (const auto& c : kCases) {
    TempDir dir;
    // With these folders in place, a name with a slash would lead to a real location. Without them
    // the rename would fail for want of a folder, whether or not the slash was refused.
    std::filesystem::create_directory(dir / "ID_a");
    std::filesystem::create_directory(dir / "ID_..");
    writeFile(dir / "vzorci.phrq", "new");
    writeFile(dir / "taken.phrq", "old");
    EXPECT_EQ(fs().renameNoReplace(dir / "vzorci.phrq", c.name), c.result) << c.name;
    // Whatever the reason for the refusal, the source keeps its name and content, and the file
    // already holding the wanted name keeps its own.
    EXPECT_EQ(readFile(dir / "vzorci.phrq"), "new") << c.name;
    EXPECT_EQ(readFile(dir / "taken.phrq"), "old") << c.name;
    EXPECT_TRUE(std::filesystem::is_empty(dir / "ID_a")) << c.name;
    EXPECT_FALSE(std::filesystem::exists(dir.path().parent_path() / "x-row_7.phrq")) << c.name;
  }
}

}  // namespace
}  // namespace quenbrax
