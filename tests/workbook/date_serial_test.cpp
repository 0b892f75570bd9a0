// Date serials of ISO 8601 cell texts in both date systems, and the calendar date and time a
// serial shows.
#include "workbook/date_serial.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <optional>
#include <string>

namespace quenbrax::xlsx {
namespace {

// One second as a part of a day, the unit of serials. It has no exact binary form, so expected
// values built from it are compared with a tolerance.
constexpr double kSecond = 1.0 / 86400;

// The 1900 system counts 1900-01-01 as 1 and has a day 60, 1900-02-29, which no real calendar has,
// so every later day is one higher than a true count. The 1904 system starts with 1904-01-01 as 0.
// From there on the two differ by 1462: 2013-12-10 is 41618 in one and 40156 in the other.
TEST(IsoDateToSerial, GivesTheSpreadsheetSerial) {
  // A time adds its part of a day: 08:30 is 8.5 / 24. A time alone gives just that part, the same
  // in both systems. Dates before a system's first day still get a serial, down to -1 here,
  // although serialToDateTime shows nothing for a negative one.
  const struct {
    std::string text;
    DateSystem system;
    double serial;
  } kCases[] = {
      {"2013-12-10", DateSystem::k1900, 41618},
      {"2013-12-10", DateSystem::k1904, 41618 - 1462},
      {"2021-01-01", DateSystem::k1900, 44197},
      {"2009-05-11", DateSystem::k1900, 39944},
      {"1900-01-01", DateSystem::k1900, 1},
      {"1900-02-28", DateSystem::k1900, 59},
      {"1900-02-29", DateSystem::k1900, 60},
      {"1900-03-01", DateSystem::k1900, 61},
      {"1903-12-31", DateSystem::k1900, 1461},
      {"1904-01-01", DateSystem::k1900, 1462},
      {"1904-01-01", DateSystem::k1904, 0},
      {"1904-01-02", DateSystem::k1904, 1},
      {"1899-12-31", DateSystem::k1900, 0},
      {"1899-12-30", DateSystem::k1900, -1},
      {"1903-12-31", DateSystem::k1904, -1},
      {"2000-02-29", DateSystem::k1900, 36585},
      {"9999-12-31", DateSystem::k1900, 2958465},
      {"9999-12-31", DateSystem::k1904, 2957003},
      {"2013-12-10T12:00:00", DateSystem::k1900, 41618.5},
      {"2013-12-10T08:30", DateSystem::k1900, 41618 + 8.5 / 24},
      {"2013-12-10T08:30:00.250", DateSystem::k1900, 41618 + (8.5 * 3600 + 0.25) * kSecond},
      {"2013-12-10T08:30:00.250Z", DateSystem::k1900, 41618 + (8.5 * 3600 + 0.25) * kSecond},
      // The offset is ignored: the wall-clock time written is the cell's time.
      {"2013-12-10T08:30:00+02:00", DateSystem::k1900, 41618 + 8.5 / 24},
      {"2013-12-10T08:30:00-05:30", DateSystem::k1900, 41618 + 8.5 / 24},
      {"2013-12-10Z", DateSystem::k1900, 41618},
      {"2009-05-07T11:01:02.00000024400651375", DateSystem::k1900,
       39940 + (11 * 3600 + 60 + 2.00000024400651375) * kSecond},
      {"2013-12-10T23:59:59", DateSystem::k1900, 41618 + 86399 * kSecond},
      {"2013-12-10T00:00:00", DateSystem::k1900, 41618},
      // A time alone.
      {"10:10:10", DateSystem::k1900, (10 * 3600 + 10 * 60 + 10) * kSecond},
      {"10:10:10", DateSystem::k1904, (10 * 3600 + 10 * 60 + 10) * kSecond},
      {"00:00", DateSystem::k1900, 0},
      {"23:59:59.5", DateSystem::k1900, 86399.5 * kSecond},
      {"12:00Z", DateSystem::k1900, 0.5},
  };
  for (const auto& c : kCases) {
    const std::optional<double> serial = isoDateToSerial(c.text, c.system);
    ASSERT_TRUE(serial.has_value()) << c.text;
    // The tolerance is a billionth of a day, under a tenth of a millisecond. Doubles near 41618
    // lie about 7e-12 apart, so ordinary rounding stays well inside it, while a quarter of a
    // second does not.
    EXPECT_NEAR(*serial, c.serial, 1e-9) << c.text;
  }
}

// The whole text must match, with nothing before or after it. Every field has a fixed width, so
// 2013-12-1 and T8:30 fail, and a value must exist in the calendar: 2100 is no leap year, as a
// century year must divide by 400. Seconds may be left out, minutes may not. An offset needs the
// form +02:00, and its hours are checked although its value is not used.
TEST(IsoDateToSerial, RefusesTextThatIsNoDate) {
  const char* kCases[] = {
      "",
      "2013",
      "2013-12",
      "2013-12-1",
      "13-12-10",
      "2013/12/10",
      "2013-13-01",
      "2013-00-10",
      "2013-12-00",
      "2013-12-32",
      "2013-02-29",
      "2100-02-29",
      "2013-04-31",
      " 2013-12-10",
      "2013-12-10 ",
      "2013-12-10 08:30",
      "2013-12-10T",
      "2013-12-10T8:30",
      "2013-12-10T08",
      "2013-12-10T24:00:00",
      "2013-12-10T08:60",
      "2013-12-10T08:30:60",
      "2013-12-10T08:30:00.",
      "2013-12-10T08:30:00,5",
      "2013-12-10T08:30:00+02",
      "2013-12-10T08:30:00+0200",
      "2013-12-10T08:30:00+24:00",
      "2013-12-10T08:30:00ZZ",
      "2013-12-10x",
      "10:10:",
      "10:10:1",
      "1:10:10",
      "10-10-10",
      "25:00",
      "abcd-ef-gh",
      "41618",
  };
  for (const char* text : kCases) {
    // The quotes make a leading or trailing blank visible in the message.
    EXPECT_FALSE(isoDateToSerial(text, DateSystem::k1900).has_value()) << "\"" << text << "\"";
  }
  // The fictitious leap day exists only in the 1900 system.
  EXPECT_FALSE(isoDateToSerial("1900-02-29", DateSystem::k1904).has_value());
}

TEST(IsoDurationToDays, GivesTheDaysTheDurationStandsFor) {
  constexpr double kHour = 1.0 / 24;
  const struct {
    std::string text;
    double days;
  } kCases[] = {
      {"PT0H0M0.000S", 0},  // what Excel writes for 0:00:00 under [h]:mm:ss
      {"PT1H", kHour},
      {"PT36H0M0S", 1.5},
      {"PT12H30M15.5S", 12 * kHour + (30 * 60 + 15.5) * kSecond},
      {"PT90M", 1.5 * kHour},
      {"PT100000S", 100000 * kSecond},
      {"P2D", 2},
      {"P1DT6H", 1.25},
      {"P0DT0H0M1S", kSecond},
      {"PT0.5S", 0.5 * kSecond},
      {"PT1.5H", 1.5 * kHour},  // a fraction on the last part given
      {"P1.25D", 1.25},
      {"P40000DT23H59M59S", 40000 + 86399 * kSecond},
  };
  for (const auto& c : kCases) {
    const std::optional<double> days = isoDurationToDays(c.text);
    ASSERT_TRUE(days.has_value()) << c.text;
    // This tolerance is far tighter than the one for dates. Near 40000 neighbouring doubles lie
    // about 7e-12 apart, so the case P40000DT23H59M59S passes only if the very same double comes
    // out. A change in the order of the sums can be enough to break it.
    EXPECT_NEAR(*days, c.days, 1e-12) << c.text;
  }
}

// Years and months have no fixed number of days, so they are refused, and weeks are refused too.
// The parts must come in the order days, hours, minutes, seconds, each at most once, and T needs
// at least one part after it. Only the last part may have a fraction, with digits on both sides of
// the point. Signs, exponents, blanks and small letters are refused.
TEST(IsoDurationToDays, RefusesTextThatIsNoDurationOfFixedLength) {
  const char* kCases[] = {
      "",        "P",     "PT",         "P1DT",      "T1H",    "1H",     "PT1",        "PT1H2",
      "PTH",     "PT.5S", "PT5.S",      "PT1.5H30M", "PT1M1H", "PT1S1M", "PT1H1H",     "P1H",
      "PT1D",    "P1D1D", "pt1h",       "PT1h",      "PT0,5S", " PT1H",  "PT1H ",      "PT1 H",
      "-PT1H",   "PT-1H", "PT+1H",      "P1Y",       "P1M",    "P1W",    "P1Y2M3DT4H", "PT1e3S",
      "PT0x10S", "PT1HZ", "2013-12-10", "10:10:10",
  };
  for (const char* text : kCases) {
    EXPECT_FALSE(isoDurationToDays(text).has_value()) << "\"" << text << "\"";
  }
}

// The reverse of isoDateToSerial, rounded to the nearest second with the carry taken through
// minutes, hours and days: 3599.6 seconds show as 01:00:00, and 0.9999999 as 1900-01-01 rather
// than as day 0.
TEST(SerialToDateTime, GivesTheDateTheSerialShows) {
  // Day 0 of the 1900 system shows as January 0, 1900, a Saturday. The day that never was, serial
  // 60, repeats the weekday of serial 59, a Wednesday, and shares year day 59 with March 1, so
  // both are right again from serial 61 on.
  const struct {
    double serial;
    DateSystem system;
    SerialDateTime shown;
  } kCases[] = {
      // year, month, day, weekday (0 Sunday), year day (0-based), hour, minute, second
      {41618, DateSystem::k1900, {2013, 12, 10, 2, 343, 0, 0, 0}},
      {41618.75, DateSystem::k1900, {2013, 12, 10, 2, 343, 18, 0, 0}},
      {40156, DateSystem::k1904, {2013, 12, 10, 2, 343, 0, 0, 0}},
      {1, DateSystem::k1900, {1900, 1, 1, 1, 0, 0, 0, 0}},
      {59, DateSystem::k1900, {1900, 2, 28, 3, 58, 0, 0, 0}},
      {60, DateSystem::k1900, {1900, 2, 29, 3, 59, 0, 0, 0}},
      {61, DateSystem::k1900, {1900, 3, 1, 4, 59, 0, 0, 0}},
      {0.5, DateSystem::k1900, {1900, 1, 0, 6, 0, 12, 0, 0}},
      {0, DateSystem::k1904, {1904, 1, 1, 5, 0, 0, 0, 0}},
      {2958465 + 86399 * kSecond, DateSystem::k1900, {9999, 12, 31, 5, 364, 23, 59, 59}},
      {2957003, DateSystem::k1904, {9999, 12, 31, 5, 364, 0, 0, 0}},
      {36585, DateSystem::k1900, {2000, 2, 29, 2, 59, 0, 0, 0}},
      {41618 + 0.49 * kSecond, DateSystem::k1900, {2013, 12, 10, 2, 343, 0, 0, 0}},
      {41618 + 0.51 * kSecond, DateSystem::k1900, {2013, 12, 10, 2, 343, 0, 0, 1}},
      {41618 + 3599.6 * kSecond, DateSystem::k1900, {2013, 12, 10, 2, 343, 1, 0, 0}},
      {41618.9999999, DateSystem::k1900, {2013, 12, 11, 3, 344, 0, 0, 0}},
      {59.9999999, DateSystem::k1900, {1900, 2, 29, 3, 59, 0, 0, 0}},
      {0.9999999, DateSystem::k1900, {1900, 1, 1, 1, 0, 0, 0, 0}},
  };
  for (const auto& c : kCases) {
    const std::optional<SerialDateTime> shown = serialToDateTime(c.serial, c.system);
    // Stops the test here, as the checks below read through the optional.
    ASSERT_TRUE(shown.has_value()) << c.serial;
    EXPECT_EQ(shown->year, c.shown.year) << c.serial;
    EXPECT_EQ(shown->month, c.shown.month) << c.serial;
    EXPECT_EQ(shown->day, c.shown.day) << c.serial;
    EXPECT_EQ(shown->weekDay, c.shown.weekDay) << c.serial;
    EXPECT_EQ(shown->yearDay, c.shown.yearDay) << c.serial;
    EXPECT_EQ(shown->hour, c.shown.hour) << c.serial;
    EXPECT_EQ(shown->minute, c.shown.minute) << c.serial;
    EXPECT_EQ(shown->second, c.shown.second) << c.serial;
  }
}

// The lower limit applies to the serial as given: -1e-9 is refused although it would round to
// second 0. The upper limit applies after rounding. Huge, infinite and NaN serials must be turned
// away before any conversion to an integer, which is undefined for a value the integer type cannot
// hold. NaN also makes every ordered comparison false, so a test for being out of range does not
// catch it.
TEST(SerialToDateTime, NothingForSerialsNoDateShows) {
  const struct {
    double serial;
    DateSystem system;
  } kCases[] = {
      {-1, DateSystem::k1900},
      {-1e-9, DateSystem::k1900},
      {-0.5, DateSystem::k1904},
      {2958466, DateSystem::k1900},
      {2958465.9999999, DateSystem::k1900},  // rounds to 10000-01-01
      {2957004, DateSystem::k1904},
      {1e300, DateSystem::k1900},
      {std::numeric_limits<double>::infinity(), DateSystem::k1900},
      {-std::numeric_limits<double>::infinity(), DateSystem::k1904},
      {std::numeric_limits<double>::quiet_NaN(), DateSystem::k1900},
  };
  for (const auto& c : kCases) {
    EXPECT_FALSE(serialToDateTime(c.serial, c.system).has_value()) << c.serial;
  }
}

// Serials read back through their ISO text give the same serial, in both systems: every day up
// to the year 2119, then every 37th day (which meets every day of the month) to 9999-12-31.
// Weekdays advance with the days, except at the fictitious 1900-02-29.
TEST(SerialToDateTime, RoundTripsDaysThroughIsoText) {
  for (const DateSystem system : {DateSystem::k1900, DateSystem::k1904}) {
    // The first serial is 1 in the 1900 system and 0 in the 1904 system; day 0 of the former is
    // left out, as it has no ISO date.
    const double first =
        *isoDateToSerial(system == DateSystem::k1900 ? "1900-01-01" : "1904-01-01", system);
    const double last = *isoDateToSerial("9999-12-31", system);
    // Means that no day has been seen yet, so the first one has nothing to be compared with.
    int previousWeekDay = -1;
    int step = 1;
    // Whole numbers of this size are exact in a double, so adding the step does not drift.
    for (double serial = first; serial <= last; serial += step) {
      // A quarter of a day is 06:00:00 and exact in binary, so no rounding can hide an error in
      // the day.
      const std::optional<SerialDateTime> shown = serialToDateTime(serial + 0.25, system);
      ASSERT_TRUE(shown.has_value()) << serial;
      char iso[32];
      std::snprintf(iso, sizeof iso, "%04d-%02d-%02dT06:00:00", shown->year, shown->month,
                    shown->day);
      const std::optional<double> back = isoDateToSerial(iso, system);
      ASSERT_TRUE(back.has_value()) << iso;
      ASSERT_DOUBLE_EQ(*back, serial + 0.25) << iso;
      // Serial 60 has the same weekday as 59 and is passed over. It is still stored below, so the
      // step from 60 to 61 is checked again.
      if (previousWeekDay >= 0 && !(system == DateSystem::k1900 && serial == 60)) {
        // Here step is still the distance from the previous serial, because it is changed only at
        // the end of the pass. A step of 37 moves the weekday on by 2.
        ASSERT_EQ(shown->weekDay, (previousWeekDay + step) % 7) << iso;
      }
      previousWeekDay = shown->weekDay;
      if (serial >= 80000) step = 37;
    }
    // Steps of 37 days jump over the last day in both systems, so it is checked on its own.
    EXPECT_EQ(serialToDateTime(last, system)->year, 9999);
  }
}

}  // namespace
}  // namespace quenbrax::xlsx
