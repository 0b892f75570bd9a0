// The grid of a worksheet and its A1-style cell references ("BE12"): the last row and column a
// worksheet allows, parsing the r attribute of cells and rows, and forming the reference of a
// 1-based row and column for messages.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quenbrax {

inline constexpr int kMaxRow = 1048576;   // the last row a worksheet allows
inline constexpr int kMaxColumn = 16384;  // XFD, the last column a worksheet allows

struct CellPosition {
  int row = 0;     // 1-based
  int column = 0;  // 1-based
};

// The column letters of a 1-based column: 1 gives "A", 57 gives "BE", 16384 gives "XFD".
std::string columnLetters(int column);

// "BE12" for row 12, column 57.
std::string cellReference(int row, int column);

// Parses "BE12" (letters in either case, then digits without a sign). Nothing when the text is
// no reference, or names a row or column beyond XFD1048576 (or row 0).
std::optional<CellPosition> parseCellReference(std::string_view text);

// The digits of a row's r attribute or of a cell reference: a decimal row number in 1..1048576,
// without sign or blanks. Nothing otherwise.
std::optional<int> parseRowDigits(std::string_view text);

}  // namespace quenbrax
