#include "workbook/cell_value.h"

#include <charconv>
#include <cmath>
#include <ctime>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "workbook/date_serial.h"

namespace quenbrax {
namespace {

// Each line break (CR LF, a lone CR, a lone LF) becomes one blank, so that a cell of several
// lines stays on one output line; so does every other control character but the tab (U+0000 to
// U+001F, U+007F, and U+0080 to U+009F, which UTF-8 writes as C2 80 to C2 9F), so that no control
// character reaches an output line. Nothing else changes.
std::string joinLines(const std::string& text) {
  std::string result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\r') {
      result += ' ';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if ((c < 0x20 && c != '\t') || c == 0x7F) {
      result += ' ';
    } else if (c == 0xC2 && i + 1 < text.size() &&
               static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
      result += ' ';
      ++i;
    } else {
      result += text[i];
    }
  }
  return result;
}

// std::strftime under the process's current LC_TIME. strftime gives 0 both for an empty result
// and for a buffer too small, so the buffer grows a few times before an empty text is taken.
std::string formatTime(const char* format, const std::tm& time) {
  std::vector<char> buffer(128);
  for (int attempt = 0; attempt < 4; ++attempt) {
    const std::size_t length = std::strftime(buffer.data(), buffer.size(), format, &time);
    if (length > 0) return std::string(buffer.data(), length);
    buffer.resize(buffer.size() * 8);
  }
  return std::string();
}

// %x, then " " and %X when the time of day is not 00:00:00; %X alone for the 1900 system's
// day 0; the number text for a serial that no date shows.
std::string dateText(double serial, DateSystem system) {
  const std::optional<SerialDateTime> shown = serialToDateTime(serial, system);
  if (!shown) return formatNumber(serial);
  std::tm time{};
  time.tm_year = shown->year - 1900;
  time.tm_mon = shown->month - 1;
  time.tm_mday = shown->day;
  time.tm_wday = shown->weekDay;
  time.tm_yday = shown->yearDay;
  time.tm_hour = shown->hour;
  time.tm_min = shown->minute;
  time.tm_sec = shown->second;
  time.tm_isdst = 0;
  if (shown->day == 0) return formatTime("%X", time);
  std::string text = formatTime("%x", time);
  if (shown->hour != 0 || shown->minute != 0 || shown->second != 0) {
    text += ' ';
    text += formatTime("%X", time);
  }
  return text;
}

// Whether `written` is the text formatNumber gives for the number it reads as: an optional "-",
// digits without a leading zero (or a lone "0" before a point), and a point with digits that end
// in no zero, or none; not zero itself; at most 15 significant digits; and a decimal exponent from
// -4 to 14, where %.15G writes no exponent. A double read from at most 15 significant digits
// rounds back to them at 15 digits, so %.15G gives exactly these digits.
bool isOwnNumberText(std::string_view written) {
  const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  std::size_t at = 0;
  if (at < written.size() && written[at] == '-') ++at;
  const std::size_t integerStart = at;
  while (at < written.size() && isDigit(written[at])) ++at;
  const std::size_t integerDigits = at - integerStart;
  if (integerDigits == 0 || (integerDigits > 1 && written[integerStart] == '0')) return false;
  std::size_t fractionDigits = 0;
  std::size_t leadingZeros = 0;  // of the fraction
  if (at < written.size() && written[at] == '.') {
    const std::size_t fractionStart = ++at;
    while (at < written.size() && isDigit(written[at])) ++at;
    fractionDigits = at - fractionStart;
    if (fractionDigits == 0 || written[at - 1] == '0') return false;
    while (written[fractionStart + leadingZeros] == '0') ++leadingZeros;
  }
  if (at != written.size()) return false;
  std::size_t significant = integerDigits + fractionDigits;
  int exponent = static_cast<int>(integerDigits) - 1;
  if (written[integerStart] == '0') {
    if (fractionDigits == 0) return false;  // zero, whose text has no sign
    significant = fractionDigits - leadingZeros;
    exponent = -static_cast<int>(leadingZeros) - 1;
  }
  return significant <= 15 && exponent >= -4 && exponent < 15;
}

}  // namespace

const CellValue& CellValue::sharedEmpty() {
  // Its text formed here, so that text() only ever reads it: several threads may ask it.
  static const CellValue kEmpty = [] {
    CellValue value;
    value.text();
    return value;
  }();
  return kEmpty;
}

CellValue CellValue::number(double value) {
  CellValue cell;
  cell.kind_ = Kind::kNumber;
  cell.number_ = value;
  return cell;
}

CellValue CellValue::number(double value, std::string_view written) {
  CellValue cell = number(value);
  if (isOwnNumberText(written)) {
    cell.shown_.assign(written);
    cell.shownFormed_ = true;
  }
  return cell;
}

CellValue CellValue::text(std::string value) {
  CellValue cell;
  cell.kind_ = Kind::kText;
  cell.text_ = std::move(value);
  return cell;
}

CellValue CellValue::boolean(bool value) {
  CellValue cell;
  cell.kind_ = Kind::kBoolean;
  cell.number_ = value ? 1 : 0;
  return cell;
}

CellValue CellValue::date(double serial, DateSystem system) {
  CellValue cell;
  cell.kind_ = Kind::kDate;
  cell.number_ = serial;
  cell.dateSystem_ = system;
  return cell;
}

CellValue CellValue::error(std::string code) {
  CellValue cell;
  cell.kind_ = Kind::kError;
  cell.text_ = std::move(code);
  return cell;
}

const std::string& CellValue::text() const {
  if (shownFormed_) return shown_;
  switch (kind_) {
    case Kind::kEmpty:
      shown_.clear();
      break;
    case Kind::kNumber:
      shown_ = formatNumber(number_);
      break;
    case Kind::kText:
      shown_ = joinLines(text_);
      break;
    case Kind::kBoolean:
      shown_ = number_ != 0 ? "TRUE" : "FALSE";
      break;
    case Kind::kDate:
      shown_ = dateText(number_, dateSystem_);
      return shown_;  // formed anew next time: the locale may have changed
    case Kind::kError:
      shown_ = text_;
      break;
  }
  shownFormed_ = true;
  return shown_;
}

namespace {

// %.15G of a finite, non-zero value, taken from its shortest form that reads back as the same
// double when that has 15 significant digits or fewer (most numbers a sheet holds): a normal
// double then lies nearer those digits than half a unit of their 15th digit, so that they are
// what rounding it to 15 digits gives. Nothing when the shortest form is longer.
std::optional<std::string> shortGeneralForm(double value) {
  char form[32];
  const std::to_chars_result result =
      std::to_chars(form, form + sizeof form, value, std::chars_format::scientific);
  if (result.ec != std::errc()) return std::nullopt;
  // "-d.ddde+XX": the sign, the digits, the exponent.
  const char* at = form;
  const bool negative = *at == '-';
  if (negative) ++at;
  char digits[24];
  std::size_t count = 0;
  for (; at < result.ptr && *at != 'e'; ++at) {
    if (*at == '.') continue;
    if (count == 15) return std::nullopt;
    digits[count++] = *at;
  }
  int exponent = 0;
  ++at;  // past the 'e'
  if (at < result.ptr && *at == '+') ++at;
  std::from_chars(at, result.ptr, exponent);

  char out[40];
  char* o = out;
  if (negative) *o++ = '-';
  if (exponent < -4 || exponent >= 15) {
    *o++ = digits[0];
    if (count > 1) {
      *o++ = '.';
      for (std::size_t i = 1; i < count; ++i) *o++ = digits[i];
    }
    *o++ = 'E';
    *o++ = exponent < 0 ? '-' : '+';
    const int magnitude = exponent < 0 ? -exponent : exponent;
    if (magnitude < 10) *o++ = '0';
    o = std::to_chars(o, out + sizeof out, magnitude).ptr;
  } else if (exponent >= 0) {
    const auto integerDigits = static_cast<std::size_t>(exponent) + 1;
    for (std::size_t i = 0; i < integerDigits; ++i) *o++ = i < count ? digits[i] : '0';
    if (count > integerDigits) {
      *o++ = '.';
      for (std::size_t i = integerDigits; i < count; ++i) *o++ = digits[i];
    }
  } else {
    *o++ = '0';
    *o++ = '.';
    for (int i = -1; i > exponent; --i) *o++ = '0';
    for (std::size_t i = 0; i < count; ++i) *o++ = digits[i];
  }
  return std::string(out, o);
}

}  // namespace

std::string formatNumber(double value) {
  if (value == 0) return "0";           // also negative zero
  if (std::isnan(value)) return "NAN";  // whatever its sign bit
  // Below the normal range a unit of the last place is no longer that small.
  if (std::isfinite(value) && std::abs(value) >= std::numeric_limits<double>::min()) {
    if (std::optional<std::string> text = shortGeneralForm(value)) return std::move(*text);
  }
  // General form with 15 significant digits is what %.15G prints, in the C locale's form:
  // %.15f or %.15E by the exponent, trailing zeros and a bare point removed.
  char buffer[32];
  const std::to_chars_result result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
  std::string text(buffer, result.ec == std::errc() ? result.ptr : buffer);
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');  // e, inf
  }
  return text;
}

}  // namespace quenbrax
