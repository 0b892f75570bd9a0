#include "values/value_reading.h"

#include <charconv>
#include <string>
#include <system_error>

namespace quenbrax {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view trimBlanks(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Moves past the digits at `at`; says how many there were.
std::size_t skipDigits(std::string_view text, std::size_t& at) {
  const std::size_t start = at;
  while (at < text.size() && isDigit(text[at])) ++at;
  return at - start;
}

// Digits with at most one separator from `separators` and a digit on at least one side of it,
// from `at`. Moves past them; false when there is no such part.
bool skipDecimal(std::string_view text, std::size_t& at, std::string_view separators) {
  std::size_t digits = skipDigits(text, at);
  if (at < text.size() && separators.find(text[at]) != std::string_view::npos) {
    ++at;
    digits += skipDigits(text, at);
  }
  return digits > 0;
}

// The value of a text that is wholly a decimal number with a point: std::from_chars reads it
// the same in every locale. `text` has passed one of the grammars below, with no leading "+".
// Nothing when the value lies beyond what a double holds ("1E999").
std::optional<double> decimalValue(std::string_view text) {
  double value = 0;
  const std::from_chars_result result =
      std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

// A number PHREEQC reads whole: an optional sign, digits with at most one decimal point, an
// optional exponent (the number text of a number cell, "1E-05", has this form too).
std::optional<double> plainNumber(std::string_view text) {
  text = trimBlanks(text);
  std::size_t at = 0;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
  if (!skipDecimal(text, at, ".")) return std::nullopt;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    if (skipDigits(text, at) == 0) return std::nullopt;
  }
  if (at != text.size()) return std::nullopt;
  if (text.front() == '+') text.remove_prefix(1);
  return decimalValue(text);
}

// The value of a text that is wholly an optional sign, digits, one decimal comma and digits
// ("7,45", "-0,5", " 12,4 "), the comma read as a decimal point; nothing for any other text.
std::optional<double> decimalCommaNumber(std::string_view text) {
  text = trimBlanks(text);
  std::size_t at = 0;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
  if (skipDigits(text, at) == 0) return std::nullopt;
  if (at == text.size() || text[at] != ',') return std::nullopt;
  ++at;
  if (skipDigits(text, at) == 0 || at != text.size()) return std::nullopt;
  std::string number(text.front() == '+' ? text.substr(1) : text);
  number[number.find(',')] = '.';
  return decimalValue(number);
}

}  // namespace

bool nonDetected(std::string_view text) {
  static constexpr std::string_view kSpellings[] = {
      "n.d.", "<lod", "<mdl", "<dl", "nd", "b.d.l.", "bdl", "podmd", "podmejo",
  };
  std::string word;  // without blanks, in lower case
  for (const char c : text) {
    if (isBlank(c)) continue;
    if (word.size() == 8) return false;  // longer than any spelling
    word += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  for (const std::string_view spelling : kSpellings) {
    if (word == spelling) return true;
  }
  return false;
}

std::optional<double> detectionLimit(std::string_view text) {
  text = trimBlanks(text);
  if (text.empty() || text.front() != '<') return std::nullopt;
  text = trimBlanks(text.substr(1));
  std::size_t at = 0;
  if (!skipDecimal(text, at, ".,") || at != text.size()) return std::nullopt;
  std::string number(text);
  for (char& c : number) {
    if (c == ',') c = '.';
  }
  const std::optional<double> limit = decimalValue(number);
  if (!limit || !(*limit > 0)) return std::nullopt;
  return limit;
}

ValueReading readValue(const CellValue& value) {
  ValueReading reading;
  reading.text = value.text();
  switch (value.kind()) {
    case CellValue::Kind::kEmpty:
      return reading;
    case CellValue::Kind::kNumber:
      reading.kind = ValueReading::Kind::kNumber;
      reading.number = value.numberValue();
      return reading;
    case CellValue::Kind::kBoolean:
      reading.kind = ValueReading::Kind::kBoolean;
      return reading;
    case CellValue::Kind::kError:
      reading.kind = ValueReading::Kind::kError;
      return reading;
    case CellValue::Kind::kText:
    case CellValue::Kind::kDate:
      break;
  }
  if (reading.text.empty()) return reading;  // the filled test: "" writes no line
  if (const std::optional<double> number = plainNumber(reading.text)) {
    reading.kind = ValueReading::Kind::kNumber;
    reading.number = *number;
  } else if (const std::optional<double> limit = detectionLimit(reading.text)) {
    reading.kind = ValueReading::Kind::kBelowLimit;
    reading.number = *limit;
  } else if (nonDetected(reading.text)) {
    reading.kind = ValueReading::Kind::kNonDetect;
  } else if (const std::optional<double> commaNumber = decimalCommaNumber(reading.text)) {
    reading.kind = ValueReading::Kind::kDecimalComma;
    reading.number = *commaNumber;
  } else {
    reading.kind = ValueReading::Kind::kNoNumber;
  }
  return reading;
}

}  // namespace quenbrax
