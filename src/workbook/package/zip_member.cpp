#include "workbook/package/zip_member.h"

#include <zip.h>

#include <utility>

#include "workbook/reader_failures.h"

namespace quenbrax {

ZipMember::ZipMember(zip_file* file, std::mutex& archiveLock, std::string partName,
                     std::string fileName)
    : file_(file),
      archiveLock_(archiveLock),
      partName_(std::move(partName)),
      fileName_(std::move(fileName)) {}

// A part is often left before its end (the scan stopped at the wanted row); closing it then
// reports nothing worth knowing. Damage is reported by read() as the data is inflated.
ZipMember::~ZipMember() {
  const std::lock_guard lock(archiveLock_);
  zip_fclose(file_);
}

std::size_t ZipMember::read(char* buffer, std::size_t size) {
  std::unique_lock lock(archiveLock_);
  const zip_int64_t got = zip_fread(file_, buffer, size);
  if (got < 0) {
    const std::string why = zip_file_strerror(file_);
    lock.unlock();
    failPartUnreadable(partName_, fileName_, why);
  }
  return static_cast<std::size_t>(got);
}

}  // namespace quenbrax
