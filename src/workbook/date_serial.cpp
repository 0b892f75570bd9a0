#include "workbook/date_serial.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <span>

namespace quenbrax {
namespace {

constexpr int kSecondsPerDay = 86400;

// Days since 1970-01-01 of a date in the proleptic Gregorian calendar (H. Hinnant's algorithm).
constexpr long long daysFromCivil(long long year, int month, int day) {
  year -= month <= 2 ? 1 : 0;
  const long long era = (year >= 0 ? year : year - 399) / 400;
  const long long yearOfEra = year - era * 400;
  const long long dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

struct CivilDate {
  long long year;
  int month;
  int day;
};

// The inverse of daysFromCivil.
constexpr CivilDate civilFromDays(long long days) {
  days += 719468;
  const long long era = (days >= 0 ? days : days - 146096) / 146097;
  const long long dayOfEra = days - era * 146097;
  const long long yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const long long shiftedMonth = (5 * dayOfYear + 2) / 153;  // 0 is March
  const int day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
  const int month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
  return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

constexpr bool isLeapYear(long long year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

constexpr int daysInMonth(long long year, int month) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return (month == 2 && isLeapYear(year)) ? 29 : kDays[month - 1];
}

// Day 0 of each system in days since 1970-01-01. In the 1900 system serials up to 59 count from
// 1899-12-31 and serials from 61 on count from 1899-12-30, one day earlier, because serial 60 is
// the fictitious 1900-02-29.
constexpr long long kEpoch1900Early = daysFromCivil(1899, 12, 31);
constexpr long long kEpoch1900 = daysFromCivil(1899, 12, 30);
constexpr long long kEpoch1904 = daysFromCivil(1904, 1, 1);
constexpr long long kFictitiousLeapDay = 60;

// The first day serial past 9999-12-31 in each system.
constexpr long long kLastDay = daysFromCivil(9999, 12, 31);
constexpr long long kEndSerial1900 = kLastDay - kEpoch1900 + 1;
constexpr long long kEndSerial1904 = kLastDay - kEpoch1904 + 1;
static_assert(kEndSerial1900 == 2958466);

// Reads exactly `count` decimal digits at `pos`.
bool readDigits(std::string_view text, std::size_t& pos, int count, int& value) {
  if (text.size() - pos < static_cast<std::size_t>(count)) return false;
  value = 0;
  for (int i = 0; i < count; ++i) {
    const char c = text[pos + i];
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  pos += count;
  return true;
}

bool take(std::string_view text, std::size_t& pos, char c) {
  if (pos < text.size() && text[pos] == c) {
    ++pos;
    return true;
  }
  return false;
}

// HH:MM[:SS[.f]] at `pos`, as seconds since midnight (with the fraction).
bool readTime(std::string_view text, std::size_t& pos, double& seconds) {
  int hour = 0;
  int minute = 0;
  int second = 0;
  if (!readDigits(text, pos, 2, hour) || !take(text, pos, ':') ||
      !readDigits(text, pos, 2, minute)) {
    return false;
  }
  double fraction = 0;
  if (take(text, pos, ':')) {
    if (!readDigits(text, pos, 2, second)) return false;
    if (take(text, pos, '.')) {
      double scale = 0.1;
      const std::size_t first = pos;
      while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        fraction += (text[pos] - '0') * scale;
        scale /= 10;
        ++pos;
      }
      if (pos == first) return false;
    }
  }
  if (hour > 23 || minute > 59 || second > 59) return false;
  seconds = hour * 3600.0 + minute * 60.0 + second + fraction;
  return true;
}

// "Z", "+hh:mm" or "-hh:mm" at `pos`, or nothing. The offset is checked, not applied.
bool readZone(std::string_view text, std::size_t& pos) {
  if (take(text, pos, 'Z')) return true;
  if (take(text, pos, '+') || take(text, pos, '-')) {
    int hours = 0;
    int minutes = 0;
    return readDigits(text, pos, 2, hours) && take(text, pos, ':') &&
           readDigits(text, pos, 2, minutes) && hours <= 23 && minutes <= 59;
  }
  return true;
}

// A decimal number at `pos`: digits, then optionally '.' and more digits (`fraction` tells
// whether it had them).
bool readDecimal(std::string_view text, std::size_t& pos, double& value, bool& fraction) {
  const auto isDigit = [&](std::size_t at) {
    return at < text.size() && text[at] >= '0' && text[at] <= '9';
  };
  const std::size_t start = pos;
  while (isDigit(pos)) ++pos;
  if (pos == start) return false;
  fraction = take(text, pos, '.');
  if (fraction) {
    if (!isDigit(pos)) return false;
    while (isDigit(pos)) ++pos;
  }
  const std::from_chars_result read =
      std::from_chars(text.data() + start, text.data() + pos, value);
  return read.ec == std::errc() && read.ptr == text.data() + pos;
}

// A part of a duration: the letter that ends its number and the seconds one of it stands for.
struct DurationUnit {
  char designator;
  double seconds;
};
constexpr DurationUnit kDurationDateUnits[] = {{'D', kSecondsPerDay}};
constexpr DurationUnit kDurationTimeUnits[] = {{'H', 3600}, {'M', 60}, {'S', 1}};

// The parts of a duration at `pos` whose designators are among `units`, each at most once and in
// their order, added to `seconds`. A fraction is allowed on the last part of the duration alone.
bool readDurationParts(std::string_view text, std::size_t& pos, std::span<const DurationUnit> units,
                       double& seconds, int& parts, bool& fractionSeen) {
  std::size_t next = 0;  // the first unit still allowed
  while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
    if (fractionSeen) return false;
    double value = 0;
    if (!readDecimal(text, pos, value, fractionSeen)) return false;
    while (next < units.size() && !take(text, pos, units[next].designator)) ++next;
    if (next == units.size()) return false;
    seconds += value * units[next].seconds;
    ++next;
    ++parts;
  }
  return true;
}

// The day serial of a calendar date; nothing for 1900-02-29 outside the 1900 system.
std::optional<long long> daySerial(int year, int month, int day, DateSystem system) {
  if (system == DateSystem::k1904) return daysFromCivil(year, month, day) - kEpoch1904;
  if (year == 1900 && month == 2 && day == 29) return kFictitiousLeapDay;
  const long long days = daysFromCivil(year, month, day);
  if (days < daysFromCivil(1900, 3, 1)) return days - kEpoch1900Early;
  return days - kEpoch1900;
}

}  // namespace

std::optional<double> isoDateToSerial(std::string_view text, DateSystem system) {
  std::size_t pos = 0;
  double serial = 0;
  if (text.size() > 2 && text[2] == ':') {  // a time alone
    double seconds = 0;
    if (!readTime(text, pos, seconds)) return std::nullopt;
    serial = seconds / kSecondsPerDay;
  } else {
    int year = 0;
    int month = 0;
    int day = 0;
    if (!readDigits(text, pos, 4, year) || !take(text, pos, '-') ||
        !readDigits(text, pos, 2, month) || !take(text, pos, '-') ||
        !readDigits(text, pos, 2, day)) {
      return std::nullopt;
    }
    if (month < 1 || month > 12 || day < 1) return std::nullopt;
    const bool fictitiousLeapDay =
        system == DateSystem::k1900 && year == 1900 && month == 2 && day == 29;
    if (day > daysInMonth(year, month) && !fictitiousLeapDay) return std::nullopt;
    const std::optional<long long> days = daySerial(year, month, day, system);
    if (!days) return std::nullopt;
    serial = static_cast<double>(*days);
    if (take(text, pos, 'T')) {
      double seconds = 0;
      if (!readTime(text, pos, seconds)) return std::nullopt;
      serial += seconds / kSecondsPerDay;
    }
  }
  if (!readZone(text, pos) || pos != text.size()) return std::nullopt;
  return serial;
}

std::optional<double> isoDurationToDays(std::string_view text) {
  std::size_t pos = 0;
  if (!take(text, pos, 'P')) return std::nullopt;
  double seconds = 0;
  int parts = 0;
  bool fractionSeen = false;
  if (!readDurationParts(text, pos, kDurationDateUnits, seconds, parts, fractionSeen)) {
    return std::nullopt;
  }
  if (take(text, pos, 'T')) {
    const int dateParts = parts;
    if (!readDurationParts(text, pos, kDurationTimeUnits, seconds, parts, fractionSeen) ||
        parts == dateParts) {
      return std::nullopt;
    }
  }
  if (parts == 0 || pos != text.size() || !std::isfinite(seconds)) return std::nullopt;
  return seconds / kSecondsPerDay;
}

std::optional<SerialDateTime> serialToDateTime(double serial, DateSystem system) {
  const long long endSerial = system == DateSystem::k1900 ? kEndSerial1900 : kEndSerial1904;
  // The comparison also refuses NaN; infinities and huge values stop here before any cast.
  if (!(serial >= 0 && serial < static_cast<double>(endSerial))) return std::nullopt;
  const double whole = std::floor(serial);
  long long dayNumber = static_cast<long long>(whole);
  long long seconds = std::llround((serial - whole) * kSecondsPerDay);
  if (seconds >= kSecondsPerDay) {  // rounds up to 24:00:00: the next day's midnight
    ++dayNumber;
    seconds -= kSecondsPerDay;
  }
  if (dayNumber >= endSerial) return std::nullopt;

  SerialDateTime result{};
  result.hour = static_cast<int>(seconds / 3600);
  result.minute = static_cast<int>(seconds / 60 % 60);
  result.second = static_cast<int>(seconds % 60);
  if (system == DateSystem::k1900 && dayNumber == 0) {
    // 1900-01-00: a time of day alone. Spreadsheets count this day as a Saturday.
    result.year = 1900;
    result.month = 1;
    result.day = 0;
    result.weekDay = 6;
    result.yearDay = 0;
    return result;
  }
  if (system == DateSystem::k1900 && dayNumber == kFictitiousLeapDay) {
    result.year = 1900;
    result.month = 2;
    result.day = 29;
    result.weekDay = 3;
    result.yearDay = 59;
    return result;
  }
  long long days = 0;  // since 1970-01-01
  if (system == DateSystem::k1904) {
    days = dayNumber + kEpoch1904;
  } else if (dayNumber < kFictitiousLeapDay) {
    days = dayNumber + kEpoch1900Early;
  } else {
    days = dayNumber + kEpoch1900;
  }
  const CivilDate date = civilFromDays(days);
  result.year = static_cast<int>(date.year);
  result.month = date.month;
  result.day = date.day;
  result.weekDay = static_cast<int>(((days % 7) + 7 + 4) % 7);  // 1970-01-01 was a Thursday
  result.yearDay = static_cast<int>(days - daysFromCivil(date.year, 1, 1));
  return result;
}

}  // namespace quenbrax
