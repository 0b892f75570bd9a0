/*
 * Tells a workbook's format from its content in two stages. sniffFormat reads the first eight
 * bytes: a zip signature is accepted at once, while an OLE signature makes CompoundFile gather the
 * allocation table's sectors, follow the directory's chain through that table and return the entry
 * names, which then decide the result. packageFormat refines the zip case once the archive is
 * open, by its "mimetype" member. A file that no branch accepts ends in a Failure with a message
 * for the user.
 */
#include "workbook/format_sniffer.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "failure.h"
#include "workbook/cell_text.h"

namespace quenbrax {

namespace {

constexpr unsigned char kOleSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
// Sector numbers up to this value count as real sectors; larger ones are markers such as
// kEndOfChain or an unused slot.
constexpr std::uint32_t kMaxRegularSector = 0xFFFFFFFA;
constexpr int kHeaderDifatEntries = 109;

[[noreturn]] void notAWorkbook(const std::string& fileName, const std::string& what) {
  throw Failure(FailureCode::kNotAWorkbook,
                fileName + " is not an .xlsx or .xlsm workbook (" + what +
                    "); choose a workbook saved by a spreadsheet program as .xlsx");
}

// Just enough of the compound file format (MS-CFB) to list the names in its directory.
class CompoundFile {
 public:
  // Keeps a reference, so the source must outlive this object.
  explicit CompoundFile(ByteSource& source) : source_(source), fileSize_(source.size()) {}

  // The names of all directory entries, in ASCII-folded form; nothing when the file is damaged.
  std::optional<std::vector<std::string>> entryNames() {
    std::array<unsigned char, 512> header{};
    if (!readAt(0, header.data(), header.size())) return std::nullopt;
    // The sector size is stored as a power of two: 9 gives 512 bytes and 12 gives 4096; any other
    // value counts as damage.
    const unsigned shift = le16(header.data() + 0x1E);
    if (shift != 9 && shift != 12) return std::nullopt;
    sectorSize_ = 1u << shift;
    sectorCount_ = fileSize_ / sectorSize_;
    // The sectors that hold the allocation table: 109 in the header, more in a DIFAT chain.
    std::uint32_t difatSector = le32(header.data() + 0x44);
    for (int i = 0; i < kHeaderDifatEntries; ++i) {
      // The order of fatSectors_ matters, as fatEntry finds a table sector by its position in the
      // list.
      const std::uint32_t sector = le32(header.data() + 0x4C + 4 * i);
      if (sector <= kMaxRegularSector) fatSectors_.push_back(sector);
    }
    std::vector<unsigned char> buffer(sectorSize_);
    std::uint64_t steps = 0;
    while (difatSector <= kMaxRegularSector) {
      // A chain without repeats cannot have more links than the file has sectors, so this bound
      // ends a chain that loops back on itself.
      if (++steps > sectorCount_ || !readSector(difatSector, buffer.data())) return std::nullopt;
      // The last four bytes of a DIFAT sector link to the next one, so a 512-byte sector holds 127
      // entries and the link at byte 508.
      const std::uint32_t perSector = sectorSize_ / 4 - 1;
      for (std::uint32_t i = 0; i < perSector; ++i) {
        const std::uint32_t sector = le32(buffer.data() + 4 * i);
        if (sector <= kMaxRegularSector) fatSectors_.push_back(sector);
      }
      difatSector = le32(buffer.data() + 4 * perSector);
    }
    // The directory: a chain of sectors of 128-byte entries.
    std::vector<std::string> names;
    std::uint32_t sector = le32(header.data() + 0x30);
    steps = 0;
    // Only kEndOfChain ends the directory normally; any other marker in the chain makes the whole
    // result nothing.
    while (sector != kEndOfChain) {
      if (sector > kMaxRegularSector || ++steps > sectorCount_ ||
          !readSector(sector, buffer.data())) {
        return std::nullopt;
      }
      for (std::uint32_t at = 0; at + 128 <= sectorSize_; at += 128) {
        const unsigned char* entry = buffer.data() + at;
        const unsigned type = entry[0x42];
        const unsigned length = le16(entry + 0x40);
        // Type 0 marks an unused entry. The upper limit of 64 keeps the name loop within the name
        // field, which ends where the length is stored (0x40).
        if (type == 0 || length < 2 || length > 64) continue;
        std::string name;
        // The length counts bytes of UTF-16, the terminating null included.
        for (unsigned k = 0; k + 1 < length / 2; ++k) {
          const unsigned unit = le16(entry + 2 * k);
          if (unit == 0) break;
          // A non-ASCII unit becomes '?', which none of the names sniffFormat looks for contains,
          // so it cannot cause a false match.
          name += asciiLower(unit < 0x80 ? static_cast<char>(unit) : '?');
        }
        names.push_back(name);
      }
      const std::optional<std::uint32_t> next = fatEntry(sector);
      if (!next) return std::nullopt;
      sector = *next;
    }
    return names;
  }

 private:
  static unsigned le16(const unsigned char* p) { return p[0] | (p[1] << 8); }
  static std::uint32_t le32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
  }

  bool readAt(std::uint64_t offset, unsigned char* out, std::size_t size) {
    if (offset + size > fileSize_) return false;
    std::error_code error;
    const std::size_t got = readFully(source_, offset, reinterpret_cast<char*>(out), size, error);
    return !error && got == size;
  }
  bool readSector(std::uint32_t sector, unsigned char* out) {
    // The header takes up the space of one sector, hence the + 1: with 512-byte sectors, sector 0
    // starts at byte 512.
    return readAt((static_cast<std::uint64_t>(sector) + 1) * sectorSize_, out, sectorSize_);
  }
  // Looks up the sector that follows `sector` in its chain. With 512-byte sectors a table sector
  // holds 128 entries, so sector 300 is entry 44 of the third table sector, at byte 176 in it.
  std::optional<std::uint32_t> fatEntry(std::uint32_t sector) {
    const std::uint32_t perSector = sectorSize_ / 4;
    const std::size_t which = sector / perSector;
    if (which >= fatSectors_.size()) return std::nullopt;
    unsigned char value[4];
    const std::uint64_t offset =
        (static_cast<std::uint64_t>(fatSectors_[which]) + 1) * sectorSize_ +
        4ull * (sector % perSector);
    if (!readAt(offset, value, 4)) return std::nullopt;
    return le32(value);
  }

  ByteSource& source_;
  std::uint64_t fileSize_ = 0;
  std::uint32_t sectorSize_ = 512;
  std::uint64_t sectorCount_ = 0;
  std::vector<std::uint32_t> fatSectors_;
};

}  // namespace

WorkbookFormat sniffFormat(ByteSource& source) {
  const std::string fileName = source.path().string();
  unsigned char start[8] = {};
  std::error_code error;
  const std::size_t got = readFully(source, 0, reinterpret_cast<char*>(start), sizeof start, error);
  if (error) {
    throw Failure(FailureCode::kWorkbookNotReadable,
                  fileName + " cannot be read; check that the file is not damaged");
  }
  // "PK" 3 4 starts an archive's first member; "PK" 5 6 is the end record, which comes first in an
  // archive without members.
  if (got >= 4 && start[0] == 'P' && start[1] == 'K' &&
      ((start[2] == 3 && start[3] == 4) || (start[2] == 5 && start[3] == 6))) {
    return WorkbookFormat::kXlsx;
  }
  if (got == sizeof start && std::equal(start, start + 8, kOleSignature)) {
    const std::optional<std::vector<std::string>> names = CompoundFile(source).entryNames();
    if (!names) notAWorkbook(fileName, "a damaged OLE compound file");
    // This search runs over all names before the one for a workbook stream, so an encrypted
    // package is reported as such wherever its entry stands in the directory.
    for (const std::string& name : *names) {
      if (name == "encryptedpackage") {
        throw Failure(FailureCode::kPasswordProtected,
                      fileName +
                          " is protected by a password; save it without a password as "
                          ".xlsx and try again");
      }
    }
    for (const std::string& name : *names) {
      // The names arrive in lower case from entryNames, so the literals must be lower case too.
      if (name == "workbook" || name == "book") return WorkbookFormat::kXls;
    }
    // A Word or PowerPoint document, say: a compound file, but no workbook in it.
    throw Failure(FailureCode::kUnsupportedFormat,
                  fileName +
                      " is an OLE compound file without a workbook (a Word document, say), which "
                      "is not read; save it as .xlsx and try again");
  }
  notAWorkbook(fileName, got == 0 ? "the file is empty" : "the file is not a zip archive");
}

WorkbookFormat packageFormat(const ZipPackage& package) {
  if (!package.hasPart("mimetype")) return WorkbookFormat::kXlsx;
  PartReader reader = package.openPart("mimetype");
  char start[64];
  std::size_t got = 0;
  // A read may return fewer bytes than asked for, so it repeats until the buffer is full or the
  // member ends. The longer accepted type has 55 characters and fits in the 64.
  while (got < sizeof start) {
    const std::size_t more = reader.read(start + got, sizeof start - got);
    if (more == 0) break;
    got += more;
  }
  const std::string_view mimetype(start, got);
  // A template (.ots) holds its sheets as a spreadsheet does.
  const std::string_view type = trimXmlSpace(mimetype);
  if (type == "application/vnd.oasis.opendocument.spreadsheet" ||
      type == "application/vnd.oasis.opendocument.spreadsheet-template") {
    return WorkbookFormat::kOds;
  }
  // Reached only for types other than the two accepted above; the prefix catches the rest of the
  // OpenDocument family, such as text documents.
  if (mimetype.rfind("application/vnd.oasis.opendocument", 0) == 0) {
    throw Failure(FailureCode::kUnsupportedFormat,
                  package.fileName() +
                      " is an OpenDocument file, which is not read; save it as .xlsx and try "
                      "again");
  }
  return WorkbookFormat::kXlsx;
}

}  // namespace quenbrax
