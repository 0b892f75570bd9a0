// Date serials: how spreadsheets count days, and the ISO 8601 texts of t="d" cells. A serial is
// a number of days (the fraction is the time of day) since the epoch of a date system:
//  - 1900 system: serial 1 is 1900-01-01; serial 60 is the fictitious 1900-02-29 that
//    spreadsheets keep for compatibility, so serial 61 is 1900-03-01 and every later serial is
//    the number of days since 1899-12-30; serial 0 is "day 0", a time of day alone.
//  - 1904 system: serial 0 is 1904-01-01.
// Pure functions; nothing is owned here.
#pragma once

#include <optional>
#include <string_view>

#include "workbook/date_system.h"

namespace quenbrax {

// The serial in `system` of an ISO 8601 date, date-time or time ("2013-12-10",
// "2013-12-10T08:30:00", "2013-12-10T08:30:00.250Z", "10:10:10"); nothing when the text is none.
// A time alone gives a serial below 1.
//
// Accepted forms: YYYY-MM-DD, optionally followed by THH:MM, THH:MM:SS or THH:MM:SS.f (any
// number of fraction digits); or a time alone, HH:MM[:SS[.f]]. Any of them may end in "Z" or a
// "+hh:mm" / "-hh:mm" offset, which is checked and then ignored: spreadsheet cells hold no time
// zone, so the wall-clock time written is the time the cell holds. No blanks anywhere. In the
// 1900 system 1900-02-29 is accepted as serial 60. Dates before the epoch give negative serials
// (1899-12-30 is -1 in the 1900 system); CellValue shows such a serial as a number.
std::optional<double> isoDateToSerial(std::string_view text, DateSystem system);

// The days an ISO 8601 duration of fixed length stands for ("PT0H0M0.000S" 0, "PT36H" 1.5,
// "P1DT6H" 1.25), the same in both date systems; nothing when the text is none. Accepted form:
// "P", then nD, then "T" and nH, nM, nS, each part optional but at least one there and in this
// order; n is digits, with a '.' fraction on the last part alone. No sign, no blanks, and no
// years, months or weeks, which have no fixed number of days.
std::optional<double> isoDurationToDays(std::string_view text);

// The calendar date and time of day that a serial shows.
struct SerialDateTime {
  int year;     // 1900..9999 (1904..9999 in the 1904 system)
  int month;    // 1..12
  int day;      // 1..31; 0 only for 1900-01-00, the 1900 system's day 0 (a time alone)
  int weekDay;  // 0 is Sunday
  int yearDay;  // 0-based day of the year
  int hour;     // 0..23
  int minute;   // 0..59
  int second;   // 0..59
};

// The date and time `serial` shows in `system`, the time rounded to the nearest second (a time
// that rounds to 24:00:00 carries into the next day). Nothing for a serial that is negative, not
// finite, or after 9999-12-31 23:59:59: no date shows it. Serial 60 of the 1900 system gives
// 1900-02-29, weekday Wednesday as spreadsheets count it; other dates have their true weekday.
// A serial below 1 in the 1900 system gives day 0 of January 1900 (a Saturday, year day 0).
std::optional<SerialDateTime> serialToDateTime(double serial, DateSystem system);

}  // namespace quenbrax
