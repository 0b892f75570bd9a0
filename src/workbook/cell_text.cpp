/*
 * Implements the text rules over UTF-8 bytes without any locale. Sheet names are compared by
 * decoding one character from each, folding both and stopping at the first difference. The fold
 * maps one code point to one code point, so a letter that expands, such as ß to ss, matches only
 * itself. Trimming returns a view into the caller's text, which must outlive it.
 */
#include "workbook/cell_text.h"

namespace quenbrax {

namespace {

// Decodes one UTF-8 character at `at`; malformed bytes come back one at a time as themselves.
char32_t nextCodePoint(std::string_view text, std::size_t& at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  int extra = 0;
  char32_t value = lead;
  if (lead >= 0xF0 && lead < 0xF8) {
    extra = 3;
    value = lead & 0x07;
  } else if (lead >= 0xE0) {
    extra = 2;
    value = lead & 0x0F;
  } else if (lead >= 0xC0) {
    extra = 1;
    value = lead & 0x1F;
  }
  // Continuation bytes and leads from 0xF8 up start no character; this return also overrides the
  // length chosen for them above.
  if (lead >= 0xF8 || (lead >= 0x80 && lead < 0xC0)) {
    ++at;
    return lead;
  }
  for (int i = 1; i <= extra; ++i) {
    // A sequence cut short or broken gives up its lead byte alone, so decoding resumes at the very
    // next byte.
    if (at + i >= text.size() || (byte(at + i) & 0xC0) != 0x80) {
      ++at;
      return lead;
    }
    // Each continuation byte adds six bits: C3 89 gives 3, then 3 * 64 + 9 = 0xC9, É.
    value = (value << 6) | (byte(at + i) & 0x3F);
  }
  at += 1 + extra;
  return value;
}

char32_t simpleFold(char32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 0x20 : c;
  // Latin-1: À..Þ except ×.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
  // Latin Extended-A: pairs of capital (even) and small (odd), with two runs the other way.
  if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return c | 1;
  // Here the capital is odd: 0x139 becomes 0x13A, while 0x13A stays.
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? c + 1 : c;
  // Ÿ has its small letter in Latin-1, outside the pairs.
  if (c == 0x178) return 0xFF;
  // Greek capitals Α..Ω (0x3A2 is unassigned).
  if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 0x20;
  // Cyrillic: Ѐ..Џ and А..Я.
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;
  if (c >= 0x410 && c <= 0x42F) return c + 0x20;
  return c;
}

}  // namespace

std::string_view trimXmlSpace(std::string_view text) {
  while (!text.empty() && isXmlSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isXmlSpace(text.back())) text.remove_suffix(1);
  return text;
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  // ASCII folding never changes a length, so unequal sizes settle it.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (asciiLower(a[i]) != asciiLower(b[i])) return false;
  }
  return true;
}

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    // The lead byte takes the top four bits and two more bytes six each: U+20AC becomes E2 82 AC.
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::size_t utf16Length(std::string_view text) {
  std::size_t length = 0;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Counting needs no decoding: é (C3 A9) adds one, and a character led by F0 adds two with the
    // next line.
    if ((byte & 0xC0) != 0x80) ++length;  // a lead byte or an ASCII character
    if (byte >= 0xF0) ++length;           // four-byte characters need a surrogate pair
  }
  return length;
}

bool sheetNamesEqual(std::string_view a, std::string_view b) {
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    if (simpleFold(nextCodePoint(a, i)) != simpleFold(nextCodePoint(b, j))) return false;
  }
  // Both must be used up, or a name would equal any longer one that begins with it.
  return i == a.size() && j == b.size();
}

}  // namespace quenbrax
