// The searches the row skipper spends its time in, over a span of raw sheet bytes: the end of the
// white space between rows (a sheet may be padded with gigabytes of it), the next '<' (where only
// markup matters) and the next '<' or quote (inside a start tag or a row, where a '<' within a
// quoted attribute value must not be taken for markup). Pure functions of the bytes they are
// given; they never read outside the span. The white space and the '<'-or-quote searches use AVX2
// or SSE2 on x86-64, whichever the processor has (chosen once, at the first call), and a portable
// loop elsewhere; the '<' search is memchr, which the C library already vectorises. Every
// implementation this machine can run is listed for the tests and the benchmark.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace quenbrax::xlsx {

// The offset of the first byte in `bytes` that is no XML white space (blank, tab, CR, LF), or
// bytes.size() when there is none.
std::size_t findNonSpace(std::string_view bytes);
// The offset of the first '<' in `bytes`, or bytes.size() when there is none.
std::size_t findLessThan(std::string_view bytes);
// The offset of the first '<', '"' or '\'' in `bytes`, or bytes.size() when there is none.
std::size_t findLessThanOrQuote(std::string_view bytes);

// One implementation of both searches.
struct ByteScanner {
  const char* name;  // "portable", "sse2", "avx2"
  std::size_t (*nonSpace)(std::string_view bytes);
  std::size_t (*lessThan)(std::string_view bytes);
  std::size_t (*lessThanOrQuote)(std::string_view bytes);
};
// The implementations this machine can run, the one the functions above use first.
std::span<const ByteScanner> byteScanners();

}  // namespace quenbrax::xlsx
