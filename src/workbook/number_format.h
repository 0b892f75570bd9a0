// Which number formats make a number cell a date. Styles are classified once at open: each cell
// style (xf) becomes one date/not-date flag, and a cell's `s` attribute is then a table lookup.
// Pure functions over the format id or code; nothing is owned or cached here.
#pragma once

#include <string_view>

namespace quenbrax {

// The built-in formats that show a date or a time: 14 to 22 and 45 to 47, and 27 to 36 and 50
// to 58 (those of the East Asian editions of Excel).
bool isBuiltInDateFormat(int numFmtId);

// A custom format code shows a date or time when a date or time token (y, m, d, h, s, and the
// like, in any case) stands outside quoted text, [brackets] (colours, conditions, locales; but
// [h], [m], [s] elapsed-time tokens count), backslash escapes, and the _x / *x padding forms.
// Only the sections that show numbers are considered; "General" is not a date.
//
// The tokens are y m d h s, e (era year; but E+ and E- are scientific notation), g (era name),
// b (Buddhist year), AM/PM and A/P, in any case. A section holding @ shows text and is not
// considered; the word General (any case) is the general format and holds no token.
bool isDateFormatCode(std::string_view code);

}  // namespace quenbrax
