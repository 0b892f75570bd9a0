/*
 * Supplies the FileSystem operations that need no platform code of their own: reopening a closed
 * output, finding out what stands at a path, and removing a file. Only the reopening reports a
 * failure by throwing; the other two are noexcept and turn errors into a result or drop them.
 */
#include "files/file_system.h"

#include <cstdint>
#include <fstream>
#include <string>
#include <system_error>
#include <utility>

#include "failure.h"
#include "files/file_system_failures.h"

namespace quenbrax {

std::unique_ptr<ByteSource> FileSystem::openOutputBytes(const std::filesystem::path& path) {
  try {
    // Shares the opening code with the workbook, whose failure names the wrong file and code for
    // an output; it is replaced by kOutputWriteFailed.
    return fileByteSource(path);
  } catch (const Failure&) {
    failOutputReread(path, "it cannot be opened for reading");
  }
}

PathContent FileSystem::inspect(const std::filesystem::path& path, std::size_t most) noexcept {
  PathContent found;
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
  if (error || status.type() == std::filesystem::file_type::not_found) {
    // A path whose status cannot be taken counts as taken, so that nothing is made there.
    found.kind = error && error != std::errc::no_such_file_or_directory
                     ? PathContent::Kind::kOther
                     : PathContent::Kind::kNothing;
    return found;
  }
  // The answer until the whole file has been read, so every early return below reports kOther with
  // empty content.
  found.kind = PathContent::Kind::kOther;
  if (status.type() != std::filesystem::file_type::regular) return found;
  try {
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    // Checked before the buffer is allocated, so that a huge file costs no memory.
    if (error || size > most) return found;
    std::ifstream file(path, std::ios::binary);
    std::string content(static_cast<std::size_t>(size), '\0');
    // A file that shrank since its size was taken fails here. An empty file passes, with zero
    // bytes read, and becomes a kSmallFile with empty content.
    if (!file.read(content.data(), static_cast<std::streamsize>(content.size()))) return found;
    if (file.peek() != std::ifstream::traits_type::eof()) return found;  // grew meanwhile
    found.kind = PathContent::Kind::kSmallFile;
    found.content = std::move(content);
  } catch (...) {
    // Out of memory for a few bytes: something else.
  }
  return found;
}

void FileSystem::removeQuietly(const std::filesystem::path& path) noexcept {
  std::error_code ignored;
  // The error_code overload reports a missing or locked file through `ignored` instead of
  // throwing.
  std::filesystem::remove(path, ignored);
}

}  // namespace quenbrax
