// The typed value of one worksheet cell and its two rules: the text form that goes into an
// output line, and the filled test. The writer and the run judge cells only through these.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "workbook/date_system.h"

namespace quenbrax {

class CellValue {
 public:
  enum class Kind { kEmpty, kNumber, kText, kBoolean, kDate, kError };

  CellValue() = default;
  static CellValue empty() { return CellValue(); }
  // One empty value for all to refer to, for cell sources that hand out references.
  static const CellValue& sharedEmpty();
  static CellValue number(double value);
  // The number `value` as read from `written`, the decimal text the workbook stores it as. When
  // `written` already is the number's text form (plain digits, at most 15 of them significant,
  // as "7.45" or "-0.012" are), text() gives it without forming it again.
  static CellValue number(double value, std::string_view written);
  // Text exactly as the cell holds it (UTF-8, escapes already decoded).
  static CellValue text(std::string value);
  static CellValue boolean(bool value);
  // A date or time: serial days (the fraction is the time of day) in the given date system.
  static CellValue date(double serial, DateSystem system);
  // An error value as the sheet shows it: "#N/A", "#DIV/0!", ...
  static CellValue error(std::string code);

  Kind kind() const { return kind_; }
  double numberValue() const { return number_; }        // kNumber, kDate (serial)
  bool booleanValue() const { return number_ != 0; }    // kBoolean
  const std::string& rawText() const { return text_; }  // kText, kError (the code)
  DateSystem dateSystem() const { return dateSystem_; }

  // The text written into an output line:
  //  - empty: ""; text: itself, each line break (CR LF, CR, LF) and each other control
  //    character but the tab (U+0000..U+001F, U+007F..U+009F) becoming one blank;
  //  - number: as %.15G prints it, with a decimal point whatever the locale; -0 gives "0";
  //  - boolean: "TRUE" or "FALSE";
  //  - date: strftime %x under the process's LC_TIME, then " " and %X unless the time is 0:00:00,
  //    the time rounded to the nearest second; %X alone for a serial below 1 in the 1900 system
  //    (day 0: a time of day alone); the number text for a serial that no date shows (negative,
  //    or after 9999-12-31);
  //  - error: the error code itself (readers of the workbook refuse such cells before this).
  // The text is formed on the first call and kept with the value, so that a cell asked again
  // (by the line, the checks and the ion balance) is formed once; a date's text is formed anew
  // each time, as LC_TIME may have changed. The reference lives as long as the value and is
  // overwritten by the next call on it. Not safe for calls on one value from several threads.
  const std::string& text() const;
  // A cell is filled when its text form is not empty.
  bool isFilled() const { return !text().empty(); }

  // Equal values: the same kind, number, text and date system (the kept text form aside).
  friend bool operator==(const CellValue& a, const CellValue& b) {
    return a.kind_ == b.kind_ && a.number_ == b.number_ && a.text_ == b.text_ &&
           a.dateSystem_ == b.dateSystem_;
  }

 private:
  Kind kind_ = Kind::kEmpty;
  double number_ = 0;
  std::string text_;
  DateSystem dateSystem_ = DateSystem::k1900;
  mutable bool shownFormed_ = false;  // shown_ holds text()
  mutable std::string shown_;
};

// The number text alone (%.15G with a point), shared with readers that show numbers. It never
// depends on the locale. No workbook holds an infinity or a NaN; should one arrive, it prints as
// %.15G does ("INF", "-INF"), and a NaN of either sign as "NAN".
std::string formatNumber(double value);

}  // namespace quenbrax
