// Text rules every workbook reader shares: XML white space, ASCII case, the length of a cell
// text as spreadsheets count it, the comparison of sheet names without regard to case, and UTF-8
// output. Plain functions over UTF-8; nothing is owned.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quenbrax {

// A spreadsheet's limit for the text of one cell, in UTF-16 code units.
inline constexpr std::size_t kMaxCellTextLength = 32767;

// XML's white space: blank, tab, CR and LF.
constexpr bool isXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
// `text` without the XML white space at either end.
std::string_view trimXmlSpace(std::string_view text);

// An ASCII capital letter as its small letter; any other byte as it is.
constexpr char asciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
// True when the texts are equal with ASCII letters compared without regard to case.
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b);

// The length of a UTF-8 text in UTF-16 code units, as Excel counts a cell text.
std::size_t utf16Length(std::string_view text);

// True when two sheet names are equal without regard to case, as spreadsheet programs compare
// them: simple case folding of ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic letters.
bool sheetNamesEqual(std::string_view a, std::string_view b);

// Appends the UTF-8 form of a code point.
void appendUtf8(std::string& out, char32_t codePoint);

}  // namespace quenbrax
