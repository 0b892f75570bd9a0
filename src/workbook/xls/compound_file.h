// The compound file (OLE structured storage) that holds a legacy .xls workbook: its header, the
// sector allocation table (FAT, found through the header's and the DIFAT's sector lists), the
// mini FAT and mini stream of the small streams, and the directory of the root storage. Every
// number the file gives is checked before it is used: a chain that loops, points past the end of
// the file or is shorter than its stream fails, never hangs. The tables are held (the FAT costs 4
// bytes per 512-byte sector of the file); a stream's bytes are read from the source as they are
// asked for, never held whole. CompoundFile borrows the ByteSource, which must outlive it and the
// streams it opens.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "workbook/byte_source.h"

namespace quenbrax::xls {

// The first eight bytes of every compound file.
inline constexpr unsigned char kCompoundFileSignature[8] = {0xD0, 0xCF, 0x11, 0xE0,
                                                            0xA1, 0xB1, 0x1A, 0xE1};

// True when `start` (the file's first bytes) begins with kCompoundFileSignature.
bool isCompoundFileSignature(std::string_view start);

// One stream of the compound file, read at any offset. Cheap to copy: it holds where each of its
// sectors lies in the file (8 bytes per sector), not the bytes.
class CompoundStream {
 public:
  CompoundStream() = default;

  std::uint64_t size() const { return size_; }
  // The stream's name, for failure descriptions.
  const std::string& name() const { return name_; }
  // Reads up to `size` bytes at stream offset `offset` into `out` and returns how many: fewer
  // only at the end of the stream. Fails with kMalformedWorkbook when the file ends before the
  // stream does, and with kWorkbookNotReadable when the source cannot be read.
  std::size_t read(std::uint64_t offset, unsigned char* out, std::size_t size) const;

 private:
  friend class CompoundFile;
  ByteSource* source_ = nullptr;
  std::string name_;
  std::uint64_t size_ = 0;
  std::uint32_t blockSize_ = 512;           // a sector, or a 64-byte mini sector
  std::vector<std::uint64_t> blockStarts_;  // file offset of each block, in stream order
};

class CompoundFile {
 public:
  enum class EntryType { kStorage, kStream };
  struct Entry {
    std::string name;  // UTF-8, as the directory spells it
    EntryType type = EntryType::kStream;
    std::uint32_t startSector = 0;
    std::uint64_t size = 0;
  };

  // Reads the header, the FAT, the mini FAT and the root storage's directory entries. Fails with
  // kWorkbookNotReadable when the source cannot be read, and with kMalformedWorkbook naming what
  // is wrong for a header, table or directory that breaks the format.
  static CompoundFile open(ByteSource& source);

  // The entries directly inside the root storage, in directory order.
  const std::vector<Entry>& rootEntries() const { return rootEntries_; }
  // The root entry named `name` (compared without regard to ASCII case), or nothing.
  std::optional<Entry> find(std::string_view name) const;
  // The stream `entry` (one of rootEntries()). Fails with kMalformedWorkbook when its sector
  // chain loops, leaves the file or ends before the stream's size.
  CompoundStream openStream(const Entry& entry) const;

 private:
  explicit CompoundFile(ByteSource& source) : source_(&source) {}

  // The sectors of the chain from `start`, at most `limit` of them (all when limit is absent);
  // fails when the chain loops, names a sector past the file or (with a limit) ends early.
  std::vector<std::uint32_t> chain(std::uint32_t start, std::optional<std::uint64_t> limit,
                                   const std::string& what) const;
  std::vector<std::uint32_t> miniChain(std::uint32_t start, std::uint64_t count,
                                       const std::string& what) const;
  void readAt(std::uint64_t offset, unsigned char* out, std::size_t size,
              const std::string& what) const;
  [[noreturn]] void damaged(const std::string& what) const;

  ByteSource* source_;
  std::string fileName_;
  std::uint64_t fileSize_ = 0;
  std::uint32_t sectorSize_ = 512;
  std::uint32_t miniCutoff_ = 4096;
  std::uint64_t sectorCount_ = 0;  // sectors after the header that the file holds, whole or part
  std::vector<std::uint32_t> fat_;
  std::vector<std::uint32_t> miniFat_;
  CompoundStream miniStream_;  // the root entry's stream, which holds the mini sectors
  std::vector<Entry> rootEntries_;
};

}  // namespace quenbrax::xls
