/*
 * Encodes spreadsheet cells as BIFF record bytes, joins them into a workbook stream and wraps that
 * stream in a compound file. The biff functions return finished records, which a caller
 * concatenates into a sheet body and hands to XlsBuilder. Its setters mostly just store what they
 * are given; stream() lays out globals and sheets and fills in the sheet offsets once they are
 * known. file() passes the result to CompoundFileBuilder, whose build() assigns sectors, then
 * writes the tables that describe them. Multi-byte numbers go through u16, so the output is
 * little-endian on any host.
 */
#include "xls_builder.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace quenbrax::testing {

namespace biff {

// Bits above the low 16 are dropped without an error: 0x12345 gives the bytes 45 23.
std::string u16(unsigned value) {
  return std::string{static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}

std::string u32(std::uint32_t value) { return u16(value & 0xFFFF) + u16(value >> 16); }

// The low half goes first, so 1.0 (0x3FF0000000000000) ends in the bytes F0 3F.
std::string f64(double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return u32(static_cast<std::uint32_t>(bits)) + u32(static_cast<std::uint32_t>(bits >> 32));
}

// The length field has 16 bits, so longer data throws instead of being written with a wrapped
// length. Splitting long data over several records is left to the caller, as sst() does.
std::string record(std::uint16_t type, const std::string& data) {
  if (data.size() > 0xFFFF) throw std::runtime_error("a BIFF record holds at most 65535 bytes");
  return u16(type) + u16(static_cast<unsigned>(data.size())) + data;
}

// The lead byte gives the number of continuation bytes, each adding six bits: C4 8D becomes (4 <<
// 6) | 0x0D = 0x10D. Malformed input is not rejected: a sequence cut off by the end of the text
// yields the bits read so far.
std::u16string utf16(const std::string& text) {
  std::u16string units;
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    char32_t c = byte;
    int more = 0;
    if (byte >= 0xF0) {
      c = byte & 0x07;
      more = 3;
    } else if (byte >= 0xE0) {
      c = byte & 0x0F;
      more = 2;
    } else if (byte >= 0xC0) {
      c = byte & 0x1F;
      more = 1;
    }
    ++i;
    for (int k = 0; k < more && i < text.size(); ++k, ++i) {
      c = (c << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
    }
    // A code point beyond 16 bits takes two units: for U+1F600 the rest is 0xF600, giving D83D and
    // DE00. Counts taken from the result therefore count units, not characters.
    if (c >= 0x10000) {
      c -= 0x10000;
      units.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      units.push_back(static_cast<char16_t>(c));
    }
  }
  return units;
}

namespace {

// Covers units from `from` up to but not including `to`. An empty range fits, so an empty text is
// marked compressed.
bool fitsOneByte(const std::u16string& units, std::size_t from, std::size_t to) {
  return std::all_of(units.begin() + static_cast<std::ptrdiff_t>(from),
                     units.begin() + static_cast<std::ptrdiff_t>(to),
                     [](char16_t c) { return c <= 0xFF; });
}

// Compression keeps just the low byte of each unit, so the caller must have checked the same range
// with fitsOneByte first.
std::string characters(const std::u16string& units, std::size_t from, std::size_t to,
                       bool compressed) {
  std::string out;
  for (std::size_t i = from; i < to; ++i) {
    if (compressed) {
      out += static_cast<char>(units[i]);
    } else {
      out += u16(units[i]);
    }
  }
  return out;
}

// The file counts rows and columns from 0: row 2, column 13 is written as 1 and 12.
std::string cellStart(int row, int column, unsigned xf) {
  return u16(static_cast<unsigned>(row - 1)) + u16(static_cast<unsigned>(column - 1)) + u16(xf);
}

}  // namespace

// The count is in UTF-16 units, not in UTF-8 bytes. With shortCount it is one byte, so the text
// may have at most 255 units.
std::string unicodeString(const std::string& text, bool shortCount, bool utf16Forced) {
  const std::u16string units = utf16(text);
  const bool compressed = !utf16Forced && fitsOneByte(units, 0, units.size());
  std::string out = shortCount ? std::string(1, static_cast<char>(units.size()))
                               : u16(static_cast<unsigned>(units.size()));
  out += static_cast<char>(compressed ? 0 : 1);
  return out + characters(units, 0, units.size(), compressed);
}

std::string number(int row, int column, double value, unsigned xf) {
  return record(0x0203, cellStart(row, column, xf) + f64(value));
}

std::string rk(int row, int column, std::uint32_t value, unsigned xf) {
  return record(0x027E, cellStart(row, column, xf) + u32(value));
}

std::string mulRk(int row, int first, const std::vector<std::pair<unsigned, std::uint32_t>>& rks) {
  std::string data = u16(static_cast<unsigned>(row - 1)) + u16(static_cast<unsigned>(first - 1));
  for (const auto& [xf, value] : rks) data += u16(xf) + u32(value);
  // The record ends with its last column, from 0: first = 3 with two numbers gives 3 - 1 + 2 - 1 =
  // 3, the fourth column. The list needs at least one number, or the last column would lie before
  // the first.
  data += u16(static_cast<unsigned>(first - 1 + static_cast<int>(rks.size()) - 1));
  return record(0x00BD, data);
}

std::string labelSst(int row, int column, std::uint32_t index, unsigned xf) {
  return record(0x00FD, cellStart(row, column, xf) + u32(index));
}

std::string label(int row, int column, const std::string& text, unsigned xf) {
  return record(0x0204, cellStart(row, column, xf) + unicodeString(text));
}

// Shares its record type with label(), but has no flags byte after the count, and the bytes go in
// unconverted.
std::string label5(int row, int column, const std::string& bytes, unsigned xf) {
  return record(0x0204,
                cellStart(row, column, xf) + u16(static_cast<unsigned>(bytes.size())) + bytes);
}

// Booleans and errors share one record type; the second byte tells them apart, 0 here and 1 in
// error(). The braces matter: in parentheses the two values would be read as a count and a
// character.
std::string boolean(int row, int column, bool value, unsigned xf) {
  return record(0x0205, cellStart(row, column, xf) + std::string{static_cast<char>(value), 0});
}

std::string error(int row, int column, std::uint8_t code, unsigned xf) {
  return record(0x0205, cellStart(row, column, xf) + std::string{static_cast<char>(code), 1});
}

std::string blank(int row, int column, unsigned xf) {
  return record(0x0201, cellStart(row, column, xf));
}

// `last` is inclusive: columns 3 to 5 write three XF indexes and then the last column as 4.
std::string mulBlank(int row, int first, int last, unsigned xf) {
  std::string data = u16(static_cast<unsigned>(row - 1)) + u16(static_cast<unsigned>(first - 1));
  for (int column = first; column <= last; ++column) data += u16(xf);
  return record(0x00BE, data + u16(static_cast<unsigned>(last - 1)));
}

namespace {

// The tokens of =1: ptgInt 1.
std::string formulaTail() { return u16(0) + u32(0) + u16(3) + std::string{0x1E, 1, 0}; }

}  // namespace

std::string formulaNumber(int row, int column, double value, unsigned xf) {
  return record(0x0006, cellStart(row, column, xf) + f64(value) + formulaTail());
}

std::string formulaSpecial(int row, int column, std::uint8_t type, std::uint8_t value,
                           unsigned xf) {
  // FF FF in the top two bytes marks the field as something other than a number. The type sits in
  // byte 0 and the value in byte 2, so boolean true is 01 00 01 00 00 00 FF FF. A text result
  // carries no text here; it follows in the record from stringResult().
  const std::string result{
      static_cast<char>(type), 0, static_cast<char>(value), 0, 0, 0, static_cast<char>(0xFF),
      static_cast<char>(0xFF)};
  return record(0x0006, cellStart(row, column, xf) + result + formulaTail());
}

std::string stringResult(const std::string& text) { return record(0x0207, unicodeString(text)); }

std::string stringResult5(const std::string& bytes) {
  return record(0x0207, u16(static_cast<unsigned>(bytes.size())) + bytes);
}

// Bit 1 marks an integer and the value sits above the two flag bits, so 5 becomes 22. An integer
// wider than 30 bits loses its top bits in the shift.
std::uint32_t rkInteger(std::int32_t value) {
  return (static_cast<std::uint32_t>(value) << 2) | 0x2;
}

// Bit 0 tells the reader to divide by 100: 745 becomes 2983 and reads as 7.45.
std::uint32_t rkCents(std::int32_t hundredths) { return rkInteger(hundredths) | 0x1; }

// Keeps the upper 32 bits of the double. Their two lowest bits are the RK flags and must be zero,
// which is why 34 bits are checked and not 32: 1.5 gives 0x3FF80000, while 0.1 throws.
std::uint32_t rkDouble(double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  if ((bits & 0x3FFFFFFFFull) != 0) throw std::runtime_error("no RK double");
  return static_cast<std::uint32_t>(bits >> 32);
}

}  // namespace biff

using biff::record;
using biff::u16;
using biff::u32;

XlsBuilder& XlsBuilder::biff5() {
  biff5_ = true;
  return *this;
}

XlsBuilder& XlsBuilder::codePage(unsigned number) {
  codePage_ = static_cast<int>(number);
  return *this;
}

XlsBuilder& XlsBuilder::date1904() {
  date1904_ = true;
  return *this;
}

XlsBuilder& XlsBuilder::format(unsigned id, const std::string& code) {
  formats_.emplace_back(id, code);
  return *this;
}

// The first call returns 0 and replaces the default pair, so a test that needs both a plain and a
// date style must add both.
unsigned XlsBuilder::xf(unsigned formatId) {
  xfs_.push_back(formatId);
  return static_cast<unsigned>(xfs_.size() - 1);
}

// Encodes the table at once, and a second call replaces the first. The table opens with two
// counts: the real number of strings, then `claimedCount`, where 0xFFFFFFFF stands for the real
// number too. `pieceLimit` must be at least 5, room for a count, flags and one 16-bit unit.
XlsBuilder& XlsBuilder::sst(const std::vector<std::string>& strings, std::size_t pieceLimit,
                            std::uint32_t claimedCount) {
  std::vector<std::string> pieces(1);
  pieces[0] =
      u32(static_cast<std::uint32_t>(strings.size())) +
      u32(claimedCount == 0xFFFFFFFF ? static_cast<std::uint32_t>(strings.size()) : claimedCount);
  for (const std::string& text : strings) {
    const std::u16string units = biff::utf16(text);
    // The string's count and flags stay in one record with at least its first character.
    if (pieces.back().size() + 5 > pieceLimit) pieces.emplace_back();
    bool compressed = biff::fitsOneByte(units, 0, units.size());
    std::size_t done = 0;
    pieces.back() += u16(static_cast<unsigned>(units.size()));
    // The flags byte is a placeholder until the characters of this piece are chosen; its position
    // is kept to fill it in.
    std::size_t flagsAt = pieces.back().size();
    pieces.back() += '\0';
    while (true) {
      // With a limit of 20, a single text of 30 ASCII letters finds 8 bytes of counts and 3 of its
      // own, so 9 letters fit. The next piece takes 19 after its flags byte, and a third takes the
      // last 2.
      const std::size_t room = pieceLimit - pieces.back().size();
      // Compressed when the characters that fit this piece allow.
      std::size_t take = std::min(units.size() - done, room);
      compressed = biff::fitsOneByte(units, done, done + take);
      if (!compressed) take = std::min(units.size() - done, room / 2);
      pieces.back()[flagsAt] = static_cast<char>(compressed ? 0 : 1);
      pieces.back() += biff::characters(units, done, done + take, compressed);
      done += take;
      // Tested after writing, so an empty string still gets its count and flags, and a text that
      // exactly fills a piece leaves no empty one behind it.
      if (done == units.size()) break;
      // A continued text repeats the flags byte but not the count, so each piece can choose its
      // own character width.
      pieces.emplace_back(1, '\0');
      flagsAt = 0;
    }
  }
  sst_ = record(0x00FC, pieces[0]);
  for (std::size_t i = 1; i < pieces.size(); ++i) sst_ += record(0x003C, pieces[i]);
  return *this;
}

// Takes whole encoded records and appends them unchanged; repeated calls add up in order.
XlsBuilder& XlsBuilder::globalsRecord(const std::string& bytes) {
  extra_ += bytes;
  return *this;
}

// Sheets appear in the order of the calls. The name is encoded later, in stream(), so after
// biff5() it is written as raw bytes just as one from sheet5() is.
XlsBuilder& XlsBuilder::sheet(const std::string& name, const std::string& body, std::uint8_t type) {
  sheets_.push_back({name, body, type});
  return *this;
}

XlsBuilder& XlsBuilder::sheet5(const std::string& nameBytes, const std::string& body) {
  sheets_.push_back({nameBytes, body, 0});
  return *this;
}

std::string XlsBuilder::stream() const {
  const unsigned version = biff5_ ? 0x0500 : 0x0600;
  // Data is 8 bytes long in BIFF5 and 16 in BIFF8. Type 0x0005 opens the globals and 0x0010 a
  // sheet.
  auto bof = [&](unsigned type) {
    return record(0x0809, u16(version) + u16(type) + u16(0x0DBB) + u16(0x07CC) +
                              (biff5_ ? std::string() : u32(0) + u32(0x0006)));
  };
  std::string globals = bof(0x0005);
  if (codePage_ >= 0) globals += record(0x0042, u16(static_cast<unsigned>(codePage_)));
  if (date1904_) globals += record(0x0022, u16(1));
  for (const auto& [id, code] : formats_) {
    globals +=
        record(0x041E, u16(id) + (biff5_ ? std::string(1, static_cast<char>(code.size())) + code
                                         : biff::unicodeString(code)));
  }
  const std::vector<unsigned> xfs = xfs_.empty() ? std::vector<unsigned>{0, 14} : xfs_;
  for (const unsigned id : xfs) {
    globals += record(0x00E0, u16(0) + u16(id) + std::string(biff5_ ? 12 : 16, '\0'));
  }
  globals += extra_;
  std::vector<std::size_t> offsetAt;
  for (const Sheet& sheet : sheets_) {
    // Must be taken before the record is appended: the 4 skips the record's type and length and
    // lands on the zero offset that is patched below.
    offsetAt.push_back(globals.size() + 4);
    globals += record(
        0x0085, u32(0) + std::string{0, static_cast<char>(sheet.type)} +
                    (biff5_ ? std::string(1, static_cast<char>(sheet.name.size())) + sheet.name
                            : biff::unicodeString(sheet.name, true)));
  }
  globals += sst_;
  globals += record(0x000A, "");
  std::string out = globals;
  for (std::size_t i = 0; i < sheets_.size(); ++i) {
    // The size before appending is where this sheet's BOF will start, counted from the start of
    // the stream and not of the compound file.
    patch32(out, offsetAt[i], static_cast<std::uint32_t>(out.size()));
    out += bof(0x0010) + sheets_[i].body + record(0x000A, "");
  }
  return out;
}

std::string XlsBuilder::file() const {
  return CompoundFileBuilder().stream(biff5_ ? "Book" : "Workbook", stream()).bytes();
}

// The name also keys the maps in Layout, so of two streams with the same name the later one is
// reported there.
CompoundFileBuilder& CompoundFileBuilder::stream(const std::string& name,
                                                 const std::string& bytes) {
  streams_.emplace_back(name, bytes);
  return *this;
}

// The header has 109 slots, so the count must lie between 0 and 109.
CompoundFileBuilder& CompoundFileBuilder::headerFatEntries(int count) {
  headerFatEntries_ = count;
  return *this;
}

CompoundFileBuilder& CompoundFileBuilder::sectorSize(std::size_t bytes) {
  sectorSize_ = bytes;
  return *this;
}

// With 0, each stream that has content goes into regular sectors, however short.
CompoundFileBuilder& CompoundFileBuilder::miniCutoff(std::uint32_t bytes) {
  miniCutoff_ = bytes;
  return *this;
}

namespace {

constexpr std::uint32_t kFree = 0xFFFFFFFF;
constexpr std::uint32_t kEnd = 0xFFFFFFFE;
constexpr std::uint32_t kFatSector = 0xFFFFFFFD;
constexpr std::uint32_t kDifatSector = 0xFFFFFFFC;

}  // namespace

// A sector's number is its index in `fat`, so body and FAT must grow together. The order is
// regular streams, mini stream, mini FAT, directory, FAT, DIFAT; the FAT comes late because its
// size depends on what precedes it.
CompoundFileBuilder::Layout CompoundFileBuilder::build() const {
  Layout layout;
  const std::size_t sectorBytes = sectorSize_;
  const std::size_t perFat = sectorBytes / 4;  // FAT entries in a sector
  const auto sectorsFor = [&](std::size_t bytes) {
    return (bytes + sectorBytes - 1) / sectorBytes;
  };
  // The mini stream: the small streams, each in whole 64-byte mini sectors.
  std::string mini;
  std::vector<std::uint32_t> miniFat;
  std::vector<std::uint32_t> starts(streams_.size(), kEnd);
  std::vector<bool> small(streams_.size(), false);
  for (std::size_t i = 0; i < streams_.size(); ++i) {
    const std::string& bytes = streams_[i].second;
    // An empty stream gets no sector at all and keeps kEnd as its start.
    if (bytes.empty() || bytes.size() >= miniCutoff_) continue;
    small[i] = true;
    const auto first = static_cast<std::uint32_t>(mini.size() / 64);
    const std::size_t count = (bytes.size() + 63) / 64;
    for (std::size_t k = 0; k < count; ++k) {
      miniFat.push_back(k + 1 == count ? kEnd : first + static_cast<std::uint32_t>(k) + 1);
    }
    starts[i] = first;
    mini += bytes;
    // The outer remainder keeps a full mini sector from gaining another: 100 bytes get 28 more,
    // 128 get none.
    mini.resize(mini.size() + (64 - mini.size() % 64) % 64, '\0');
  }

  std::vector<std::uint32_t> fat;
  std::string body;
  // Appends bytes as consecutive sectors and returns their numbers. With three sectors in use, 600
  // bytes at sector size 512 take 3 and 4: fat[3] = 4 and fat[4] = kEnd. Empty input returns an
  // empty chain, so callers check before using front().
  auto place = [&](const std::string& bytes) -> std::vector<std::uint32_t> {
    std::vector<std::uint32_t> chain;
    const std::size_t count = sectorsFor(bytes.size());
    for (std::size_t k = 0; k < count; ++k) {
      chain.push_back(static_cast<std::uint32_t>(fat.size()));
      fat.push_back(k + 1 == count ? kEnd : static_cast<std::uint32_t>(fat.size()) + 1);
    }
    body += bytes;
    body.resize(fat.size() * sectorBytes, '\0');
    return chain;
  };
  for (std::size_t i = 0; i < streams_.size(); ++i) {
    if (small[i] || streams_[i].second.empty()) continue;
    const std::vector<std::uint32_t> chain = place(streams_[i].second);
    starts[i] = chain.front();
    layout.sectors[streams_[i].first] = chain;
  }
  // The mini stream is itself an ordinary chain; the root directory entry below holds its start
  // and size.
  const std::vector<std::uint32_t> miniChain = place(mini);
  std::string miniFatBytes;
  for (const std::uint32_t entry : miniFat) miniFatBytes += u32(entry);
  // Filling with FF makes the unused entries read as kFree.
  miniFatBytes.resize(sectorsFor(miniFatBytes.size()) * sectorBytes, '\xFF');
  const std::vector<std::uint32_t> miniFatChain = place(miniFatBytes);

  // The directory: the root entry, then one entry per stream, chained through right siblings.
  auto entry = [](const std::string& name, std::uint8_t type, std::uint32_t left,
                  std::uint32_t right, std::uint32_t child, std::uint32_t start,
                  std::uint32_t size) {
    // Each entry is 128 bytes, so it divides a sector evenly and the fill loop below ends. The
    // name field is 64 bytes and its length includes the terminator: "Book" gives 10.
    std::string out;
    const std::u16string units = biff::utf16(name);
    for (const char16_t unit : units) out += u16(unit);
    out.resize(64, '\0');
    out += u16(static_cast<unsigned>((units.size() + 1) * 2));
    out += static_cast<char>(type);
    out += static_cast<char>(1);  // black
    out += u32(left) + u32(right) + u32(child);
    out += std::string(16 + 4 + 16, '\0');  // class id, state bits, times
    out += u32(start) + u32(size) + u32(0);
    return out;
  };
  std::string directory =
      entry("Root Entry", 5, kFree, kFree, streams_.empty() ? kFree : 1,
            miniChain.empty() ? kEnd : miniChain.front(), static_cast<std::uint32_t>(mini.size()));
  // The root is entry 0 and stream i is entry i + 1, so its right sibling is i + 2.
  for (std::size_t i = 0; i < streams_.size(); ++i) {
    directory += entry(streams_[i].first, 2, kFree,
                       i + 1 < streams_.size() ? static_cast<std::uint32_t>(i + 2) : kFree, kFree,
                       starts[i], static_cast<std::uint32_t>(streams_[i].second.size()));
    layout.firstSector[streams_[i].first] = starts[i];
  }
  while (directory.size() % sectorBytes != 0) {
    directory += entry("", 0, kFree, kFree, kFree, 0, 0);
  }
  const std::vector<std::uint32_t> directoryChain = place(directory);

  // The FAT and DIFAT sectors, as many as the FAT of all sectors needs.
  const std::size_t data = fat.size();
  // The FAT also has to describe its own and the DIFAT sectors, so the counts are raised until
  // they suffice. With 512-byte sectors (128 entries), 127 data sectors need one FAT sector, but
  // 128 need two.
  std::size_t fatCount = 1;
  std::size_t difatCount = 0;
  while (true) {
    const std::size_t inDifat = fatCount > static_cast<std::size_t>(headerFatEntries_)
                                    ? fatCount - static_cast<std::size_t>(headerFatEntries_)
                                    : 0;
    // A DIFAT sector gives its last slot to the link to the next one, leaving perFat - 1 numbers.
    difatCount = (inDifat + perFat - 2) / (perFat - 1);
    const std::size_t needed = (data + fatCount + difatCount + perFat - 1) / perFat;
    if (needed <= fatCount) break;
    fatCount = needed;
  }
  std::vector<std::uint32_t> fatSectors;
  for (std::size_t k = 0; k < fatCount; ++k) {
    fatSectors.push_back(static_cast<std::uint32_t>(fat.size()));
    fat.push_back(kFatSector);
  }
  for (std::size_t k = 0; k < difatCount; ++k) {
    layout.difatSectors.push_back(static_cast<std::uint32_t>(fat.size()));
    fat.push_back(kDifatSector);
  }
  fat.resize(fatCount * perFat, kFree);
  std::string fatBytes;
  for (const std::uint32_t value : fat) fatBytes += u32(value);
  body.resize(fatSectors.front() * sectorBytes);
  body += fatBytes;
  // Continues where the header's list stops, so no FAT sector is listed twice.
  std::size_t listed = std::min<std::size_t>(fatCount, static_cast<std::size_t>(headerFatEntries_));
  for (std::size_t k = 0; k < difatCount; ++k) {
    std::string sector;
    for (std::size_t e = 0; e + 1 < perFat; ++e) {
      sector += u32(listed < fatCount ? fatSectors[listed++] : kFree);
    }
    sector += u32(k + 1 < difatCount ? layout.difatSectors[k + 1] : kEnd);
    body += sector;
  }

  const bool version4 = sectorBytes == 4096;
  std::string header = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + std::string(16, '\0');
  // Sizes are given as powers of two: 9 for 512, 12 for 4096, and 6 for the 64-byte mini sectors.
  header += u16(0x3E) + u16(version4 ? 4 : 3) + u16(0xFFFE) + u16(version4 ? 12 : 9) + u16(6) +
            std::string(6, '\0');
  header += u32(0) + u32(static_cast<std::uint32_t>(fatCount)) + u32(directoryChain.front());
  header += u32(0) + u32(miniCutoff_);
  header += u32(miniFatChain.empty() ? kEnd : miniFatChain.front());
  header += u32(static_cast<std::uint32_t>(miniFatChain.size()));
  header += u32(layout.difatSectors.empty() ? kEnd : layout.difatSectors.front());
  header += u32(static_cast<std::uint32_t>(difatCount));
  // The fields so far take 76 bytes, and 109 numbers of 4 bytes fill the header to exactly 512.
  for (std::size_t k = 0; k < 109; ++k) {
    header += u32(k < fatCount && k < static_cast<std::size_t>(headerFatEntries_) ? fatSectors[k]
                                                                                  : kFree);
  }
  header.resize(sectorBytes, '\0');  // a 4096-byte sector's header fills its first sector
  layout.bytes = header + body;
  // The header occupies the first sector's space, so sector n starts at (n + 1) * sectorBytes.
  layout.fatOffset = (fatSectors.front() + 1) * sectorBytes;
  layout.directoryOffset = (directoryChain.front() + 1) * sectorBytes;
  layout.miniFatOffset = miniFatChain.empty() ? 0 : (miniFatChain.front() + 1) * sectorBytes;
  return layout;
}

// Four bytes must exist at `offset`: nearer the end the string would grow, and past the end
// replace() throws std::out_of_range.
void patch32(std::string& bytes, std::uint64_t offset, std::uint32_t value) {
  const std::string encoded = u32(value);
  bytes.replace(static_cast<std::size_t>(offset), 4, encoded);
}

void patch16(std::string& bytes, std::uint64_t offset, unsigned value) {
  bytes.replace(static_cast<std::size_t>(offset), 2, u16(value));
}

}  // namespace quenbrax::testing
