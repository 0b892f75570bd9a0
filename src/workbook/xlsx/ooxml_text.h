// Text rules of SpreadsheetML alone: the _xHHHH_ escapes of its strings and the bytes a cell text
// may take before they are decoded. The rules all readers share are in workbook/cell_text.h.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "workbook/cell_text.h"

namespace quenbrax::xlsx {

// The most bytes a cell text may take in the XML before its escapes are decoded: every
// character of a text at the limit may be written as a seven-byte _xHHHH_ escape.
inline constexpr std::size_t kMaxRawCellTextBytes = 7 * kMaxCellTextLength;

// Decodes the _xHHHH_ escapes of a string from a worksheet or the shared strings: each becomes
// the character HHHH (in UTF-8); a pair of escaped UTF-16 surrogates becomes one character, a lone
// surrogate U+FFFD. "_x005F_" escapes the underscore itself, so "_x005F_x0041_" stays
// "_x0041_". Any other underscore is kept as it is.
std::string decodeEscapes(std::string_view text);

}  // namespace quenbrax::xlsx
