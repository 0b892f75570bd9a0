/*
 * Maps a cell's t attribute to its type by exact, case-sensitive comparison, so "N" ends as
 * kUnknown just as an invented name does, without failing.
 */
#include "workbook/xlsx/raw_cell.h"

namespace quenbrax::xlsx {

RawCell::Type rawCellType(std::string_view t) {
  if (t.empty() || t == "n") return RawCell::Type::kNumber;
  if (t == "s") return RawCell::Type::kSharedString;
  if (t == "inlineStr") return RawCell::Type::kInlineString;
  if (t == "str") return RawCell::Type::kFormulaString;
  if (t == "b") return RawCell::Type::kBoolean;
  if (t == "e") return RawCell::Type::kError;
  if (t == "d") return RawCell::Type::kDate;
  return RawCell::Type::kUnknown;
}

}  // namespace quenbrax::xlsx
