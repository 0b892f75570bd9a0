/*
 * Searches spans of XML bytes for the first byte that is not white space and for the first '<',
 * and maps the markup characters of a 64-byte window to bit masks. Each job has a portable form,
 * and on x86-64 the white space and mask jobs also have SSE2 and AVX2 forms giving the same
 * answers. The forms are grouped into scanners, listed once per process with the widest the
 * processor supports first. The public functions at the end call the first scanner in that list. A
 * search that finds nothing returns the size of the span.
 */
#include "workbook/xlsx/byte_scan.h"

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// Needs GCC or Clang because the vector code uses their target attribute and builtins. Elsewhere
// the name stays undefined, which #if reads as 0, and only the portable scanner is built.
#define QUENBRAX_SCAN_X86 1
#include <immintrin.h>
#endif

namespace quenbrax::xlsx {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::size_t portableNonSpace(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size() && isSpace(bytes[i])) ++i;
  return i;
}

// glibc's memchr is as fast as a vector loop of our own, on long runs and short ones alike, and
// every platform has it: all implementations search for '<' with it.
std::size_t memchrLessThan(std::string_view bytes) {
  // An empty view may hold a null pointer, which memchr must not be given even with length 0.
  if (bytes.empty()) return 0;
  const void* found = std::memchr(bytes.data(), '<', bytes.size());
  return found == nullptr ? bytes.size() : static_cast<const char*>(found) - bytes.data();
}

// Bit i stands for byte i, and bytes past the 64th are ignored. For <a b="c"> lessThan is 0x1,
// doubleQuote is 0xA0 (bytes 5 and 7) and greaterThan is 0x100. In a shorter span the bits past
// its end stay 0.
MarkupBits portableMarkupBits(std::string_view bytes) {
  MarkupBits bits;
  const std::size_t n = std::min<std::size_t>(bytes.size(), 64);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint64_t bit = std::uint64_t{1} << i;
    switch (bytes[i]) {
      case '<':
        bits.lessThan |= bit;
        break;
      case '>':
        bits.greaterThan |= bit;
        break;
      case '"':
        bits.doubleQuote |= bit;
        break;
      case '\'':
        bits.singleQuote |= bit;
        break;
      // These four share one mask, so a set bit does not tell which of them was met.
      case '!':
      case '?':
      case 'w':
      case 'h':
        bits.closer |= bit;
        break;
      default:
        break;
    }
  }
  return bits;
}

#if QUENBRAX_SCAN_X86
// Each vector loop covers whole blocks; the bytes after the last whole block are searched one by
// one, so nothing past the span is ever read.

// The bytes of `block` that are XML white space, as a mask.
__m128i sse2Spaces(__m128i block) {
  return _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8(' ')),
                                   _mm_cmpeq_epi8(block, _mm_set1_epi8('\n'))),
                      _mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8('\r')),
                                   _mm_cmpeq_epi8(block, _mm_set1_epi8('\t'))));
}

std::size_t sse2NonSpace(std::string_view bytes) {
  const char* data = bytes.data();
  const std::size_t size = bytes.size();
  std::size_t i = 0;
  for (; i + 16 <= size; i += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    // The flip makes set bits mark the bytes that are not white space. With two leading blanks and
    // then text, 0x0003 becomes 0xFFFC and the count of trailing zeros gives 2. That count is
    // undefined for 0, hence the test before it.
    const int mask = _mm_movemask_epi8(sse2Spaces(block)) ^ 0xFFFF;
    if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(mask));
  }
  while (i < size && isSpace(data[i])) ++i;
  return i;
}

// A window shorter than 64 bytes is rare (the end of what is held): the portable loop does it.
MarkupBits sse2MarkupBits(std::string_view bytes) {
  if (bytes.size() < 64) return portableMarkupBits(bytes);
  MarkupBits bits;
  const __m128i lt = _mm_set1_epi8('<'), gt = _mm_set1_epi8('>'), dq = _mm_set1_epi8('"'),
                sq = _mm_set1_epi8('\'');
  for (int block = 0; block < 4; ++block) {
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + 16 * block));
    // Widened to 64 bits before the shift, since the last block moves up by 48. Byte 5 of block 2
    // lands on bit 37.
    const auto at = [&](__m128i c) {
      return static_cast<std::uint64_t>(
                 static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(b, c))))
             << (16 * block);
    };
    bits.lessThan |= at(lt);
    bits.greaterThan |= at(gt);
    bits.doubleQuote |= at(dq);
    bits.singleQuote |= at(sq);
    for (const char c : {'!', '?', 'w', 'h'}) bits.closer |= at(_mm_set1_epi8(c));
  }
  return bits;
}

// The target attribute lets this compile without AVX2 enabled for the whole file. Such functions
// may run only after the processor check in Scanners.
__attribute__((target("avx2"))) __m256i avx2Spaces(__m256i block) {
  return _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(block, _mm256_set1_epi8(' ')),
                                         _mm256_cmpeq_epi8(block, _mm256_set1_epi8('\n'))),
                         _mm256_or_si256(_mm256_cmpeq_epi8(block, _mm256_set1_epi8('\r')),
                                         _mm256_cmpeq_epi8(block, _mm256_set1_epi8('\t'))));
}

__attribute__((target("avx2"))) std::size_t avx2NonSpace(std::string_view bytes) {
  const char* data = bytes.data();
  const std::size_t size = bytes.size();
  std::size_t i = 0;
  // Two blocks a round: long runs of padding are the case to win.
  for (; i + 64 <= size; i += 64) {
    const __m256i a = avx2Spaces(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i)));
    const __m256i b =
        avx2Spaces(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i + 32)));
    const __m256i both = _mm256_and_si256(a, b);
    if (_mm256_movemask_epi8(both) == -1) continue;
    const auto maskA = ~static_cast<unsigned>(_mm256_movemask_epi8(a));
    if (maskA != 0) return i + static_cast<std::size_t>(__builtin_ctz(maskA));
    // Here all of a is white space, so b holds the stop and its inverted mask is not 0. A stop at
    // byte 40 of the round is bit 8 of b: i + 32 + 8.
    return i + 32 +
           static_cast<std::size_t>(__builtin_ctz(~static_cast<unsigned>(_mm256_movemask_epi8(b))));
  }
  for (; i + 32 <= size; i += 32) {
    const auto mask = ~static_cast<unsigned>(_mm256_movemask_epi8(
        avx2Spaces(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i)))));
    if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(mask));
  }
  // At most 31 bytes remain. The inner result counts from i, so an all-blank rest adds up to the
  // full size.
  return i + sse2NonSpace(bytes.substr(i));
}

// The bytes of the 64 in `a` and `b` that equal `c`, as bits.
__attribute__((target("avx2"))) std::uint64_t avx2Equal(__m256i a, __m256i b, char c) {
  const __m256i v = _mm256_set1_epi8(c);
  // Unsigned, because a negative int would spread its sign bit over the upper half when widened.
  const auto low = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(a, v)));
  const auto high = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(b, v)));
  return static_cast<std::uint64_t>(high) << 32 | low;
}

__attribute__((target("avx2"))) MarkupBits avx2MarkupBits(std::string_view bytes) {
  if (bytes.size() < 64) return portableMarkupBits(bytes);
  const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes.data()));
  const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes.data() + 32));
  // Filled by position, so the order must follow the members of MarkupBits.
  return {
      avx2Equal(a, b, '<'), avx2Equal(a, b, '>'), avx2Equal(a, b, '"'), avx2Equal(a, b, '\''),
      avx2Equal(a, b, '!') | avx2Equal(a, b, '?') | avx2Equal(a, b, 'w') | avx2Equal(a, b, 'h')};
}

#endif

constexpr ByteScanner kPortable{"portable", portableNonSpace, memchrLessThan, portableMarkupBits};
#if QUENBRAX_SCAN_X86
constexpr ByteScanner kSse2{"sse2", sse2NonSpace, memchrLessThan, sse2MarkupBits};
constexpr ByteScanner kAvx2{"avx2", avx2NonSpace, memchrLessThan, avx2MarkupBits};
#endif

struct Scanners {
  std::array<ByteScanner, 3> list{};
  std::size_t count = 0;

  Scanners() {
#if QUENBRAX_SCAN_X86
    // Order matters: the public functions take the front entry.
    if (__builtin_cpu_supports("avx2")) list[count++] = kAvx2;
    list[count++] = kSse2;  // every x86-64 processor has SSE2
#endif
    // Added on every platform, so the list is never empty and front() is valid.
    list[count++] = kPortable;
  }
};

const Scanners& scanners() {
  static const Scanners instance;
  return instance;
}

}  // namespace

// The span points into the static list, so callers may keep it while the program runs.
std::span<const ByteScanner> byteScanners() {
  return std::span<const ByteScanner>(scanners().list.data(), scanners().count);
}

std::size_t findNonSpace(std::string_view bytes) {
  static const auto search = byteScanners().front().nonSpace;
  return search(bytes);
}

std::size_t findLessThan(std::string_view bytes) {
  static const auto search = byteScanners().front().lessThan;
  return search(bytes);
}

MarkupBits markupBits(std::string_view bytes) {
  static const auto bits = byteScanners().front().markupBits;
  return bits(bytes);
}

}  // namespace quenbrax::xlsx
