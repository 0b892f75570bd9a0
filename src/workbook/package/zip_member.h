// One member of the zip package as libzip inflates it: the way to read any part whose bytes need
// no stage of their own (see PartInflater for the sheet's). ZipMember owns the open libzip member
// and borrows the archive and its lock (see ZipPackage), which must outlive it.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>

#include "workbook/package/part_source.h"

struct zip_file;

namespace quenbrax {

class ZipMember final : public PartSource {
 public:
  // `file` is the open member, read and closed holding `archiveLock`; the names go into failure
  // descriptions.
  ZipMember(zip_file* file, std::mutex& archiveLock, std::string partName, std::string fileName);
  ZipMember(const ZipMember&) = delete;
  ZipMember& operator=(const ZipMember&) = delete;
  ~ZipMember() override;

  // As PartSource::read; damage libzip finds (bad data, a bad checksum, which it reports at the
  // end) fails with kMalformedWorkbook naming the part.
  std::size_t read(char* buffer, std::size_t size) override;

 private:
  zip_file* file_;
  std::mutex& archiveLock_;
  std::string partName_;
  std::string fileName_;
};

}  // namespace quenbrax
