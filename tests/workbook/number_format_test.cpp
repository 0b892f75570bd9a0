// Which number formats make a number cell a date: the built-in ids and custom format codes,
// among them every code found in the real sample workbooks.
#include "workbook/number_format.h"

#include <gtest/gtest.h>

#include <string>

namespace quenbrax::xlsx {
namespace {

TEST(BuiltInDateFormat, CoversTheDateAndTimeIdsOfEveryEdition) {
  // 14 to 22 and 45 to 47 everywhere; 27 to 36 and 50 to 58 in the East Asian editions, which
  // show 2020-10-01 under them where others would show 44105.
  for (int id = -1; id <= 200; ++id) {
    const bool expected = (id >= 14 && id <= 22) || (id >= 27 && id <= 36) ||
                          (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
    EXPECT_EQ(isBuiltInDateFormat(id), expected) << "numFmtId " << id;
  }
}

TEST(DateFormatCode, ClassifiesCodesAsDateOrNumber) {
  const struct {
    std::string code;
    bool date;
  } kCases[] = {
      // Dates and times.
      {"d.m.yyyy", true},
      {"dd/mm/yy hh:mm", true},
      {"[h]:mm:ss", true},
      {"mm:ss.0", true},
      {"yyyy\\-mm\\-dd", true},
      {"[$-409]mmmm d, yyyy", true},
      {"[$-F800]dddd\\,\\ mmmm\\ dd\\,\\ yyyy", true},
      {"yyyy\"\xE5\xB9\xB4\"m\"\xE6\x9C\x88\"d\"\xE6\x97\xA5\"", true},  // yyyy"年"m"月"d"日"
      {"MM/dd/yyyy", true},
      {"[hh]:mm", true},
      {"[hh]:mm:ss", true},
      {"yyyy-mm-dd", true},
      {"yyyy-mm-dd h:mm:ss", true},
      {"[$-F400]h:mm:ss\\ AM/PM", true},
      {"m/d/yy", true},
      {"YYYY-MM-DD", true},
      {"[m]", true},
      {"[mm]:ss", true},
      {"[s]", true},
      {"[ss].00", true},
      {"h AM/PM", true},
      {"AM/PM", true},
      {"a/p", true},
      {"ee/mm/dd", true},  // era year
      {"e", true},
      {"ggge\"\xE5\xB9\xB4\"", true},  // era name and era year
      {"bbbb/mm/dd", true},            // Buddhist year
      {"B2yyyy/mm/dd", true},          // calendar prefix, then a Hijri date
      {"[Red]d.m.yyyy", true},         // a colour before a date
      {"[<1]h:mm;d", true},            // the date in the second section
      {"0;yyyy", true},
      {"[$-407]dddd, d. mmmm yyyy;@", true},  // a text section beside the date
      {"[DBNum1][$-804]yyyy\"\xE5\xB9\xB4\"m\"\xE6\x9C\x88\"", true},
      {"\"Date:\" d", true},
      {"d \"kg\"", true},
      // Numbers.
      {"\"Date:\" 0", false},
      {"0.00", false},
      {"#,##0.00 \"kg\"", false},
      {"[Red]0", false},
      {"[Black]0", false},
      {"[Green]0", false},
      {"[White]0", false},
      {"[Blue]0", false},
      {"[Magenta]0", false},
      {"[Yellow]0", false},
      {"[Cyan]0", false},
      {"[Color10]0.00", false},
      {"[COLOR 3]#,##0", false},
      {"[>=100][Red]0;[Blue]0", false},
      {"0.00E+00", false},
      {"##0.0E+0", false},
      {"0.00e-00", false},
      {"General", false},
      {"general", false},
      {"GENERAL", false},
      {"[Red]General", false},
      {"General\" mg/l\"", false},
      {"[DBNum1][$-804]General", false},
      {"@", false},
      {"\"Sample \"@", false},
      {"_(* #,##0_);_(* (#,##0);_(* \"-\"??_);_(@_)", false},
      {"_(* #,##0.00_);_(* \\(#,##0.00\\);_(* \"-\"??_);_(@_)", false},
      {"_(* #,##0_);_(* \\(#,##0\\);_(* \"-\"??_);_(@_)", false},
      {"_(\"$\"* #,##0.00_);_(\"$\"* \\(#,##0.00\\);_(\"$\"* \"-\"??_);_(@_)", false},
      {"_(\"$\"* #,##0_);_(\"$\"* \\(#,##0\\);_(\"$\"* \"-\"_);_(@_)", false},
      {"_ * #,##0.00_ ;_ * \\-#,##0.00_ ;_ * \"-\"??_ ;_ @_ ", false},
      {"_ * #,##0_ ;_ * \\-#,##0_ ;_ * \"-\"_ ;_ @_ ", false},
      {"0.0000000000000000", false},
      {"[$-409]#,##0.00", false},
      {"[$\xE2\x82\xAC-407]#,##0.00", false},  // [$€-407]
      {"#,##0\\ \\k\\g", false},
      {"0.0_d", false},  // _d: a space as wide as "d"
      {"*d0", false},    // *d: "d" repeated to fill
      {"0\\h", false},
      {"0 \"h;m\"", false},  // a semicolon inside quotes splits nothing
      {"0;-0;0;@ \"d\"", false},
      {"0;-0;0;d@", false},  // letters of the text section do not count
      {"0%", false},
      {"# ?/?", false},
      {"", false},
      {"[h", false},      // an unclosed bracket hides the rest
      {"\"yyyy", false},  // so does an unclosed quote
      {"0\\", false},     // an escape at the very end
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(isDateFormatCode(c.code), c.date) << "format code " << c.code;
  }
}

}  // namespace
}  // namespace quenbrax::xlsx
