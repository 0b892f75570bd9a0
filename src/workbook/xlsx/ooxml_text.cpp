/*
 * Turns the _xHHHH_ escapes of SpreadsheetML strings into UTF-8 in one pass from left to right,
 * joining surrogate pairs on the way.
 */
#include "workbook/xlsx/ooxml_text.h"

#include <optional>

#include "workbook/cell_text.h"

namespace quenbrax::xlsx {

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The code unit of an escape "_xHHHH_" starting at `at`, or nothing.
std::optional<char32_t> escapeAt(std::string_view text, std::size_t at) {
  // The length test comes first and keeps the indexes after it in range.
  if (at + 7 > text.size() || text[at] != '_' || text[at + 1] != 'x' || text[at + 6] != '_') {
    return std::nullopt;
  }
  char32_t value = 0;
  for (std::size_t i = at + 2; i < at + 6; ++i) {
    const int digit = hexValue(text[i]);
    if (digit < 0) return std::nullopt;
    value = value * 16 + static_cast<char32_t>(digit);
  }
  return value;
}

}  // namespace

std::string decodeEscapes(std::string_view text) {
  if (text.find("_x") == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    const std::optional<char32_t> unit = escapeAt(text, at);
    if (!unit) {
      out += text[at++];
      continue;
    }
    // Passes the whole escape, so its closing underscore cannot open another: after "_x005F_" the
    // rest, "x0041_", is copied as text.
    at += 7;
    char32_t codePoint = *unit;
    if (codePoint >= 0xD800 && codePoint <= 0xDBFF) {
      const std::optional<char32_t> low = escapeAt(text, at);
      if (low && *low >= 0xDC00 && *low <= 0xDFFF) {
        // D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
        codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (*low - 0xDC00);
        at += 7;
      } else {
        // Only the high half is consumed; an escape after it is decoded in its own turn.
        codePoint = 0xFFFD;
      }
    } else if (codePoint >= 0xDC00 && codePoint <= 0xDFFF) {
      codePoint = 0xFFFD;
    }
    appendUtf8(out, codePoint);
  }
  return out;
}

}  // namespace quenbrax::xlsx
