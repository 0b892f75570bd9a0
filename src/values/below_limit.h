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

// The output line of a mapped cell: prefix, the cell's text form and suffix, or nothing when the
// cell is not filled. A comment line (the sample's comment columns) holds the text as it is. In a
// temperature, pH or analyte line:
//  - a number typed as text with one decimal comma ("7,35") is written in the number text rule
//    with a decimal point, then the suffix, " # " and the cell's text ("pH 7.35  # 7,35");
//  - an analyte below the detection limit ("<3") goes by `choice` (a temperature or a pH has no
//    detection limit): kKeep: the line as for any other text ("Mn <3 ug/l"); kLimit, kHalf,
//    kZero: the number in the number text rule in place of the text, then the suffix unchanged,
//    then " # " and the cell's text ("Mn 1.5 ug/l # <3", "Cl 0.005  # <0.01": the line a number
//    cell would give, with the comment appended after its suffix); kOmit: no line;
//  - an analyte not detected, without a limit ("n.d.", "<LOD"): kKeep: the text; kZero: 0 with the
//    text in a comment, as above; kOmit, and kLimit and kHalf, which need the limit: no line;
//  - any other text is written as it is, except that each ";" before its first "#" becomes ",",
//    since PHREEQC would end the line there (splitsDataLine).
std::optional<std::string> entryLine(const ColumnMapEntry& entry, ColumnGroup group,
                                     const CellValue& value, BelowLimit choice);
// True when `text`, written into a temperature, pH or analyte line as it is, holds a ";" before
// its first "#", where PHREEQC would end the line; the line then holds a "," in its place.
bool splitsDataLine(std::string_view text);

// What the line of a mapped cell of `group` holds in place of the cell's text, as entryLine forms
// it: the number text written instead ("7.35" for "7,35", "1.5" for "<3" under kHalf), or the
// empty text when the cell writes no line (kOmit, a non-detect under kLimit or kHalf). Nothing
// when the line holds the cell's own text, or no line because the cell is not filled.
std::optional<std::string> replacementOf(const CellValue& value, ColumnGroup group,
                                         BelowLimit choice);

// The same line formed in `line`, replacing what it held, so that a writer of many lines reuses
// one string: true when the cell writes a line; false, `line` then empty, when it writes none.
bool formEntryLine(std::string& line, const ColumnMapEntry& entry, ColumnGroup group,
                   const CellValue& value, BelowLimit choice);

}  // namespace quenbrax
