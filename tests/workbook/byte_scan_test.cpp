// The row skipper's byte searches, every implementation this machine runs against the plain
// definitions (std::string_view::find_first_of and find_first_not_of). The spans are exactly as
// long as their bytes (so the sanitizer build sees any read past them) and start at offsets across
// a 64-byte line, and the byte sought stands at every place around the 16- and 32-byte blocks the
// vector code works in, among bytes that differ from it in one bit.
#include "workbook/xlsx/byte_scan.h"

#include <gtest/gtest.h>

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
constexpr std::string_view kLessThanOrQuote = "<\"'";

// Bytes that are none of '<', '"' and '\'', though near them: each differs from one of them in
// a single bit, or is a blank or a byte with the high bit set.
constexpr std::string_view kNearMarkup = "=>;4\xbc#\xa2&\xa7 \t\x01";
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
      {"lessThanOrQuote", &ByteScanner::lessThanOrQuote,
       [](auto b) { return firstOf(b, kLessThanOrQuote); }, kNearMarkup, "<\"'", '"'},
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
    std::size_t nonSpace, lessThan, lessThanOrQuote;
  } kCases[] = {
      {"", 0, 0, 0},
      {std::string(1 << 20, ' '), 1 << 20, 1 << 20, 1 << 20},
      {std::string(1 << 20, ' ') + "<row r=\"2\">", 1 << 20, 1 << 20, 1 << 20},
      {cycled("\r\n\t ", 100003) + "r=\"2\"<", 100003, 100008, 100005},
      {"<row r='2'>", 0, 0, 0},
      {" r='2'>" + std::string(70, ' ') + "<", 1, 77, 3},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(findNonSpace(c.bytes), c.nonSpace) << c.bytes.size();
    EXPECT_EQ(findLessThan(c.bytes), c.lessThan) << c.bytes.size();
    EXPECT_EQ(findLessThanOrQuote(c.bytes), c.lessThanOrQuote) << c.bytes.size();
    for (const ByteScanner& scanner : byteScanners()) {
      EXPECT_EQ(scanner.nonSpace(c.bytes), c.nonSpace) << scanner.name << " " << c.bytes.size();
      EXPECT_EQ(scanner.lessThan(c.bytes), c.lessThan) << scanner.name << " " << c.bytes.size();
      EXPECT_EQ(scanner.lessThanOrQuote(c.bytes), c.lessThanOrQuote)
          << scanner.name << " " << c.bytes.size();
    }
  }
}

TEST(ByteScanTest, TheListEndsWithThePortableSearch) {
  EXPECT_STREQ(byteScanners().back().name, "portable");
#if defined(__x86_64__)
  EXPECT_GE(byteScanners().size(), 2u);  // SSE2 is part of x86-64
#endif
}

}  // namespace
}  // namespace quenbrax::xlsx
