#include "rows/row_number.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>

#include "failure.h"

namespace quenbrax {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The longest leading decimal number of `text`, as its length in characters (0 when there is
// none), and where its decimal magnitude lies: `magnitude` is the power of ten of its first
// non-zero digit plus one (so 12 gives 2, 0.05 gives -1), or nothing useful when all its digits
// are zero. Used to tell an overflow from an underflow when the value does not fit a double.
struct LeadingNumber {
  std::size_t length = 0;
  bool nonZero = false;
  long long magnitude = 0;
};

LeadingNumber scanLeadingNumber(const std::string& text) {
  LeadingNumber number;
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t digits = 0;
  long long integerDigits = 0;  // significant digits before the point
  long long leadingFractionZeros = 0;
  for (; i < text.size() && isDigit(text[i]); ++i, ++digits) {
    if (number.nonZero || text[i] != '0') {
      number.nonZero = true;
      ++integerDigits;
    }
  }
  if (i < text.size() && text[i] == '.') {
    ++i;
    for (; i < text.size() && isDigit(text[i]); ++i, ++digits) {
      if (!number.nonZero) {
        if (text[i] == '0') {
          ++leadingFractionZeros;
        } else {
          number.nonZero = true;
        }
      }
    }
  }
  if (digits == 0) return {};  // a sign or a point alone is no number
  number.length = i;
  // The exponent belongs to the number only when at least one digit follows e, E or the sign.
  long long exponent = 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    bool negative = false;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
      negative = text[j] == '-';
      ++j;
    }
    if (j < text.size() && isDigit(text[j])) {
      for (; j < text.size() && isDigit(text[j]); ++j) {
        // Saturate: anything past a billion is out of every range anyway.
        if (exponent < 1'000'000'000) exponent = exponent * 10 + (text[j] - '0');
      }
      if (negative) exponent = -exponent;
      number.length = j;
    }
  }
  number.magnitude = exponent + (integerDigits > 0 ? integerDigits : -leadingFractionZeros);
  return number;
}

// Rounds to the nearest integer, halves to the even neighbour (2.5 gives 2, 3.5 gives 4).
double roundHalfToEven(double value) {
  const double floor = std::floor(value);
  const double difference = value - floor;
  if (difference < 0.5) return floor;
  if (difference > 0.5) return floor + 1;
  return std::fmod(floor, 2.0) == 0 ? floor : floor + 1;
}

[[noreturn]] void failOutOfRange(std::string_view answer) {
  throw Failure(FailureCode::kRowNumberOutOfRange,
                "The row number \"" + std::string(answer) +
                    "\" is outside -2147483648 to 2147483647. Type the number of a row of the "
                    "sheet \"analize\", for example 12.");
}

[[noreturn]] void failNoNumber(std::string_view answer) {
  throw Failure(FailureCode::kCellOutOfRange,
                "The answer \"" + std::string(answer) +
                    "\" holds no row number. Type the number of a row of the sheet \"analize\", "
                    "for example 12.");
}

}  // namespace

std::string withoutBlanks(std::string_view answer) {
  std::string kept;
  kept.reserve(answer.size());
  for (char c : answer) {
    if (c != ' ' && c != '\t' && c != '\n') kept.push_back(c);
  }
  return kept;
}

std::int32_t rowFromAnswer(std::string_view answer) {
  const std::string text = withoutBlanks(answer);
  const LeadingNumber number = scanLeadingNumber(text);
  if (number.length == 0) {
    if (answer.empty()) return 0;
    failNoNumber(answer);
  }

  // std::from_chars never looks at the locale; it takes no leading '+', so the sign is ours.
  const bool negative = text[0] == '-';
  const std::size_t start = (text[0] == '+' || text[0] == '-') ? 1 : 0;
  double magnitude = 0;
  const auto [end, error] =
      std::from_chars(text.data() + start, text.data() + number.length, magnitude);
  if (error == std::errc::result_out_of_range) {
    // Too large for a double is outside the range; too small is a value that rounds to 0.
    if (number.nonZero && number.magnitude > 0) failOutOfRange(answer);
    return 0;
  }
  if (error != std::errc() || end != text.data() + number.length) {
    // The scan above admits only what from_chars reads; anything else is a fault here.
    throw Failure(FailureCode::kUnexpected,
                  "The row number \"" + std::string(answer) + "\" could not be read.");
  }
  const double rounded = roundHalfToEven(negative ? -magnitude : magnitude);
  if (rounded < static_cast<double>(std::numeric_limits<std::int32_t>::min()) ||
      rounded > static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
    failOutOfRange(answer);
  }
  return static_cast<std::int32_t>(rounded);
}

}  // namespace quenbrax
