#include "workbook/xls/biff_strings.h"

#include <algorithm>

#include "workbook/cell_text.h"
#include "workbook/reader_failures.h"

namespace quenbrax::xls {

namespace {

constexpr std::uint8_t kHighByte = 0x01;
constexpr std::uint8_t kExtended = 0x04;
constexpr std::uint8_t kRich = 0x08;

}  // namespace

ContinuedReader::ContinuedReader(BiffRecord first, RecordReader& reader, bool continues)
    : piece_(std::move(first)),
      reader_(reader),
      continues_(continues),
      firstType_(piece_.type),
      firstOffset_(piece_.offset) {}

void ContinuedReader::fail(const std::string& what) const {
  std::string place =
      "The " + recordName(firstType_) + " record at offset " + std::to_string(firstOffset_);
  if (piece_.offset != firstOffset_) {
    place += " (its CONTINUE record at offset " + std::to_string(piece_.offset) + ")";
  }
  place += " of stream " + reader_.streamName() + " in " + reader_.fileName();
  failDamaged(place + " " + what);
}

bool ContinuedReader::nextPiece() {
  std::uint16_t type = 0;
  if (!continues_ || !reader_.peekType(type) || type != record::kContinue) return false;
  reader_.next(piece_);
  at_ = 0;
  return true;
}

bool ContinuedReader::atEnd() {
  while (at_ == piece_.data.size()) {
    if (!nextPiece()) return true;
  }
  return false;
}

const unsigned char* ContinuedReader::take(std::size_t count) {
  // Fields never split across records; only a text's characters go on in a CONTINUE.
  if (at_ == piece_.data.size() && count > 0) {
    if (!nextPiece()) fail("ends before its fields do");
  }
  if (count > piece_.data.size() - at_) fail("ends before its fields do");
  const unsigned char* p = piece_.data.data() + at_;
  at_ += count;
  return p;
}

std::uint8_t ContinuedReader::u8() { return *take(1); }

std::uint16_t ContinuedReader::u16() {
  const unsigned char* p = take(2);
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t ContinuedReader::u32() {
  const unsigned char* p = take(4);
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

void ContinuedReader::skip(std::uint64_t count) {
  // Run and phonetic data may run on into the next CONTINUE without a flags byte.
  while (count > 0) {
    if (at_ == piece_.data.size() && !nextPiece()) fail("ends before its fields do");
    const auto step =
        static_cast<std::size_t>(std::min<std::uint64_t>(count, piece_.data.size() - at_));
    at_ += step;
    count -= step;
  }
}

std::string ContinuedReader::unicodeString(bool shortCount, bool extended) {
  const std::size_t count = shortCount ? u8() : u16();
  std::uint8_t flags = u8();
  std::uint16_t runs = 0;
  std::uint32_t phonetic = 0;
  if (extended && (flags & kRich) != 0) runs = u16();
  if (extended && (flags & kExtended) != 0) phonetic = u32();
  std::u16string units;
  units.reserve(std::min<std::size_t>(count, 8224));
  while (units.size() < count) {
    if (at_ == piece_.data.size()) {
      if (!nextPiece()) {
        fail("ends inside a text of " + std::to_string(count) + " characters, after " +
             std::to_string(units.size()));
      }
      // The characters go on here, under flags of their own.
      flags = u8();
      continue;
    }
    const std::size_t width = (flags & kHighByte) != 0 ? 2 : 1;
    const std::size_t available = (piece_.data.size() - at_) / width;
    if (available == 0) fail("splits a character of a text between two records");
    const std::size_t step = std::min(count - units.size(), available);
    const unsigned char* p = piece_.data.data() + at_;
    for (std::size_t i = 0; i < step; ++i) {
      units.push_back(width == 2 ? static_cast<char16_t>(p[2 * i] | (p[2 * i + 1] << 8))
                                 : static_cast<char16_t>(p[i]));
    }
    at_ += step * width;
  }
  skip(4ull * runs);
  skip(phonetic);
  return utf16ToUtf8(units);
}

std::string utf16ToUtf8(const std::u16string& units) {
  std::string out;
  out.reserve(units.size());
  for (std::size_t i = 0; i < units.size(); ++i) {
    char32_t unit = units[i];
    if (unit < 0x80) {
      out += static_cast<char>(unit);
      continue;
    }
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      unit = 0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      unit = 0xFFFD;
    }
    appendUtf8(out, unit);
  }
  return out;
}

std::string byteString(RecordCursor& cursor, int countBytes, const CodePage& codePage) {
  const std::size_t count = countBytes == 1 ? cursor.u8() : cursor.u16();
  if (count > cursor.remaining()) {
    cursor.fail("holds a text of " + std::to_string(count) + " bytes but only " +
                std::to_string(cursor.remaining()) + " bytes after its count");
  }
  std::string out;
  codePage.appendUtf8(out, cursor.here(), count);
  cursor.skip(count);
  return out;
}

}  // namespace quenbrax::xls
