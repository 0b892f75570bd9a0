/*
 * Folds each byte it passes on into a running CRC-32 and compares the result only in the read that
 * finds the part's end.
 */
#include "workbook/package/checksummed_part.h"

#include <utility>

#include "workbook/reader_failures.h"

namespace quenbrax {

ChecksummedPart::ChecksummedPart(PartReader part, std::uint32_t statedCrc,
                                 RawInflater::Library library)
    : part_(std::move(part)), statedCrc_(statedCrc), library_(library) {}

std::size_t ChecksummedPart::read(char* buffer, std::size_t size) {
  // A zero-size read must not reach the part, whose 0 would be taken for its end.
  if (ended_ || size == 0) return 0;
  const std::size_t got = part_.read(buffer, size);
  if (got > 0) {
    crc_ = RawInflater::crc32(library_, crc_, {buffer, got});
    return got;
  }
  ended_ = true;
  if (crc_ != statedCrc_) {
    failPartUnreadable(part_.partName(), part_.fileName(), "its CRC-32 checksum does not match");
  }
  return 0;
}

}  // namespace quenbrax
