// What PHREEQC can make of a cell's text in a concentration, temperature or pH line. The writer
// puts the text form of a cell after the line's prefix; PHREEQC then reads a number from it, or
// reads part of it, or none at all. The findings, the ion balance and the choice for values below
// the detection limit all judge a cell through this one reading.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "workbook/cell_value.h"

namespace quenbrax {

struct ValueReading {
  enum class Kind {
    kEmpty,         // not filled: no line
    kNumber,        // a number cell, or a text that is a number with a decimal point: read whole
    kBelowLimit,    // "<" and a positive number: a value below the detection limit `number`
    kNonDetect,     // a word for "not detected" without a limit ("n.d.", "<LOD"; nonDetected)
    kDecimalComma,  // a number with one decimal comma typed as text ("7,45"): `number` reads
                    // the comma as a decimal point, and the line holds that number
    kNoNumber,      // any other text, a date among them (its text form is no number)
    kBoolean,       // TRUE or FALSE
    kError,         // an error value such as #N/A
  };
  Kind kind = Kind::kEmpty;
  double number = 0;  // kNumber, kDecimalComma: the value; kBelowLimit: the limit; otherwise 0
  std::string text;   // the cell's text form, as the line holds it
};

// The reading of one cell's value. Never fails.
ValueReading readValue(const CellValue& value);

// True for the ways of writing "not detected" without the limit, in any case and with blanks
// anywhere: "n.d.", "<LOD", "<MDL", "<DL", "ND", "b.d.l.", "BDL", "pod MD" and "pod mejo".
bool nonDetected(std::string_view text);

// The detection limit of a text below it: blanks (spaces or tabs) allowed anywhere around "<" and
// the number, which is digits with at most one decimal point or decimal comma ("<0.01",
// "< 0,01 ", "<3", "<.5"), and no sign or exponent. Nothing for any other text; nothing as well
// when the number is 0, since a limit of zero (like "<-1", a negative one) bounds nothing.
std::optional<double> detectionLimit(std::string_view text);

}  // namespace quenbrax
