/*
 * Serves a workbook's bytes at any offset, from an open file stream or from a string in memory.
 * The two factory functions pick the implementation and hand it over as an owned ByteSource. A
 * file's size is measured once at opening, and later reads are cut to it. The file source tracks
 * its stream's position, so reading changes shared state and concurrent reads need a lock.
 * readFully repeats read until the request is met or nothing more comes.
 */
#include "workbook/byte_source.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <utility>

#include "failure.h"

namespace quenbrax {

namespace {

class FileByteSource final : public ByteSource {
 public:
  FileByteSource(std::filesystem::path path, std::ifstream in, std::uint64_t size)
      : path_(std::move(path)), in_(std::move(in)), size_(size) {}

  const std::filesystem::path& path() const override { return path_; }
  std::uint64_t size() const override { return size_; }

  std::size_t read(std::uint64_t offset, char* buffer, std::size_t size,
                   std::error_code& error) override {
    if (offset >= size_ || size == 0) return 0;
    // With a size of 100, a request for 50 bytes at offset 80 becomes 20.
    size = static_cast<std::size_t>(std::min<std::uint64_t>(size, size_ - offset));
    // A read that follows on from the last one needs no seek.
    if (offset != position_) {
      in_.clear();
      in_.seekg(static_cast<std::streamoff>(offset));
      if (!in_) return fail(error);
      position_ = offset;
    }
    in_.read(buffer, static_cast<std::streamsize>(size));
    const auto got = static_cast<std::size_t>(in_.gcount());
    position_ += got;
    if (in_.bad() || got == 0) return fail(error);  // short of the size found at open
    // A short read sets the end and fail flags though bytes arrived; left set, they would make the
    // next read fail.
    if (!in_) in_.clear();
    return got;
  }

 private:
  std::size_t fail(std::error_code& error) {
    // The stream keeps no reason; the position is unknown after a failure.
    error = std::make_error_code(std::errc::io_error);
    // No offset below size_ equals this value, so the next read must seek first.
    position_ = static_cast<std::uint64_t>(-1);
    in_.clear();
    return 0;
  }

  std::filesystem::path path_;
  std::ifstream in_;
  std::uint64_t size_;
  std::uint64_t position_ = 0;
};

class MemoryByteSource final : public ByteSource {
 public:
  MemoryByteSource(std::string bytes, std::filesystem::path name)
      : bytes_(std::move(bytes)), name_(std::move(name)) {}

  const std::filesystem::path& path() const override { return name_; }
  std::uint64_t size() const override { return bytes_.size(); }

  std::size_t read(std::uint64_t offset, char* buffer, std::size_t size,
                   std::error_code&) override {
    // Returning here also keeps the subtraction below from wrapping around.
    if (offset >= bytes_.size()) return 0;
    const std::size_t n =
        std::min<std::size_t>(size, bytes_.size() - static_cast<std::size_t>(offset));
    std::memcpy(buffer, bytes_.data() + offset, n);
    return n;
  }

 private:
  std::string bytes_;
  std::filesystem::path name_;
};

}  // namespace

std::unique_ptr<ByteSource> fileByteSource(const std::filesystem::path& path) {
  const std::string fileName = path.string();
  std::error_code error;
  // Checked before opening, since some platforms open a folder as a stream. A missing path gives
  // false here and is caught by the failed open below.
  if (std::filesystem::is_directory(path, error)) {
    throw Failure(FailureCode::kWorkbookNotReadable,
                  fileName + " is a folder, not a workbook; choose the workbook file itself");
  }
  std::ifstream in(path, std::ios::binary);
  std::uint64_t size = 0;
  if (in) {
    in.seekg(0, std::ios::end);
    const std::streamoff end = in.tellg();
    in.seekg(0);
    if (end >= 0 && in) size = static_cast<std::uint64_t>(end);
  }
  if (!in) {
    throw Failure(FailureCode::kWorkbookNotReadable,
                  fileName +
                      " cannot be opened for reading; check that the file exists and "
                      "that you may read it");
  }
  return std::make_unique<FileByteSource>(path, std::move(in), size);
}

std::unique_ptr<ByteSource> memoryByteSource(std::string bytes, std::filesystem::path name) {
  return std::make_unique<MemoryByteSource>(std::move(bytes), std::move(name));
}

std::size_t readFully(ByteSource& source, std::uint64_t offset, char* buffer, std::size_t size,
                      std::error_code& error) {
  std::size_t got = 0;
  while (got < size) {
    const std::size_t more = source.read(offset + got, buffer + got, size - got, error);
    // The error must come in clear: a successful read does not reset it, and an old one would end
    // the loop uncounted.
    if (error || more == 0) break;
    got += more;
  }
  return got;
}

}  // namespace quenbrax
