// The row skipper's byte searches, every implementation this machine runs against the plain
// definitions (std::string_view::find_first_of and find_first_not_of, a loop setting bits). The
// spans are exactly as long as their bytes (so the sanitizer build sees any read past them) and
// start at offsets across a 64-byte line, and the byte sought stands at every place around the 16-
// and 32-byte blocks the vector code works in, among bytes that differ from it in one bit.
#include "workbook/xlsx/byte_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace quenbrax::xlsx {
namespace {

// The plain definitions the implementations must agree with.
std::size_t firstOf(std::string_view bytes, std::string_view sought) {
  const std::size_t at = bytes.find_first_of(sought);
  return at == std::string_view::npos ? bytes.size() : at;
}
std::size_t firstNotOf(std::string_view bytes, std::string_view skipped) {
  const std::size_t at = bytes.find_first_not_of(skipped);
  return at == std::string_view::npos ? bytes.size() : at;
}
constexpr std::string_view kSpaces = " \t\r\n";

// Bytes that are none of '<', '"' and '\'', though near them: each differs from one of them in
// a single bit, or is a blank or a byte with the high bit set.
constexpr std::string_view kNearMarkup = "=>;4\xbc#\xa2&\xa7 \t\x01vWHgD";
// Bytes that are no XML white space, though near it: a single bit away from one, the other
// control characters of the kind, a byte with the high bit set.
constexpr std::string_view kNearSpace = "!\x08\x0b\x0c\x0e\x8a\x89\x8d\xa0-*";

std::string cycled(std::string_view pattern, std::size_t length) {
  std::string bytes;
  for (std::size_t i = 0; i < length; ++i) bytes += pattern[i % pattern.size()];
  return bytes;
}

TEST(ByteScanTest, EveryImplementationFindsTheFirstSoughtByteWhereverItStands) {
  ASSERT_FALSE(byteScanners().empty());
  using Search = std::size_t (*)(std::string_view);
  const struct {
    const char* name;
    Search ByteScanner::*search;
    std::function<std::size_t(std::string_view)> reference;
    std::string_view filler;  // bytes the search passes over, repeated
    std::string_view placed;  // each one placed into the filler in turn
    char later;               // placed a few bytes behind: a later hit changes nothing
  } kSearches[] = {
      {"lessThan", &ByteScanner::lessThan, [](auto b) { return firstOf(b, "<"); }, kNearMarkup,
       "<\"'", '<'},
      {"nonSpace", &ByteScanner::nonSpace, [](auto b) { return firstNotOf(b, kSpaces); }, kSpaces,
       kNearSpace, '<'},
  };
  for (const ByteScanner& scanner : byteScanners()) {
    for (const auto& s : kSearches) {
      for (const char placed : s.placed) {
        for (const std::size_t offset : {0, 1, 15, 31, 33}) {
          for (std::size_t length = 0; length <= 100; ++length) {
            for (std::size_t at = 0; at <= length; ++at) {  // at == length: nowhere
              std::string bytes = cycled(s.filler, offset + length);
              if (at < length) bytes[offset + at] = placed;
              if (at + 5 < length) bytes[offset + at + 5] = s.later;
              // A buffer of exactly the case's bytes, so that no read past them goes unseen.
              const std::unique_ptr<char[]> exact(new char[bytes.size()]);
              bytes.copy(exact.get(), bytes.size());
              const std::string_view span(exact.get() + offset, length);
              ASSERT_EQ((scanner.*s.search)(span), s.reference(span))
                  << scanner.name << "." << s.name << ", offset " << offset << ", length " << length
                  << ", byte " << static_cast<int>(placed) << " at " << at;
            }
          }
        }
      }
    }
  }
}

TEST(ByteScanTest, LongRunsOfBlanksAndTheDefaultSearch) {
  const struct {
    std::string bytes;
    std::size_t nonSpace, lessThan;
  } kCases[] = {
      {"", 0, 0},
      {std::string(1 << 20, ' '), 1 << 20, 1 << 20},
      {std::string(1 << 20, ' ') + "<row r=\"2\">", 1 << 20, 1 << 20},
      {cycled("\r\n\t ", 100003) + "r=\"2\"<", 100003, 100008},
      {"<row r='2'>", 0, 0},
      {" r='2'>" + std::string(70, ' ') + "<", 1, 77},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(findNonSpace(c.bytes), c.nonSpace) << c.bytes.size();
    EXPECT_EQ(findLessThan(c.bytes), c.lessThan) << c.bytes.size();
    for (const ByteScanner& scanner : byteScanners()) {
      EXPECT_EQ(scanner.nonSpace(c.bytes), c.nonSpace) << scanner.name << " " << c.bytes.size();
      EXPECT_EQ(scanner.lessThan(c.bytes), c.lessThan) << scanner.name << " " << c.bytes.size();
    }
  }
}

// Bit i of each mask, as the plain loop sets it.
MarkupBits referenceBits(std::string_view bytes) {
  MarkupBits bits;
  for (std::size_t i = 0; i < std::min<std::size_t>(bytes.size(), 64); ++i) {
    const std::uint64_t bit = std::uint64_t{1} << i;
    if (bytes[i] == '<') bits.lessThan |= bit;
    if (bytes[i] == '>') bits.greaterThan |= bit;
    if (bytes[i] == '"') bits.doubleQuote |= bit;
    if (bytes[i] == '\'') bits.singleQuote |= bit;
    if (std::string_view("!?wh").find(bytes[i]) != std::string_view::npos) bits.closer |= bit;
  }
  return bits;
}

TEST(ByteScanTest, MarkupBitsMarkEachOfTheirBytesWhereverItStands) {
  // Each of the bytes at every place of windows of every length up to 100 (only the first
  // 64 bytes count), among near misses, with a second one of them further on.
  for (const ByteScanner& scanner : byteScanners()) {
    for (const char placed : std::string_view("<>\"'!?wh")) {
      for (const std::size_t offset : {0, 1, 15, 31, 33}) {
        for (std::size_t length = 0; length <= 100; ++length) {
          for (std::size_t at = 0; at <= length; ++at) {
            std::string bytes = cycled(kNearMarkup, offset + length);
            if (at < length) bytes[offset + at] = placed;
            if (at + 9 < length) bytes[offset + at + 9] = at % 2 == 0 ? '>' : '\'';
            const std::unique_ptr<char[]> exact(new char[bytes.size()]);
            bytes.copy(exact.get(), bytes.size());
            const std::string_view span(exact.get() + offset, length);
            const MarkupBits got = scanner.markupBits(span), want = referenceBits(span);
            ASSERT_TRUE(got.lessThan == want.lessThan && got.greaterThan == want.greaterThan &&
                        got.doubleQuote == want.doubleQuote && got.singleQuote == want.singleQuote)
                << scanner.name << ", offset " << offset << ", length " << length << ", '" << placed
                << "' at " << at;
          }
        }
      }
    }
  }
  const std::string row = "<c r=\"A1\" t='s'><v>1</v></c>" + std::string(40, '>');
  const MarkupBits bits = markupBits(row);
  EXPECT_EQ(bits.lessThan, 0x1110001u);      // bytes 0, 16, 20, 24
  EXPECT_EQ(bits.doubleQuote, 0x120u);       // bytes 5, 8
  EXPECT_EQ(bits.singleQuote, 0x5000u);      // bytes 12, 14
  EXPECT_EQ(bits.greaterThan >> 56, 0xFFu);  // the 64th byte is the last to count
}

TEST(ByteScanTest, TheListEndsWithThePortableSearch) {
  EXPECT_STREQ(byteScanners().back().name, "portable");
#if defined(__x86_64__)
  EXPECT_GE(byteScanners().size(), 2u);  // SSE2 is part of x86-64
#endif
}

}  // namespace
}  // namespace quenbrax::xlsx
