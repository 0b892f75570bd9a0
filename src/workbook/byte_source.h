// The bytes of a workbook file, read at any offset: the file on disk, or bytes in memory. The
// package sniffer and the zip package read the workbook only through a ByteSource, so that one
// open file serves both, and tests and fuzzers need no temporary files. The package owns its
// source for as long as it is open.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

namespace quenbrax {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // The workbook's path as the user chose it, or the name given to bytes in memory: what
  // failure descriptions call the file.
  virtual const std::filesystem::path& path() const = 0;
  // The number of bytes, fixed when the source was made.
  virtual std::uint64_t size() const = 0;
  // Reads up to `size` bytes at `offset` into `buffer` and returns how many; 0 at or past the
  // end. A read that fails returns 0 and sets `error` (the platform's reason); it never throws,
  // since libzip calls it from C.
  virtual std::size_t read(std::uint64_t offset, char* buffer, std::size_t size,
                           std::error_code& error) = 0;
};

// The file at `path`, opened for reading now and held open until the source is destroyed. Fails
// with kWorkbookNotReadable when the path names a folder or a file that cannot be opened.
std::unique_ptr<ByteSource> fileByteSource(const std::filesystem::path& path);

// `bytes` held in memory, called `name` in failure descriptions.
std::unique_ptr<ByteSource> memoryByteSource(std::string bytes, std::filesystem::path name);

// Reads `size` bytes at `offset`, looping on short reads: how many there were (fewer only at the
// end of the source). A failed read sets `error`.
std::size_t readFully(ByteSource& source, std::uint64_t offset, char* buffer, std::size_t size,
                      std::error_code& error);

}  // namespace quenbrax
