// The file system on Linux, macOS and other POSIX systems: plain file descriptors, renameat2
// with RENAME_NOREPLACE on Linux (renamex_np with RENAME_EXCL on macOS) for the rename that
// never replaces, and link() plus unlink() where the system or the file system lacks it. A file
// is the same as another when device and inode agree; the output is created with O_NOFOLLOW.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "files/file_system.h"
#include "files/file_system_failures.h"

namespace quenbrax {

namespace {

std::string errorText(int error) {
  if (error == ENOSPC) return "the disk is full";
  return std::strerror(error);
}

// Closes `fd`; the answer is errno of a failed close, 0 after success. EINTR is not retried: on
// Linux the descriptor is released all the same, and a second close could hit another file.
int closeDescriptor(int fd) {
  if (::close(fd) == 0 || errno == EINTR) return 0;
  return errno;
}

// open() of `path` with `flags` (a file it creates gets mode 0666 less the umask), tried again
// while a signal interrupts it: the descriptor, or -1 with errno set.
int openRetrying(const std::filesystem::path& path, int flags) {
  int fd;
  do {
    fd = ::open(path.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Why a file of mode `mode`, which is no regular file, cannot be the workbook.
std::string notRegularReason(mode_t mode) {
  if (S_ISDIR(mode)) return "it is a folder";
  if (S_ISFIFO(mode)) return "it is a named pipe, not a regular file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device, not a regular file";
  if (S_ISSOCK(mode)) return "it is a socket, not a regular file";
  return "it is not a regular file";
}

class PosixHeldFile : public HeldFile {
 public:
  PosixHeldFile(int fd, std::filesystem::path path, dev_t device, ino_t inode)
      : fd_(fd), path_(std::move(path)), device_(device), inode_(inode) {}
  PosixHeldFile(const PosixHeldFile&) = delete;
  PosixHeldFile& operator=(const PosixHeldFile&) = delete;
  ~PosixHeldFile() override {
    if (fd_ >= 0) ::close(fd_);
  }

  void close() override {
    if (fd_ < 0) return;
    const int fd = fd_;
    fd_ = -1;
    if (const int error = closeDescriptor(fd); error != 0) {
      failWorkbookClose(path_, errorText(error));
    }
  }

  bool isSameFileAs(const std::filesystem::path& path) const override {
    // stat() follows a symbolic link to the file it names, which is the file a write would hit.
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && status.st_dev == device_ &&
           status.st_ino == inode_;
  }

 private:
  int fd_;
  std::filesystem::path path_;
  dev_t device_;  // the identity of the held file, taken by fstat() when it was opened
  ino_t inode_;
};

// Buffers output and writes it out in full, looping on short writes and EINTR. close() writes
// what is buffered and checks the close; an unclosed file writes it out as well as it can when
// destroyed, so that a failed run leaves every line written so far.
class PosixWritableFile : public WritableFile {
 public:
  PosixWritableFile(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}
  PosixWritableFile(const PosixWritableFile&) = delete;
  PosixWritableFile& operator=(const PosixWritableFile&) = delete;
  ~PosixWritableFile() override {
    if (fd_ < 0) return;
    writeAll(buffer_.data(), buffer_.size());  // best effort: the run has already failed
    ::close(fd_);
  }

  void write(std::string_view bytes) override {
    if (fd_ < 0) fail("Writing", EBADF);
    if (buffer_.size() + bytes.size() > kBufferSize) {
      flush();
      if (bytes.size() >= kBufferSize) {
        if (const int error = writeAll(bytes.data(), bytes.size()); error != 0)
          fail("Writing", error);
        return;
      }
    }
    buffer_.append(bytes);
  }

  void close() override {
    if (fd_ < 0) return;
    flush();
    const int fd = fd_;
    fd_ = -1;
    if (const int error = closeDescriptor(fd); error != 0) fail("Closing", error);
  }

 private:
  static constexpr std::size_t kBufferSize = 64 * 1024;

  // errno of the failed write, 0 when every byte was written.
  int writeAll(const char* data, std::size_t size) {
    while (size > 0) {
      const ssize_t written = ::write(fd_, data, size);
      if (written < 0) {
        if (errno == EINTR) continue;
        return errno;
      }
      if (written == 0) return EIO;  // no progress on a regular file: give up rather than spin
      data += written;
      size -= static_cast<std::size_t>(written);
    }
    return 0;
  }

  void flush() {
    const int error = writeAll(buffer_.data(), buffer_.size());
    buffer_.clear();
    if (error != 0) fail("Writing", error);
  }

  [[noreturn]] void fail(const char* action, int error) {
    failOutputWrite(action, path_, errorText(error));
  }

  int fd_;
  std::filesystem::path path_;
  std::string buffer_;
};

bool isPlainName(const std::string& name) {
  return name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

// link() then unlink() of the old name: never replaces, for file systems without an atomic
// no-replace rename.
RenameResult linkThenUnlink(const char* from, const char* to) {
  if (::link(from, to) != 0)
    return errno == EEXIST ? RenameResult::kTargetExists : RenameResult::kRefused;
  if (::unlink(from) != 0) {
    // Keep one name only: take the new one away again, so the output stays under its first.
    ::unlink(to);
    return RenameResult::kRefused;
  }
  return RenameResult::kRenamed;
}

class PosixFileSystem : public FileSystem {
 public:
  std::unique_ptr<HeldFile> openForReading(const std::filesystem::path& path) override {
    // The kind is checked before opening, since opening a named pipe waits for a writer and
    // opening a device may act on it. O_NONBLOCK keeps the open from waiting all the same when
    // a pipe takes the file's place in between; fstat() then has the last word. The held file is
    // never read, so the flag changes nothing else.
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) failWorkbookNotReadable(path, std::strerror(errno));
    if (!S_ISREG(status.st_mode)) failWorkbookNotReadable(path, notRegularReason(status.st_mode));
    const int fd = openRetrying(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) failWorkbookNotReadable(path, std::strerror(errno));
    if (::fstat(fd, &status) != 0) {
      const int error = errno;
      ::close(fd);
      failWorkbookNotReadable(path, std::strerror(error));
    }
    if (!S_ISREG(status.st_mode)) {
      ::close(fd);
      failWorkbookNotReadable(path, notRegularReason(status.st_mode));
    }
    return std::make_unique<PosixHeldFile>(fd, path, status.st_dev, status.st_ino);
  }

  std::unique_ptr<WritableFile> createForWriting(const std::filesystem::path& path) override {
    // O_NOFOLLOW: a symbolic link at the name fails the open (ELOOP, EMLINK on some BSDs),
    // dangling or not, rather than creating or truncating the file it points to.
    const int fd = openRetrying(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
      const int error = errno;
      struct stat status {};
      if ((error == ELOOP || error == EMLINK) && ::lstat(path.c_str(), &status) == 0 &&
          S_ISLNK(status.st_mode)) {
        failOutputIsLink(path);
      }
      failOutputNotCreated(path, errorText(error));
    }
    return std::make_unique<PosixWritableFile>(fd, path);
  }

  std::unique_ptr<WritableFile> createNew(const std::filesystem::path& path) override {
    // O_EXCL with O_CREAT fails on any name that exists, a symbolic link included.
    const int fd = openRetrying(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
      const int error = errno;
      if (error == EEXIST) failOutputExists(path);
      failOutputNotCreated(path, errorText(error));
    }
    return std::make_unique<PosixWritableFile>(fd, path);
  }

  void replace(const std::filesystem::path& from, const std::filesystem::path& to) override {
    // rename() puts the new file in place in one step: `to` names the old file or the new one.
    if (::rename(from.c_str(), to.c_str()) != 0) failOutputReplace(from, to, errorText(errno));
  }

  RenameResult renameNoReplace(const std::filesystem::path& from,
                               const std::string& newName) override {
    if (!isPlainName(newName)) return RenameResult::kRefused;
    const std::filesystem::path to = from.parent_path() / newName;
#ifdef __APPLE__
    if (::renamex_np(from.c_str(), to.c_str(), RENAME_EXCL) == 0) return RenameResult::kRenamed;
    if (errno == EEXIST) return RenameResult::kTargetExists;
    if (errno == ENOTSUP || errno == EINVAL) return linkThenUnlink(from.c_str(), to.c_str());
    return RenameResult::kRefused;
#elif defined(__linux__)
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
      return RenameResult::kRenamed;
    }
    switch (errno) {
      case EEXIST:
        return RenameResult::kTargetExists;
      case EINVAL:
      case ENOSYS:
      case ENOTSUP:
#if EOPNOTSUPP != ENOTSUP
      case EOPNOTSUPP:
#endif
        return linkThenUnlink(from.c_str(), to.c_str());
      default:
        return RenameResult::kRefused;
    }
#else
    return linkThenUnlink(from.c_str(), to.c_str());
#endif
  }
};

}  // namespace

FileSystem& platformFileSystem() {
  static PosixFileSystem fileSystem;
  return fileSystem;
}

}  // namespace quenbrax
