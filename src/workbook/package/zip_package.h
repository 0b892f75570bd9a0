// The zip container of a workbook package, opened read-only through libzip. ZipPackage owns the
// archive handle and an index of its member names, normalised as OPC part names are compared:
// backslashes become '/', no leading '/', ASCII letters without regard to case. The part readers
// it opens inflate one member each in chunks; they borrow the package, which must outlive them.
// libzip's archive handle is not safe to use from two threads at once, and a part may be read
// ahead in a worker thread (see ReadAhead): every call into libzip on the archive, the readers'
// included, holds the package's archive lock. Move-only.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "workbook/byte_source.h"
#include "workbook/package/part_source.h"
#include "workbook/package/raw_inflater.h"
#include "workbook/package/read_ahead.h"

struct zip;

namespace quenbrax {

// The index key of a part name: "/XL\\Workbook.xml" gives "xl/workbook.xml".
std::string partKey(std::string_view partName);

class ZipPackage {
 public:
  // Opens the zip archive whose bytes `source` gives; the package owns the source from then on.
  // Fails with kWorkbookNotReadable when the bytes cannot be read, kNotAWorkbook when they are no
  // zip archive or a damaged one, kMalformedWorkbook when two members name the same part.
  static ZipPackage open(std::unique_ptr<ByteSource> source);

  ZipPackage(ZipPackage&& other) noexcept;
  ZipPackage& operator=(ZipPackage&& other) noexcept;
  ZipPackage(const ZipPackage&) = delete;
  ZipPackage& operator=(const ZipPackage&) = delete;
  ~ZipPackage();

  bool hasPart(std::string_view partName) const;
  // Opens the part for reading. Fails with kMalformedWorkbook when there is no such part or it
  // cannot be opened (an unsupported compression method, for example); damage in the member
  // (bad data, a bad checksum, which libzip finds at its end) fails as the reader reaches it.
  PartReader openPart(std::string_view partName) const;
  // As openPart, for a part that may be large (the sheet, the shared strings): a stored or
  // deflated member is read through PartInflater, which costs less per byte than libzip's
  // reading, inflated by `library`; others as openPart.
  PartReader openLargePart(std::string_view partName,
                           RawInflater::Library library = RawInflater::defaultLibrary()) const;
  // As openLargePart, the part read ahead in a worker thread as `options` say (see ReadAhead):
  // the worker inflates and checks the size, the reader's thread computes the checksum as the
  // bytes come. The bytes and the failures, and where they come, are openLargePart's.
  PartReader openLargePartReadAhead(
      std::string_view partName, const ReadAheadOptions& options,
      RawInflater::Library library = RawInflater::defaultLibrary()) const;
  // The whole content of a small part, at most `limit` bytes (longer parts fail with
  // kMalformedWorkbook); nothing when the part is absent.
  std::optional<std::string> readSmallPart(std::string_view partName, std::size_t limit) const;

  // The file name used in failure descriptions.
  const std::string& fileName() const { return fileName_; }

  // Gives back the archive handle; the package can no longer be read.
  void close();
  bool isOpen() const { return archive_ != nullptr; }

 private:
  ZipPackage(zip* archive, std::string fileName);
  // openLargePart, read ahead when `readAhead` is given.
  PartReader openInflated(std::string_view partName, RawInflater::Library library,
                          const ReadAheadOptions* readAhead) const;

  zip* archive_ = nullptr;
  std::unique_ptr<std::mutex> archiveLock_;  // held around every libzip call on archive_
  std::string fileName_;
  std::unordered_map<std::string, unsigned long long> index_;  // partKey → member index
};

}  // namespace quenbrax
