#include "workbook/xls/compound_file.h"

#include <algorithm>
#include <cstring>

#include "failure.h"
#include "workbook/cell_text.h"
#include "workbook/reader_failures.h"

namespace quenbrax::xls {

namespace {

constexpr std::uint32_t kFreeSector = 0xFFFFFFFF;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kMaxRegularSector = 0xFFFFFFFA;
constexpr std::uint32_t kNoEntry = 0xFFFFFFFF;
constexpr std::size_t kHeaderSize = 512;
constexpr std::size_t kEntrySize = 128;
constexpr std::uint32_t kMiniSectorSize = 64;
constexpr int kHeaderDifatEntries = 109;

std::uint32_t le16(const unsigned char* p) { return p[0] | (p[1] << 8u); }
std::uint32_t le32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::string sectorText(std::uint32_t sector) { return "sector " + std::to_string(sector); }

[[noreturn]] void unreadable(const std::string& fileName) {
  throw Failure(FailureCode::kWorkbookNotReadable,
                fileName + " cannot be read; check that the file is not damaged");
}

// A directory entry's name: UTF-16LE code units, `bytes` long with the terminating null.
std::string entryName(const unsigned char* entry, std::uint32_t bytes) {
  std::string name;
  const std::uint32_t units = std::min<std::uint32_t>(bytes, 64) / 2;
  for (std::uint32_t i = 0; i < units; ++i) {
    char32_t unit = le16(entry + 2 * i);
    if (unit == 0) break;
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units) {
      const char32_t low = le16(entry + 2 * (i + 1));
      if (low >= 0xDC00 && low <= 0xDFFF) {
        unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
    }
    if (unit >= 0xD800 && unit <= 0xDFFF) unit = 0xFFFD;
    appendUtf8(name, unit);
  }
  return name;
}

}  // namespace

bool isCompoundFileSignature(std::string_view start) {
  return start.size() >= sizeof kCompoundFileSignature &&
         std::memcmp(start.data(), kCompoundFileSignature, sizeof kCompoundFileSignature) == 0;
}

std::size_t CompoundStream::read(std::uint64_t offset, unsigned char* out, std::size_t size) const {
  if (offset >= size_) return 0;
  const std::size_t wanted =
      static_cast<std::size_t>(std::min<std::uint64_t>(size, size_ - offset));
  std::size_t done = 0;
  while (done < wanted) {
    const std::uint64_t at = offset + done;
    std::size_t block = static_cast<std::size_t>(at / blockSize_);
    const std::uint64_t start = blockStarts_[block] + at % blockSize_;
    std::uint64_t length = blockSize_ - at % blockSize_;
    // Sectors that follow each other in the file are read in one go.
    while (length < wanted - done && block + 1 < blockStarts_.size() &&
           blockStarts_[block + 1] == blockStarts_[block] + blockSize_) {
      ++block;
      length += blockSize_;
    }
    const auto take = static_cast<std::size_t>(std::min<std::uint64_t>(length, wanted - done));
    std::error_code error;
    const std::size_t got =
        readFully(*source_, start, reinterpret_cast<char*>(out + done), take, error);
    if (error) unreadable(source_->path().string());
    if (got != take) {
      failDamaged("The stream " + name_ + " of " + source_->path().string() +
                  " runs past the end of the file");
    }
    done += take;
  }
  return wanted;
}

void CompoundFile::damaged(const std::string& what) const {
  failDamaged("The compound file " + fileName_ + " is broken: " + what);
}

void CompoundFile::readAt(std::uint64_t offset, unsigned char* out, std::size_t size,
                          const std::string& what) const {
  if (offset > fileSize_ || size > fileSize_ - offset)
    damaged(what + " lies past the end of the file");
  std::error_code error;
  const std::size_t got = readFully(*source_, offset, reinterpret_cast<char*>(out), size, error);
  if (error) unreadable(fileName_);
  if (got != size) damaged(what + " lies past the end of the file");
}

std::vector<std::uint32_t> CompoundFile::chain(std::uint32_t start,
                                               std::optional<std::uint64_t> limit,
                                               const std::string& what) const {
  std::vector<std::uint32_t> sectors;
  if (limit && *limit > sectorCount_) {
    damaged(what + " needs " + std::to_string(*limit) + " sectors, more than the file's " +
            std::to_string(sectorCount_));
  }
  std::vector<bool> visited(static_cast<std::size_t>(sectorCount_), false);
  std::uint32_t sector = start;
  while (!limit || sectors.size() < *limit) {
    if (sector == kEndOfChain) {
      if (limit)
        damaged(what + " ends after " + std::to_string(sectors.size()) + " of its " +
                std::to_string(*limit) + " sectors");
      break;
    }
    if (sector > kMaxRegularSector || sector >= sectorCount_) {
      damaged(what + " names " + sectorText(sector) + ", which the file does not have");
    }
    if (visited[sector]) damaged(what + " loops back to " + sectorText(sector));
    visited[sector] = true;
    sectors.push_back(sector);
    if (sector >= fat_.size()) {
      damaged(what + " passes " + sectorText(sector) + ", which lies past the allocation table");
    }
    sector = fat_[sector];
  }
  return sectors;
}

std::vector<std::uint32_t> CompoundFile::miniChain(std::uint32_t start, std::uint64_t count,
                                                   const std::string& what) const {
  const std::uint64_t miniSectors = miniStream_.size() / kMiniSectorSize;
  if (count > miniSectors) {
    damaged(what + " needs " + std::to_string(count) + " mini sectors, more than the mini " +
            "stream's " + std::to_string(miniSectors));
  }
  std::vector<std::uint32_t> sectors;
  std::vector<bool> visited(static_cast<std::size_t>(miniSectors), false);
  std::uint32_t sector = start;
  while (sectors.size() < count) {
    if (sector == kEndOfChain) {
      damaged(what + " ends after " + std::to_string(sectors.size()) + " of its " +
              std::to_string(count) + " mini sectors");
    }
    if (sector >= miniSectors || sector >= miniFat_.size()) {
      damaged(what + " names mini " + sectorText(sector) + ", which the mini stream lacks");
    }
    if (visited[sector]) damaged(what + " loops back to mini " + sectorText(sector));
    visited[sector] = true;
    sectors.push_back(sector);
    sector = miniFat_[sector];
  }
  return sectors;
}

CompoundFile CompoundFile::open(ByteSource& source) {
  CompoundFile file(source);
  file.fileName_ = source.path().string();
  file.fileSize_ = source.size();

  unsigned char header[kHeaderSize];
  file.readAt(0, header, kHeaderSize, "the header");
  if (!isCompoundFileSignature(std::string_view(reinterpret_cast<char*>(header), 8))) {
    file.damaged("it lacks the compound file signature");
  }
  const std::uint32_t shift = le16(header + 0x1E);
  if (shift != 9 && shift != 12) {
    file.damaged("the header gives the sector size 2^" + std::to_string(shift) +
                 ", neither 512 nor 4096 bytes");
  }
  if (le16(header + 0x20) != 6) {
    file.damaged("the header gives the mini sector size 2^" + std::to_string(le16(header + 0x20)) +
                 ", not 64 bytes");
  }
  file.sectorSize_ = 1u << shift;
  file.miniCutoff_ = le32(header + 0x38);
  file.sectorCount_ =
      file.fileSize_ <= file.sectorSize_
          ? 0
          : (file.fileSize_ - file.sectorSize_ + file.sectorSize_ - 1) / file.sectorSize_;

  // The FAT's sectors: the first 109 listed in the header, the rest in the DIFAT chain, whose
  // sectors each list sectorSize/4 - 1 and end with the next DIFAT sector.
  const std::uint32_t fatSectors = le32(header + 0x2C);
  if (fatSectors > file.sectorCount_) {
    file.damaged("the header counts " + std::to_string(fatSectors) +
                 " allocation table sectors, more than the file's " +
                 std::to_string(file.sectorCount_));
  }
  std::vector<std::uint32_t> fatList;
  // Entries that name no sector (free ones) are passed over, as in the DIFAT sectors' tails.
  for (int i = 0; i < kHeaderDifatEntries && fatList.size() < fatSectors; ++i) {
    const std::uint32_t entry = le32(header + 0x4C + 4 * i);
    if (entry <= kMaxRegularSector) fatList.push_back(entry);
  }
  std::vector<unsigned char> sector(file.sectorSize_);
  std::uint32_t difat = le32(header + 0x44);
  std::vector<bool> visited(static_cast<std::size_t>(file.sectorCount_), false);
  const std::uint32_t perDifat = file.sectorSize_ / 4 - 1;
  while (fatList.size() < fatSectors) {
    if (difat > kMaxRegularSector || difat >= file.sectorCount_) {
      file.damaged("the DIFAT chain names " + sectorText(difat) + " before it lists all " +
                   std::to_string(fatSectors) + " allocation table sectors");
    }
    if (visited[difat]) file.damaged("the DIFAT chain loops back to " + sectorText(difat));
    visited[difat] = true;
    file.readAt((static_cast<std::uint64_t>(difat) + 1) * file.sectorSize_, sector.data(),
                file.sectorSize_, "DIFAT " + sectorText(difat));
    for (std::uint32_t i = 0; i < perDifat && fatList.size() < fatSectors; ++i) {
      const std::uint32_t entry = le32(sector.data() + 4 * i);
      if (entry <= kMaxRegularSector) fatList.push_back(entry);
    }
    difat = le32(sector.data() + 4 * perDifat);
  }
  const std::uint32_t perFat = file.sectorSize_ / 4;
  file.fat_.reserve(static_cast<std::size_t>(fatSectors) * perFat);
  for (const std::uint32_t fatSector : fatList) {
    if (fatSector > kMaxRegularSector || fatSector >= file.sectorCount_) {
      file.damaged("the allocation table is said to lie in " + sectorText(fatSector) +
                   ", which the file does not have");
    }
    file.readAt((static_cast<std::uint64_t>(fatSector) + 1) * file.sectorSize_, sector.data(),
                file.sectorSize_, "allocation table " + sectorText(fatSector));
    for (std::uint32_t i = 0; i < perFat; ++i) file.fat_.push_back(le32(sector.data() + 4 * i));
  }

  // The directory: a chain of 128-byte entries, read through a stream of its own.
  CompoundStream directory;
  directory.source_ = file.source_;
  directory.name_ = "(directory)";
  directory.blockSize_ = file.sectorSize_;
  for (const std::uint32_t s : file.chain(le32(header + 0x30), std::nullopt, "the directory")) {
    directory.blockStarts_.push_back((static_cast<std::uint64_t>(s) + 1) * file.sectorSize_);
  }
  directory.size_ = directory.blockStarts_.size() * static_cast<std::uint64_t>(file.sectorSize_);
  const std::uint64_t entryCount = directory.size_ / kEntrySize;
  if (entryCount == 0) file.damaged("the directory is empty");
  const bool version3 = shift == 9;
  auto readEntry = [&](std::uint64_t id, unsigned char* entry) {
    directory.read(id * kEntrySize, entry, kEntrySize);
  };
  auto toEntry = [&](const unsigned char* entry) {
    Entry result;
    result.name = entryName(entry, le16(entry + 0x40));
    result.type = entry[0x42] == 1 ? EntryType::kStorage : EntryType::kStream;
    result.startSector = le32(entry + 0x74);
    // Version 3 files may leave garbage in the size's high half.
    result.size = le32(entry + 0x78);
    if (!version3) result.size |= static_cast<std::uint64_t>(le32(entry + 0x7C)) << 32;
    return result;
  };

  unsigned char entry[kEntrySize];
  readEntry(0, entry);
  if (entry[0x42] != 5) file.damaged("the directory's first entry is no root entry");
  const Entry root = toEntry(entry);
  const std::uint32_t firstChild = le32(entry + 0x4C);

  // The mini stream lives in the root entry's sectors; the mini FAT chains its 64-byte sectors.
  if (root.size > 0) {
    const std::uint64_t count = (root.size + file.sectorSize_ - 1) / file.sectorSize_;
    file.miniStream_.source_ = file.source_;
    file.miniStream_.name_ = "(mini stream)";
    file.miniStream_.blockSize_ = file.sectorSize_;
    file.miniStream_.size_ = root.size;
    for (const std::uint32_t s : file.chain(root.startSector, count, "the mini stream")) {
      file.miniStream_.blockStarts_.push_back((static_cast<std::uint64_t>(s) + 1) *
                                              file.sectorSize_);
    }
  }
  const std::uint32_t miniFatSectors = le32(header + 0x40);
  if (miniFatSectors > 0) {
    for (const std::uint32_t s : file.chain(le32(header + 0x3C), miniFatSectors, "the mini FAT")) {
      file.readAt((static_cast<std::uint64_t>(s) + 1) * file.sectorSize_, sector.data(),
                  file.sectorSize_, "mini FAT " + sectorText(s));
      for (std::uint32_t i = 0; i < perFat; ++i) {
        file.miniFat_.push_back(le32(sector.data() + 4 * i));
      }
    }
  }

  // The root storage's children: a tree through the entries' left and right siblings.
  std::vector<bool> seen(static_cast<std::size_t>(entryCount), false);
  seen[0] = true;
  std::vector<std::uint32_t> pending;
  if (firstChild != kNoEntry) pending.push_back(firstChild);
  std::vector<std::pair<std::uint32_t, Entry>> children;
  while (!pending.empty()) {
    const std::uint32_t id = pending.back();
    pending.pop_back();
    if (id >= entryCount) {
      file.damaged("the directory names entry " + std::to_string(id) + " of its " +
                   std::to_string(entryCount));
    }
    if (seen[id])
      file.damaged("the directory's tree reaches entry " + std::to_string(id) + " twice");
    seen[id] = true;
    readEntry(id, entry);
    const std::uint32_t left = le32(entry + 0x44);
    const std::uint32_t right = le32(entry + 0x48);
    if (entry[0x42] == 1 || entry[0x42] == 2) children.emplace_back(id, toEntry(entry));
    if (left != kNoEntry) pending.push_back(left);
    if (right != kNoEntry) pending.push_back(right);
  }
  std::sort(children.begin(), children.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& child : children) file.rootEntries_.push_back(std::move(child.second));
  return file;
}

std::optional<CompoundFile::Entry> CompoundFile::find(std::string_view name) const {
  for (const Entry& entry : rootEntries_) {
    if (equalsIgnoringAsciiCase(entry.name, name)) return entry;
  }
  return std::nullopt;
}

CompoundStream CompoundFile::openStream(const Entry& entry) const {
  CompoundStream stream;
  stream.source_ = source_;
  stream.name_ = entry.name;
  stream.size_ = entry.size;
  if (entry.size == 0) return stream;
  const std::string what = "the chain of stream " + entry.name;
  if (entry.size < miniCutoff_) {
    stream.blockSize_ = kMiniSectorSize;
    const std::uint64_t count = (entry.size + kMiniSectorSize - 1) / kMiniSectorSize;
    for (const std::uint32_t mini : miniChain(entry.startSector, count, what)) {
      const std::uint64_t at = static_cast<std::uint64_t>(mini) * kMiniSectorSize;
      stream.blockStarts_.push_back(miniStream_.blockStarts_[at / sectorSize_] + at % sectorSize_);
    }
  } else {
    stream.blockSize_ = sectorSize_;
    const std::uint64_t count = (entry.size + sectorSize_ - 1) / sectorSize_;
    for (const std::uint32_t s : chain(entry.startSector, count, what)) {
      stream.blockStarts_.push_back((static_cast<std::uint64_t>(s) + 1) * sectorSize_);
    }
  }
  return stream;
}

}  // namespace quenbrax::xls
