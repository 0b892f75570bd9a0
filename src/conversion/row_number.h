// Turns the text typed at the row prompt into a row number.
#pragma once

#include <cstdint>
#include <string_view>

namespace quenbrax {

// Blanks, tabs and line feeds anywhere are ignored; the longest leading decimal number (optional
// sign, digits, at most one '.', optional exponent) gives the value, 0 when there is none; the
// value is rounded to the nearest integer, halves to even. Never depends on the locale.
// Fails with kRowNumberOutOfRange when the result is outside the 32-bit signed range.
std::int32_t parseRowNumber(std::string_view answer);

}  // namespace quenbrax
