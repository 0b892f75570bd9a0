// One cell of a worksheet as the sheet XML has it, not yet interpreted: what the sheet reader
// collects for a row, whether the XML parser or the row decoder read it.
#pragma once

#include <string>
#include <string_view>

namespace quenbrax::xlsx {

struct RawCell {
  enum class Type {
    kNumber,
    kSharedString,
    kInlineString,
    kFormulaString,
    kBoolean,
    kError,
    kDate,
    kUnknown
  };
  int column = 0;  // 1-based
  Type type = Type::kNumber;
  std::string typeName;     // the t attribute as written, for kUnknown
  long long style = -1;     // the s attribute (0-based cell style), -1 when absent
  bool hasValue = false;    // a <v> or <is> was present
  bool hasFormula = false;  // an <f> was present
  std::string text;         // the <v> text, or the inline string's <t> runs (escapes not decoded)
};

// The type a cell's t attribute names: kNumber when it is absent or "n", kUnknown for a name no
// type has.
RawCell::Type rawCellType(std::string_view t);

}  // namespace quenbrax::xlsx
