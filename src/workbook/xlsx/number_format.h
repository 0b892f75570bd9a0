// Which number formats make a number cell a date. Styles are classified once at open: each cell
// style (xf) becomes one date/not-date flag, and a cell's `s` attribute is then a table lookup.
#pragma once

#include <string_view>

namespace quenbrax::xlsx {

// The built-in formats that show a date or a time: 14 to 22 and 45 to 47.
bool isBuiltInDateFormat(int numFmtId);

// A custom format code shows a date or time when a date or time token (y, m, d, h, s, and the
// like, in any case) stands outside quoted text, [brackets] (colours, conditions, locales; but
// [h], [m], [s] elapsed-time tokens count), backslash escapes, and the _x / *x padding forms.
// Only the sections that show numbers are considered; "General" is not a date.
bool isDateFormatCode(std::string_view code);

}  // namespace quenbrax::xlsx
