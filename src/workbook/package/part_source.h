// The bytes of one part of the package, read front to back. PartSource is what every stage that
// yields a part's bytes implements: the zip member as libzip inflates it, the sheet's own
// inflater, the row skipper in front of the sheet's parser. PartReader owns one source and names
// the part and the file for failure descriptions. Move-only.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace quenbrax {

class PartSource {
 public:
  virtual ~PartSource() = default;
  // Up to `size` bytes of the part into `buffer`; how many, 0 only at its end (a short read is
  // not the end). Damage found on the way (bad data, a checksum or size that differs from the
  // stated one, a failed read) fails with kMalformedWorkbook naming the part and the file.
  virtual std::size_t read(char* buffer, std::size_t size) = 0;
};

class PartReader {
 public:
  PartReader(std::unique_ptr<PartSource> source, std::string partName, std::string fileName);
  PartReader(PartReader&&) noexcept;
  PartReader& operator=(PartReader&&) noexcept;
  ~PartReader();

  // As PartSource::read. A reader whose source has been moved away fails with kUnexpected.
  std::size_t read(char* buffer, std::size_t size);

  const std::string& partName() const { return partName_; }
  const std::string& fileName() const { return fileName_; }

 private:
  std::unique_ptr<PartSource> source_;
  std::string partName_;
  std::string fileName_;
};

}  // namespace quenbrax
