// The file-system operations a run needs, behind one small interface so that each platform
// provides its own and tests can inject failures. Paths are std::filesystem::path throughout.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "files/path_text.h"
#include "workbook/byte_source.h"

namespace quenbrax {

// The workbook file, opened for reading and held open while the run lasts, never read. Closed by
// close() or on destruction.
class HeldFile {
 public:
  virtual ~HeldFile() = default;
  virtual void close() = 0;
  // True when `path` names this very file, by the file system's identity (device and inode, or
  // volume and file index) rather than by spelling: under its own name, a hard link or a
  // symbolic link to it. False when `path` names another file or none. Asked while the file is
  // held, before close().
  virtual bool isSameFileAs(const std::filesystem::path& path) const = 0;
};

// The output file, created for writing. write() fails with kOutputWriteFailed on a short or failed
// write; close() flushes and fails the same way when the data did not reach the file.
class WritableFile {
 public:
  virtual ~WritableFile() = default;
  virtual void write(std::string_view bytes) = 0;
  virtual void close() = 0;
};

enum class RenameResult { kRenamed, kTargetExists, kRefused };

// What stands at a path, as FileSystem::inspect finds it, a link never followed.
struct PathContent {
  enum class Kind {
    kNothing,    // no file, no link, nothing
    kSmallFile,  // a regular file of at most the bytes asked, read whole into `content`
    kOther,      // anything else: a larger file, a link, a folder, a file that cannot be read
  };
  Kind kind = Kind::kNothing;
  std::string content;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Fails with kWorkbookNotReadable unless `path` is a regular file that can be read. Never
  // waits: a named pipe, a device or a socket fails without blocking.
  virtual std::unique_ptr<HeldFile> openForReading(const std::filesystem::path& path) = 0;
  // The workbook's bytes for the reader, which tells the format and reads the zip archive from
  // this one open file. Fails with kWorkbookNotReadable as fileByteSource does.
  virtual std::unique_ptr<ByteSource> openWorkbookBytes(const std::filesystem::path& path) {
    return fileByteSource(path);
  }
  // Creates or truncates `path`, never through a symbolic link: a link at `path`, dangling or
  // not, fails and neither the link nor what it points to is touched. Fails with
  // kOutputNotCreated.
  virtual std::unique_ptr<WritableFile> createForWriting(const std::filesystem::path& path) = 0;
  // Renames `from` to `newName` in the same folder without ever replacing an existing file.
  // Never throws: the answer says what happened.
  virtual RenameResult renameNoReplace(const std::filesystem::path& from,
                                       const std::string& newName) = 0;

  // For rewriting a closed output file: a new file beside it takes its place once complete, so
  // that the output holds its old content or the new one, never a part.
  //
  // The closed output file at `path`, opened again to read what was written. Fails with
  // kOutputWriteFailed.
  virtual std::unique_ptr<ByteSource> openOutputBytes(const std::filesystem::path& path);
  // Creates `path` where no file and no link stands at that name, never replacing or truncating
  // one. Fails with kOutputNotCreated.
  virtual std::unique_ptr<WritableFile> createNew(const std::filesystem::path& path) = 0;
  // Puts the file `from` in the place of `to`, in the same folder, in one step. Fails with
  // kOutputWriteFailed; `to` is then unchanged.
  virtual void replace(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
  // Removes the file at `path` when one is there; never throws.
  virtual void removeQuietly(const std::filesystem::path& path) noexcept;

  // What stands at `path`, not following a link: nothing, a regular file of at most `most`
  // bytes with its content, or something else. Never throws; a file that cannot be read is
  // something else.
  virtual PathContent inspect(const std::filesystem::path& path, std::size_t most) noexcept;
};

// The file system of the platform the program runs on.
FileSystem& platformFileSystem();

}  // namespace quenbrax
