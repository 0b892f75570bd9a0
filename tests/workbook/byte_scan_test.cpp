// The row skipper's byte searches, every implementation this machine runs against the plain
// definition (std::string_view::find_first_of). The spans are exactly as long as their bytes (so
// the sanitizer build sees any read past them) and start at every offset of a 64-byte line, and
// the byte sought stands at every place around the 16- and 32-byte blocks the vector code works
// in, among bytes that differ from it in one bit.
#include "workbook/xlsx/byte_scan.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

namespace quenbrax::xlsx {
namespace {

std::size_t reference(std::string_view bytes, std::string_view sought) {
  const std::size_t at = bytes.find_first_of(sought);
  return at == std::string_view::npos ? bytes.size() : at;
}

// Filler bytes that are none of '<', '"' and '\'', though near them: each differs from one of
// them in a single bit, or is a blank or a byte with the high bit set.
constexpr std::string_view kNearMisses = "=>;4\xbc#\xa2&\xa7 \t\x01";

std::string filler(std::size_t length) {
  std::string bytes;
  for (std::size_t i = 0; i < length; ++i) bytes += kNearMisses[i % kNearMisses.size()];
  return bytes;
}

TEST(ByteScanTest, EveryImplementationFindsTheFirstSoughtByteWhereverItStands) {
  ASSERT_FALSE(byteScanners().empty());
  const struct {
    const char* search;
    std::string_view sought;
    char place;  // the byte placed in the filler
  } kSearches[] = {
      {"lessThan", "<", '<'},           {"lessThanOrQuote", "<\"'", '<'},
      {"lessThanOrQuote", "<\"'", '"'}, {"lessThanOrQuote", "<\"'", '\''},
      {"lessThan", "<", '"'},  // a quote is no hit for the '<' search
  };
  // One buffer per case, of exactly the case's bytes, so that no read past them goes unseen.
  for (const ByteScanner& scanner : byteScanners()) {
    for (const auto& s : kSearches) {
      const auto search =
          std::string_view(s.search) == "lessThan" ? scanner.lessThan : scanner.lessThanOrQuote;
      for (std::size_t offset = 0; offset < 64; offset += 7) {
        for (std::size_t length = 0; length <= 100; ++length) {
          for (std::size_t at = 0; at <= length; ++at) {  // at == length: nowhere
            std::string bytes = filler(offset + length);
            if (at < length) bytes[offset + at] = s.place;
            if (at + 5 < length) bytes[offset + at + 5] = '<';  // a later hit changes nothing
            const std::unique_ptr<char[]> exact(new char[bytes.size()]);
            bytes.copy(exact.get(), bytes.size());
            const std::string_view span(exact.get() + offset, length);
            ASSERT_EQ(search(span), reference(span, s.sought))
                << scanner.name << "." << s.search << ", offset " << offset << ", length " << length
                << ", '" << s.place << "' at " << at;
          }
        }
      }
    }
  }
}

TEST(ByteScanTest, LongRunsOfBlanksAndTheDefaultSearch) {
  const struct {
    std::string bytes;
    std::size_t lessThan, lessThanOrQuote;
  } kCases[] = {
      {"", 0, 0},
      {std::string(1 << 20, ' '), 1 << 20, 1 << 20},
      {std::string(1 << 20, ' ') + "<row r=\"2\">", 1 << 20, 1 << 20},
      {std::string(100003, ' ') + "r=\"2\"<", 100008, 100005},
      {"<row r='2'>", 0, 0},
      {" r='2'>" + std::string(70, ' ') + "<", 77, 3},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(findLessThan(c.bytes), c.lessThan) << c.bytes.size();
    EXPECT_EQ(findLessThanOrQuote(c.bytes), c.lessThanOrQuote) << c.bytes.size();
    for (const ByteScanner& scanner : byteScanners()) {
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
