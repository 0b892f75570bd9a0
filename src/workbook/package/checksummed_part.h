// A part's bytes passed on while their CRC-32 is carried along, and compared with the checksum
// the archive states once the part has ended. It lets the checksum be computed by the consumer's
// thread while the part is inflated ahead in another (see ZipPackage::openLargePartReadAhead);
// the failure is the part inflater's own, in the same words. ChecksummedPart owns the reader it
// draws from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "workbook/package/part_source.h"
#include "workbook/package/raw_inflater.h"

namespace quenbrax {

class ChecksummedPart final : public PartSource {
 public:
  // `statedCrc` is the archive's CRC-32 of the content, computed with `library`'s function.
  ChecksummedPart(PartReader part, std::uint32_t statedCrc, RawInflater::Library library);

  // As the part's read; at its end, a checksum that differs from the stated one fails with
  // kMalformedWorkbook naming the part.
  std::size_t read(char* buffer, std::size_t size) override;

 private:
  PartReader part_;
  std::uint32_t statedCrc_;
  RawInflater::Library library_;
  std::uint32_t crc_ = 0;
  bool ended_ = false;
};

}  // namespace quenbrax
