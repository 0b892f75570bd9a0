// How fast each implementation of the row skipper's byte searches runs on this machine, over the
// two kinds of bytes it meets: blank padding between rows (long runs with no hit) and sheet XML
// inside rows (a '<' every few bytes; the markup bits of every 64 bytes). Prints GB/s per
// implementation; asserts nothing.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "workbook/xlsx/byte_scan.h"

namespace {

using quenbrax::xlsx::ByteScanner;

// The bytes of `text` searched from start to end, hit by hit, `rounds` times: GB/s.
double gigabytesPerSecond(std::size_t (*search)(std::string_view), const std::string& text,
                          int rounds) {
  const auto start = std::chrono::steady_clock::now();
  for (int round = 0; round < rounds; ++round) {
    std::string_view rest = text;
    while (!rest.empty()) {
      const std::size_t at = search(rest);
      rest.remove_prefix(at < rest.size() ? at + 1 : rest.size());
    }
  }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  return static_cast<double>(text.size()) * rounds / took.count() / 1e9;
}

// The markup bits of every 64 bytes of `text`, `rounds` times: GB/s.
double bitsPerSecond(quenbrax::xlsx::MarkupBits (*bits)(std::string_view), const std::string& text,
                     int rounds) {
  std::uint64_t seen = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t at = 0; at < text.size(); at += 64) {
      const auto b = bits(std::string_view(text).substr(at));
      seen += b.lessThan ^ b.greaterThan ^ b.doubleQuote ^ b.singleQuote;
    }
  }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  if (seen == 42) std::printf(" ");  // keeps the work from being optimised away
  return static_cast<double>(text.size()) * rounds / took.count() / 1e9;
}

}  // namespace

int main() {
  const std::string blanks(std::size_t{64} << 20, ' ');
  std::string row;
  for (int column = 1; row.size() < (std::size_t{64} << 20); ++column) {
    row += "<c r=\"BE" + std::to_string(column % 1000) + "\" s=\"3\"><v>" +
           std::to_string(column % 977) + ".25</v></c>";
  }
  std::printf("%-10s %20s %20s %18s %22s\n", "scanner", "blanks passed GB/s", "'<' in blanks GB/s",
              "'<' in rows GB/s", "bits of rows GB/s");
  for (const ByteScanner& scanner : quenbrax::xlsx::byteScanners()) {
    std::printf("%-10s %20.2f %20.2f %18.2f %22.2f\n", scanner.name,
                gigabytesPerSecond(scanner.nonSpace, blanks, 8),
                gigabytesPerSecond(scanner.lessThan, blanks, 8),
                gigabytesPerSecond(scanner.lessThan, row, 2),
                bitsPerSecond(scanner.markupBits, row, 2));
  }
  return 0;
}
