// What a value below the detection limit ("<0.01" in an analyte cell) becomes in the output.
// PHREEQC stops at such a text, so the user chooses: keep it as text (as the program always did),
// or write the limit, half the limit or zero in its place, or leave the line out. A replaced value
// keeps the original text in a comment at the end of its line, so the file shows what was done.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "values/column_map.h"
#include "workbook/cell_value.h"

namespace quenbrax {

enum class BelowLimit { kKeep, kLimit, kHalf, kZero, kOmit };

// The choice's name on the command line and in stored settings: "keep", "limit", "half", "zero"
// or "omit".
std::string_view belowLimitName(BelowLimit choice);
// The choice of that name (exactly as belowLimitName spells it); nothing for any other text.
std::optional<BelowLimit> parseBelowLimit(std::string_view name);

// What an analyte cell below the detection limit becomes under `choice`: the number text written
// in place of its text ("1.5" for "<3" under kHalf), or the empty text when no line is written
// (kOmit). Nothing when the cell is no value below the limit, or `choice` is kKeep: its own text
// is written then.
std::optional<std::string> belowLimitReplacement(const CellValue& value, BelowLimit choice);

// The output line of a mapped cell: prefix, the cell's text form and suffix, or nothing when the
// cell is not filled. An analyte cell below the detection limit goes by `choice` (other groups
// are never replaced: a temperature or a pH has no detection limit):
//  - kKeep: the line as for any other text ("Mn <3 ug/l");
//  - kLimit, kHalf, kZero: the number in the number text rule in place of the text, then the
//    suffix unchanged, then " # " and the cell's text ("Mn 1.5 ug/l # <3", "Cl 0.005  # <0.01":
//    the line a number cell would give, with the comment appended after its suffix);
//  - kOmit: no line.
std::optional<std::string> entryLine(const ColumnMapEntry& entry, ColumnGroup group,
                                     const CellValue& value, BelowLimit choice);
// The same line formed in `line`, replacing what it held, so that a writer of many lines reuses
// one string: true when the cell writes a line; false, `line` then empty, when it writes none.
bool formEntryLine(std::string& line, const ColumnMapEntry& entry, ColumnGroup group,
                   const CellValue& value, BelowLimit choice);

}  // namespace quenbrax
