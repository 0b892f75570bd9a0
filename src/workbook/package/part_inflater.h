// One stored or deflated member of the zip package, inflated here rather than by libzip: libzip
// hands over the member's compressed bytes, the raw inflater (ISA-L where the build has it, else
// zlib) inflates them straight into the reader's buffer, and a running CRC-32 is compared with the
// one the archive states once the member ends (unless the reader checks it: ChecksummedPart).
// Output beyond the size the archive states is refused as it appears (a member that inflates
// without bound is a zip bomb), and a member that ends short of it fails too. PartInflater owns
// the open libzip member and the inflater. ZipPackage decides which members it reads (see
// openLargePart); its archive lock is held around every libzip call, so that the inflater may
// work in a thread of its own (see ReadAhead).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "workbook/package/part_source.h"
#include "workbook/package/raw_inflater.h"

struct zip_file;

namespace quenbrax {

class PartInflater final : public PartSource {
 public:
  enum class Method { kStored, kDeflated };

  // `file` is the member opened for its compressed bytes (ZIP_FL_COMPRESSED), read and closed
  // holding `archiveLock`; `size` and `crc` are what the archive states for its content, no `crc`
  // when the reader checks it (ChecksummedPart). The names go into failure descriptions.
  // `library` inflates and checksums the content.
  PartInflater(zip_file* file, std::mutex& archiveLock, Method method, std::uint64_t size,
               std::optional<std::uint32_t> crc, std::string partName, std::string fileName,
               RawInflater::Library library = RawInflater::defaultLibrary());
  ~PartInflater() override;
  PartInflater(const PartInflater&) = delete;
  PartInflater& operator=(const PartInflater&) = delete;

  // Up to `size` bytes of the content; 0 at its end. Bad data, data that ends early, a checksum
  // or size that differs from the stated one, and a failed read fail with kMalformedWorkbook
  // naming the part, in the same words whichever library inflates.
  std::size_t read(char* buffer, std::size_t size) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace quenbrax
