/*
 * Converts between 1-based grid positions and their letter and digit form, refusing text outside
 * the grid when parsing.
 */
#include "workbook/cell_reference.h"

namespace quenbrax {

std::string columnLetters(int column) {
  std::string letters;
  while (column > 0) {
    // Letters have no zero, hence the minus one: 57 gives 56 % 26 = 4, "E", then 56 / 26 = 2 gives
    // "B".
    const int digit = (column - 1) % 26;
    letters.insert(letters.begin(), static_cast<char>('A' + digit));
    column = (column - 1) / 26;
  }
  return letters;
}

std::string cellReference(int row, int column) {
  return columnLetters(column) + std::to_string(row);
}

std::optional<int> parseRowDigits(std::string_view text) {
  // Seven digits suffice for kMaxRow and cannot overflow an int.
  if (text.empty() || text.size() > 7) return std::nullopt;
  int row = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    row = row * 10 + (c - '0');
  }
  if (row < 1 || row > kMaxRow) return std::nullopt;
  return row;
}

std::optional<CellPosition> parseCellReference(std::string_view text) {
  std::size_t at = 0;
  int column = 0;
  // Four letters are enough to refuse: even "AAAA" is 18279, beyond kMaxColumn, and the sum stays
  // small.
  while (at < text.size() && at < 4) {
    char c = text[at];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c < 'A' || c > 'Z') break;
    column = column * 26 + (c - 'A' + 1);
    ++at;
  }
  if (at == 0 || column > kMaxColumn) return std::nullopt;
  const std::optional<int> row = parseRowDigits(text.substr(at));
  if (!row) return std::nullopt;
  return CellPosition{*row, column};
}

}  // namespace quenbrax
