// The searches the row skipper spends its time in, over raw sheet bytes: the end of the white
// space between rows (a sheet may be padded with gigabytes of it), the next '<' (where only markup
// matters), and where the bytes that decide the structure of a row's tags stand among 64 bytes
// ('<', '>' and both quotes, so that a '<' or '>' inside a quoted attribute value is told from
// markup, and the few that mark a tag the scan must read). Pure functions of the bytes they are
// given; they never read outside the span. The white space search and the bit masks use AVX2 or
// SSE2 on x86-64, whichever the processor has (chosen once, at the first call), and a portable loop
// elsewhere; the '<' search is memchr, which the C library already vectorises. Every implementation
// this machine can run is listed for the tests and the benchmark.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace quenbrax::xlsx {

// The offset of the first byte in `bytes` that is no XML white space (blank, tab, CR, LF), or
// bytes.size() when there is none.
std::size_t findNonSpace(std::string_view bytes);
// The offset of the first '<' in `bytes`, or bytes.size() when there is none.
std::size_t findLessThan(std::string_view bytes);

// Where '<', '>', '"' and '\'' stand among up to 64 bytes: bit i is set when byte i is that one.
// `closer` marks the bytes that make a tag worth a closer look in a row: '!' and '?' (after '<',
// a comment, CDATA section or processing instruction), 'w' (ending "row") and 'h' (in
// "sheetData"): bytes that cell tags seldom hold (unlike 'D', a column letter).
struct MarkupBits {
  std::uint64_t lessThan = 0, greaterThan = 0, doubleQuote = 0, singleQuote = 0, closer = 0;
};
// The bits of the first min(64, bytes.size()) bytes of `bytes`; no bit beyond them is set.
MarkupBits markupBits(std::string_view bytes);

// One implementation of the searches.
struct ByteScanner {
  const char* name;  // "portable", "sse2", "avx2"
  std::size_t (*nonSpace)(std::string_view bytes);
  std::size_t (*lessThan)(std::string_view bytes);
  MarkupBits (*markupBits)(std::string_view bytes);
};
// The implementations this machine can run, the one the functions above use first.
std::span<const ByteScanner> byteScanners();

}  // namespace quenbrax::xlsx
