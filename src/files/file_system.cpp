#include "files/file_system.h"

#include <system_error>

#include "failure.h"
#include "files/file_system_failures.h"

namespace quenbrax {

std::unique_ptr<ByteSource> FileSystem::openOutputBytes(const std::filesystem::path& path) {
  try {
    return fileByteSource(path);
  } catch (const Failure&) {
    failOutputReread(path, "it cannot be opened for reading");
  }
}

void FileSystem::removeQuietly(const std::filesystem::path& path) noexcept {
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
}

}  // namespace quenbrax
