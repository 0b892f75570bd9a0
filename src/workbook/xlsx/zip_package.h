// The zip container of a workbook package, opened read-only through libzip. ZipPackage owns the
// archive handle and an index of its member names, normalised as OPC part names are compared:
// backslashes become '/', no leading '/', ASCII letters without regard to case. ZipPartReader
// owns one open member and inflates it in chunks; it borrows the package, which must outlive it.
// Both are move-only.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

struct zip;
struct zip_file;

namespace quenbrax::xlsx {

// The index key of a part name: "/XL\\Workbook.xml" gives "xl/workbook.xml".
std::string partKey(std::string_view partName);

// Bytes of a part from somewhere other than libzip's own reading: a stage that passes on only
// some of another reader's bytes, for example. read() behaves as ZipPartReader::read.
class PartSource {
 public:
  virtual ~PartSource() = default;
  virtual std::size_t read(char* buffer, std::size_t size) = 0;
};

class ZipPartReader {
 public:
  // A reader of part `partName` of `fileName` whose bytes come from `source`, which it owns.
  ZipPartReader(std::unique_ptr<PartSource> source, std::string partName, std::string fileName);
  ZipPartReader(ZipPartReader&& other) noexcept;
  ZipPartReader& operator=(ZipPartReader&& other) noexcept;
  ZipPartReader(const ZipPartReader&) = delete;
  ZipPartReader& operator=(const ZipPartReader&) = delete;
  ~ZipPartReader();

  // Inflates up to `size` bytes into `buffer`; returns how many, 0 at the end of the part. A
  // damaged member (bad data, bad checksum, which libzip reports at the end) fails with
  // kMalformedWorkbook naming the part and the file.
  std::size_t read(char* buffer, std::size_t size);

  const std::string& partName() const { return partName_; }
  const std::string& fileName() const { return fileName_; }

 private:
  friend class ZipPackage;
  ZipPartReader(zip_file* file, std::string partName, std::string fileName);

  zip_file* file_ = nullptr;
  std::unique_ptr<PartSource> source_;  // instead of file_, when set
  std::string partName_;
  std::string fileName_;
};

class ZipPackage {
 public:
  // Opens the zip archive at `path`. Fails with kWorkbookNotReadable when the file cannot be
  // read, kNotAWorkbook when it is no zip archive or a damaged one, kMalformedWorkbook when two
  // members name the same part.
  static ZipPackage open(const std::filesystem::path& path);

  ZipPackage(ZipPackage&& other) noexcept;
  ZipPackage& operator=(ZipPackage&& other) noexcept;
  ZipPackage(const ZipPackage&) = delete;
  ZipPackage& operator=(const ZipPackage&) = delete;
  ~ZipPackage();

  bool hasPart(std::string_view partName) const;
  // Opens the part for reading. Fails with kMalformedWorkbook when there is no such part or it
  // cannot be opened (an unsupported compression method, for example).
  ZipPartReader openPart(std::string_view partName) const;
  // As openPart, for a part that may be large (the sheet): a stored or deflated member is read
  // through PartInflater, which costs less per byte than libzip's reading; others as openPart.
  ZipPartReader openLargePart(std::string_view partName) const;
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

  zip* archive_ = nullptr;
  std::string fileName_;
  std::unordered_map<std::string, unsigned long long> index_;  // partKey → member index
};

}  // namespace quenbrax::xlsx
