// A1-style cell references ("BE12") of worksheet XML: parsing the r attribute of cells and rows,
// and forming the reference of a 1-based row and column for messages.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quenbrax::xlsx {

struct CellPosition {
  int row = 0;     // 1-based
  int column = 0;  // 1-based
};

// The column letters of a 1-based column: 1 gives "A", 57 gives "BE", 16384 gives "XFD".
std::string columnLetters(int column);

// Parses "BE12" (letters in either case, then digits without a sign). Nothing when the text is
// no reference, or names a row or column beyond XFD1048576 (or row 0).
std::optional<CellPosition> parseCellReference(std::string_view text);

// Parses the r attribute of a row: a decimal row number in 1..1048576. Nothing otherwise.
std::optional<int> parseRowNumber(std::string_view text);

}  // namespace quenbrax::xlsx
