#include "workbook/xlsx/byte_scan.h"

#include <array>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QUENBRAX_SCAN_X86 1
#include <immintrin.h>
#endif

namespace quenbrax::xlsx {

namespace {

bool isLessThanOrQuote(char c) { return c == '<' || c == '"' || c == '\''; }

std::size_t portableLessThan(std::string_view bytes) {
  if (bytes.empty()) return 0;
  const void* found = std::memchr(bytes.data(), '<', bytes.size());
  return found == nullptr ? bytes.size() : static_cast<const char*>(found) - bytes.data();
}

std::size_t portableLessThanOrQuote(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size() && !isLessThanOrQuote(bytes[i])) ++i;
  return i;
}

#if QUENBRAX_SCAN_X86
// Each vector loop covers whole blocks; the bytes after the last whole block are searched one by
// one, so nothing past the span is ever read.

std::size_t sse2LessThan(std::string_view bytes) {
  const char* data = bytes.data();
  const std::size_t size = bytes.size();
  const __m128i lt = _mm_set1_epi8('<');
  std::size_t i = 0;
  for (; i + 16 <= size; i += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    const int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(block, lt));
    if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(mask));
  }
  while (i < size && data[i] != '<') ++i;
  return i;
}

std::size_t sse2LessThanOrQuote(std::string_view bytes) {
  const char* data = bytes.data();
  const std::size_t size = bytes.size();
  const __m128i lt = _mm_set1_epi8('<'), dq = _mm_set1_epi8('"'), sq = _mm_set1_epi8('\'');
  std::size_t i = 0;
  for (; i + 16 <= size; i += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    const __m128i hits =
        _mm_or_si128(_mm_cmpeq_epi8(block, lt),
                     _mm_or_si128(_mm_cmpeq_epi8(block, dq), _mm_cmpeq_epi8(block, sq)));
    const int mask = _mm_movemask_epi8(hits);
    if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(mask));
  }
  while (i < size && !isLessThanOrQuote(data[i])) ++i;
  return i;
}

__attribute__((target("avx2"))) std::size_t avx2LessThan(std::string_view bytes) {
  const char* data = bytes.data();
  const std::size_t size = bytes.size();
  const __m256i lt = _mm256_set1_epi8('<');
  std::size_t i = 0;
  // Two blocks a round: long runs of bytes without markup (blank padding) are the case to win.
  for (; i + 64 <= size; i += 64) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i + 32));
    const __m256i hitsA = _mm256_cmpeq_epi8(a, lt), hitsB = _mm256_cmpeq_epi8(b, lt);
    const __m256i either = _mm256_or_si256(hitsA, hitsB);
    if (_mm256_testz_si256(either, either)) continue;
    const auto maskA = static_cast<unsigned>(_mm256_movemask_epi8(hitsA));
    if (maskA != 0) return i + static_cast<std::size_t>(__builtin_ctz(maskA));
    return i + 32 +
           static_cast<std::size_t>(
               __builtin_ctz(static_cast<unsigned>(_mm256_movemask_epi8(hitsB))));
  }
  for (; i + 32 <= size; i += 32) {
    const __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i));
    const auto mask = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(block, lt)));
    if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(mask));
  }
  return i + sse2LessThan(bytes.substr(i));
}

__attribute__((target("avx2"))) std::size_t avx2LessThanOrQuote(std::string_view bytes) {
  const char* data = bytes.data();
  const std::size_t size = bytes.size();
  const __m256i lt = _mm256_set1_epi8('<'), dq = _mm256_set1_epi8('"'), sq = _mm256_set1_epi8('\'');
  std::size_t i = 0;
  for (; i + 32 <= size; i += 32) {
    const __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i));
    const __m256i hits = _mm256_or_si256(
        _mm256_cmpeq_epi8(block, lt),
        _mm256_or_si256(_mm256_cmpeq_epi8(block, dq), _mm256_cmpeq_epi8(block, sq)));
    const auto mask = static_cast<unsigned>(_mm256_movemask_epi8(hits));
    if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(mask));
  }
  return i + sse2LessThanOrQuote(bytes.substr(i));
}
#endif

constexpr ByteScanner kPortable{"portable", portableLessThan, portableLessThanOrQuote};
#if QUENBRAX_SCAN_X86
constexpr ByteScanner kSse2{"sse2", sse2LessThan, sse2LessThanOrQuote};
constexpr ByteScanner kAvx2{"avx2", avx2LessThan, avx2LessThanOrQuote};
#endif

struct Scanners {
  std::array<ByteScanner, 3> list{};
  std::size_t count = 0;

  Scanners() {
#if QUENBRAX_SCAN_X86
    if (__builtin_cpu_supports("avx2")) list[count++] = kAvx2;
    list[count++] = kSse2;  // every x86-64 processor has SSE2
#endif
    list[count++] = kPortable;
  }
};

const Scanners& scanners() {
  static const Scanners instance;
  return instance;
}

}  // namespace

std::span<const ByteScanner> byteScanners() {
  return std::span<const ByteScanner>(scanners().list.data(), scanners().count);
}

std::size_t findLessThan(std::string_view bytes) {
  static const auto search = byteScanners().front().lessThan;
  return search(bytes);
}

std::size_t findLessThanOrQuote(std::string_view bytes) {
  static const auto search = byteScanners().front().lessThanOrQuote;
  return search(bytes);
}

}  // namespace quenbrax::xlsx
