// Turns the text typed at the row prompt into a row number.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quenbrax {

// The answer without the blanks, tabs and line feeds typed anywhere in it. A carriage return is
// kept: it ends a number like any other character.
std::string withoutBlanks(std::string_view answer);

// The row the typed answer names. Blanks, tabs and line feeds anywhere are ignored; the longest
// leading decimal number (optional sign, digits, at most one '.', optional exponent) gives the
// value, rounded to the nearest integer, halves to even. Never depends on the locale. The empty
// answer (Cancel) gives row 0, which the sheet then refuses. Fails with kCellOutOfRange when a
// non-empty answer does not begin with a number ("abc"), and with kRowNumberOutOfRange when the
// result is outside the 32-bit signed range.
std::int32_t rowFromAnswer(std::string_view answer);

}  // namespace quenbrax
