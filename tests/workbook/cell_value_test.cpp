// Text forms and the filled test of every kind of cell value, and the number text against the
// C library's %.15G.
#include "workbook/cell_value.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "scoped_locale.h"

namespace quenbrax {
namespace {

using testing::ScopedLocale;

// The yardstick for formatNumber. Its decimal point follows LC_NUMERIC, so a caller that compares
// with it must set the C locale first. The longest result, such as -1.79769313486232E+308, has 22
// characters and fits the buffer easily.
std::string printfG15(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.15G", value);
  return buffer;
}

// A value counts as filled as soon as its text has a character, so blanks alone are filled, while
// an empty text cell is as unfilled as an empty cell. Negative zero loses its sign in the text.
TEST(CellValueText, EachKindHasItsTextAndFilledTest) {
  // The literal with \xC5\xBD is split in two because a hex escape takes in every hex digit that
  // follows it, and the a and b after it are hex digits.
  const struct {
    CellValue in;
    std::string text;
    bool filled;
  } kCases[] = {
      {CellValue::empty(), "", false},
      {CellValue(), "", false},
      {CellValue::text(""), "", false},
      {CellValue::text("   "), "   ", true},
      {CellValue::text(" V-7\t"), " V-7\t", true},
      {CellValue::text("7.45"), "7.45", true},
      {CellValue::text("<0.01"), "<0.01", true},
      {CellValue::text("izvir \xC5\xBD"
                       "ab"),
       "izvir \xC5\xBD"
       "ab",
       true},
      {CellValue::number(0), "0", true},
      {CellValue::number(-0.0), "0", true},
      {CellValue::number(7.45), "7.45", true},
      {CellValue::boolean(true), "TRUE", true},
      {CellValue::boolean(false), "FALSE", true},
      {CellValue::error("#N/A"), "#N/A", true},
      {CellValue::error("#DIV/0!"), "#DIV/0!", true},
  };
  for (const auto& c : kCases) {
    // Names the case in any failure below by its expected text.
    SCOPED_TRACE("expected text \"" + c.text + "\"");
    EXPECT_EQ(c.in.text(), c.text);
    EXPECT_EQ(c.in.isFilled(), c.filled);
  }
}

// CR LF is taken as one break before a lone CR or a lone LF is considered, reading from the left.
// In "a\r\r\nb" the first CR has no LF behind it and gives one blank, then the pair CR LF gives
// the second. Replacing character by character would give three.
TEST(CellValueText, EachLineBreakBecomesOneBlank) {
  const struct {
    std::string in;
    std::string text;
  } kCases[] = {
      {"V-7\r\nEND", "V-7 END"},
      {"V-7\rEND", "V-7 END"},
      {"V-7\nEND", "V-7 END"},
      {"a\r\n\r\nb", "a  b"},  // two breaks, two blanks
      {"a\n\rb", "a  b"},      // LF then CR is two breaks
      {"a\r\r\nb", "a  b"},    // lone CR, then CR LF
      {"\r\n", " "},           // a break alone is a filled blank
      {"\n", " "},
      {"end\r", "end "},
      {"  a \t b  ", "  a \t b  "},  // blanks and tabs kept, nothing trimmed
  };
  for (const auto& c : kCases) {
    const CellValue value = CellValue::text(c.in);
    EXPECT_EQ(value.text(), c.text);
    EXPECT_TRUE(value.isFilled());
    EXPECT_EQ(value.rawText(), c.in);  // the value itself keeps its breaks
  }
}

// The count is by character, not by byte: U+0080 to U+009F take two bytes in UTF-8, C2 80 to C2
// 9F, and each pair gives a single blank. The byte C2 alone decides nothing, since C2 A0, the
// no-break space, must stay as it is, and so must U+2028, whose bytes 80 and A8 follow an E2.
TEST(CellValueText, EachControlCharacterButTheTabBecomesOneBlank) {
  // A control character in a PHREEQC input line is no blank to PHREEQC; _x0000_ and the like
  // bring them into cell texts.
  const struct {
    // The case with a NUL gives its length, 3, because a string built from a plain literal would
    // end at the NUL. Its literal is split so that \0 and the 7 are not read together as the octal
    // escape \07.
    std::string in;
    std::string text;
  } kCases[] = {
      {std::string("V\0"
                   "7",
                   3),
       "V 7"},
      {"a\x01\x02z", "a  z"},
      {"a\vb\fc", "a b c"},  // vertical tab and form feed: no line breaks, but controls
      {"esc\x1B[0m", "esc [0m"},
      {"\x1F", " "},
      {"del\x7F", "del "},
      {"c1\xC2\x80\xC2\x85\xC2\x9F.", "c1   ."},  // U+0080, U+0085 (NEL), U+009F
      {"a\tb", "a\tb"},                           // the tab is kept
      {"\xC2\xA0nbsp \xC3\xA9 \xE2\x80\xA8", "\xC2\xA0nbsp \xC3\xA9 \xE2\x80\xA8"},  // no controls
  };
  for (const auto& c : kCases) {
    const CellValue value = CellValue::text(c.in);
    EXPECT_EQ(value.text(), c.text);
    EXPECT_TRUE(value.isFilled());
    // Only text() replaces the controls; the raw text still has them.
    EXPECT_EQ(value.rawText(), c.in);
  }
}

// Guards the text kept inside a value: it must not take part in comparison, and it must be
// replaced together with the value on assignment.
TEST(CellValueText, TheTextKeptWithAValueChangesNeitherItNorItsCopies) {
  // text() forms the text once and keeps it; the value compares, copies and assigns as before.
  const CellValue kValues[] = {CellValue::number(7.45), CellValue::text("a\r\nb"),
                               CellValue::boolean(false), CellValue::error("#N/A"),
                               CellValue::empty()};
  for (const CellValue& value : kValues) {
    // Copied before the first call of text() below, so the comparison sets a value whose text has
    // been asked for against one whose text has not.
    const CellValue untouched = value;
    const std::string first = value.text();
    EXPECT_EQ(value, untouched);  // the kept text is no part of the value
    EXPECT_EQ(value.text(), first);
    // This copy is made after the text was formed, so it covers a copy that may carry the kept
    // text along.
    const CellValue copy = value;
    EXPECT_EQ(copy.text(), first);
    CellValue assigned = CellValue::number(1);
    // The call matters beyond its check: it makes the target form the text "1" before it is
    // assigned to. If assignment left that text in place, the check after it would still find "1".
    EXPECT_EQ(assigned.text(), "1");
    assigned = value;
    EXPECT_EQ(assigned.text(), first);  // not the text kept before the assignment
  }
  // The shared empty value must be no different from one made by empty().
  EXPECT_EQ(CellValue::sharedEmpty(), CellValue::empty());
  EXPECT_FALSE(CellValue::sharedEmpty().isFilled());
}

// One and the same date object is asked twice, with LC_TIME changed in between. Were its text kept
// like that of the other kinds, the second call would still give the C locale's form.
TEST(CellValueDateText, FollowsTheLocaleOfEachCall) {
  // A date's text is not kept: it follows LC_TIME as it is when text() is called.
  const CellValue date = CellValue::date(41618, DateSystem::k1900);
  {
    // Has a block of its own so that this locale's scope has ended before the German one is set.
    ScopedLocale cTime(LC_TIME, "C");
    EXPECT_EQ(date.text(), "12/10/13");
  }
  ScopedLocale german(LC_TIME, testing::kGermanLocale);
  // The German locale may be absent on a machine; the test is then skipped rather than failed.
  if (!german.applied()) GTEST_SKIP() << "locale " << testing::kGermanLocale << " is not installed";
  EXPECT_EQ(date.text(), "10.12.2013");
}

// The value a number cell's written text reads as, as the workbook reader reads it.
double readNumber(const std::string& written) {
  // Stays 0 when no number can be read, as for "-". Reading stops at the first character that does
  // not belong, so "1.2.3" gives 1.2 and "5." gives 5. from_chars does not depend on the locale,
  // so the point is always the decimal sign.
  double value = 0;
  std::from_chars(written.data(), written.data() + written.size(), value);
  return value;
}

// The two-argument number() gets the written text along with the value and may reuse it, so the
// danger is a writing that reads right but is not in the number's own form. The list has such
// writings: needless zeros (1.50, 01, 00.5), a bare point (1.), a signed zero, exponents, more
// than 15 digits, and values from which the text form turns to an exponent.
TEST(CellValueText, ANumberReadFromItsWrittenTextHasTheNumberTextWhateverTheWriting) {
  // The written text is kept as the text form only where formatNumber would give it; every
  // other writing is formed as any number is.
  std::vector<std::string> writings = {"7.45",
                                       "-7.45",
                                       "0.5",
                                       "-0.012",
                                       "12",
                                       "1000",
                                       "0",
                                       "-0",
                                       "0.0",
                                       "1.50",
                                       "1.",
                                       "01",
                                       "00.5",
                                       "-01",
                                       "1e5",
                                       "1E-05",
                                       "0.0001",
                                       "0.00001",
                                       "-0.00012",
                                       "100000000000000",
                                       "1000000000000000",
                                       "123456789012345",
                                       "1234567890123456",
                                       "0.123456789012345",
                                       "0.1234567890123456",
                                       "99999999999999.9",
                                       "999999999999999.9",
                                       "0.30000000000000004",
                                       "9007199254740993",
                                       "0.000123456789012345",
                                       "5.",
                                       "-",
                                       "-.5",
                                       "1.2.3"};
  // And digits of every length to 17 with the point anywhere, both signs.
  std::mt19937_64 random(20260102);
  // The seed is fixed and the generator's sequence is laid down by the standard, so each run tests
  // the same writings and a failure can be repeated.
  for (int i = 0; i < 20000; ++i) {
    // Lengths of 16 and 17 go beyond the 15 digits of the text form, so those writings may need
    // rounding and cannot simply be kept.
    const auto length = static_cast<std::size_t>(1 + random() % 17);
    std::string digits;
    for (std::size_t d = 0; d < length; ++d) digits += static_cast<char>('0' + random() % 10);
    // The point may fall before the first digit, between digits or after the last, where none is
    // written. The digits 4071 give 0.4071 for 0, 40.71 for 2 and 4071 for 4.
    const std::size_t point = random() % (length + 1);
    std::string written = (random() % 2 != 0 ? "-" : "") + digits.substr(0, point);
    // A point at the very front gets a 0 before it, since the part taken from the digits above is
    // empty then.
    if (point < length) written += (point == 0 ? "0." : ".") + digits.substr(point);
    writings.push_back(written);
  }
  for (const std::string& written : writings) {
    const double value = readNumber(written);
    const CellValue number = CellValue::number(value, written);
    // The expected text is formed from the value alone, so "1.50" has to give 1.5, whatever was
    // written.
    EXPECT_EQ(number.text(), formatNumber(value)) << written;
    // The written text is no part of the value either: with it or without it, the two compare
    // equal.
    EXPECT_EQ(number, CellValue::number(value)) << written;
  }
}

// Equality looks at the kind before the payload: 1 as a number, as TRUE, as a date and as the text
// "1" are four different values.
TEST(CellValueAccessors, FactoriesKeepKindAndValue) {
  EXPECT_EQ(CellValue::empty().kind(), CellValue::Kind::kEmpty);
  EXPECT_EQ(CellValue::number(2.5).kind(), CellValue::Kind::kNumber);
  EXPECT_EQ(CellValue::number(2.5).numberValue(), 2.5);
  EXPECT_EQ(CellValue::text("x").kind(), CellValue::Kind::kText);
  EXPECT_EQ(CellValue::boolean(true).kind(), CellValue::Kind::kBoolean);
  EXPECT_TRUE(CellValue::boolean(true).booleanValue());
  EXPECT_FALSE(CellValue::boolean(false).booleanValue());
  // The serial is kept as given, with its fraction and its system; nothing is converted between
  // the 1900 and the 1904 count.
  const CellValue date = CellValue::date(41618.5, DateSystem::k1904);
  EXPECT_EQ(date.kind(), CellValue::Kind::kDate);
  EXPECT_EQ(date.numberValue(), 41618.5);
  EXPECT_EQ(date.dateSystem(), DateSystem::k1904);
  EXPECT_EQ(CellValue::error("#REF!").kind(), CellValue::Kind::kError);
  // An error keeps its code as raw text, just as a text cell keeps its characters.
  EXPECT_EQ(CellValue::error("#REF!").rawText(), "#REF!");

  EXPECT_EQ(CellValue::number(1), CellValue::number(1));
  EXPECT_NE(CellValue::number(1), CellValue::boolean(true));
  EXPECT_NE(CellValue::number(1), CellValue::date(1, DateSystem::k1900));
  // The same serial names different days in the two systems, so the system takes part in the
  // comparison.
  EXPECT_NE(CellValue::date(1, DateSystem::k1900), CellValue::date(1, DateSystem::k1904));
  EXPECT_NE(CellValue::text("1"), CellValue::number(1));
  // Both have the text "" and are unfilled, yet they stay distinct as values.
  EXPECT_NE(CellValue::text(""), CellValue::empty());
}

// The value is first rounded to 15 significant digits, and the exponent of the rounded value picks
// the form: from -4 to 14 plain digits, otherwise an exponent of at least two digits. So
// 999999999999999 stays plain, while 9.999999999999995e14 carries to 1E+15. Trailing zeros are
// dropped, which leaves -1.1447298858494 with 14 digits. Zero and NaN are written without a sign,
// infinity with one when negative.
TEST(FormatNumber, GivesTheFifteenDigitGeneralForm) {
  const struct {
    double in;
    const char* text;
  } kCases[] = {
      {1234.5, "1234.5"},
      {0.1 + 0.2, "0.3"},
      {0.30000000000000004, "0.3"},
      {1e20, "1E+20"},
      {1e-5, "1E-05"},
      {1e-4, "0.0001"},
      {-0.5, "-0.5"},
      {7.45, "7.45"},
      {12, "12"},
      {3.141592653589793, "3.14159265358979"},
      {-1.1447298858494002, "-1.1447298858494"},
      {-3.14159265358979e-300, "-3.14159265358979E-300"},
      {3.14159265358979e300, "3.14159265358979E+300"},
      {123456789012345.0, "123456789012345"},
      {999999999999999.0, "999999999999999"},
      {9.999999999999995e14, "1E+15"},
      {1e15, "1E+15"},
      {1234567890123456.0, "1.23456789012346E+15"},
      {1234567890.0, "1234567890"},
      {std::numeric_limits<double>::denorm_min(), "4.94065645841247E-324"},
      {std::numeric_limits<double>::max(), "1.79769313486232E+308"},
      {-0.0, "0"},
      {0.0, "0"},
      {std::numeric_limits<double>::infinity(), "INF"},
      {-std::numeric_limits<double>::infinity(), "-INF"},
      {std::numeric_limits<double>::quiet_NaN(), "NAN"},
      {-std::numeric_limits<double>::quiet_NaN(), "NAN"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(formatNumber(c.in), c.text) << "for " << printfG15(c.in);
    // The same table goes through a number cell, whose text must be that of formatNumber.
    EXPECT_EQ(CellValue::number(c.in).text(), c.text);
  }
}

// The values where the general form switches, rounds or carries; and random doubles over the
// whole range of exponents. Every one must print as the C library's %.15G in the C locale.
TEST(FormatNumber, MatchesPrintfG15InTheCLocale) {
  // snprintf takes its decimal sign from LC_NUMERIC, so without this the expected texts would
  // change with the locale the process happens to run in.
  ScopedLocale cLocale(LC_NUMERIC, "C");
  ASSERT_TRUE(cLocale.applied());
  std::vector<double> values = {0.1 + 0.2,
                                1e-5,
                                1e-4,
                                9.99999999999999e-5,
                                9.999999999999995e-5,
                                0.000123456789012345678,
                                9.999999999999995e14,
                                9.99999999999999e14,
                                1e15,
                                1e15 - 1,
                                1e15 + 1,
                                1e16,
                                1e17,
                                123456789012345.0,
                                1234567890123456.0,
                                12345678901234567.0,
                                0.5,
                                0.05,
                                0.125,
                                2.5,
                                1.0 / 3.0,
                                2.0 / 3.0,
                                100,
                                1e100,
                                1e-100,
                                1e308,
                                2.2250738585072014e-308,
                                std::numeric_limits<double>::denorm_min(),
                                1e-310,
                                std::numeric_limits<double>::max(),
                                std::numeric_limits<double>::min(),
                                std::numeric_limits<double>::epsilon(),
                                0.9999999999999995,
                                0.99999999999999994,
                                9.5,
                                99.99999999999999,
                                1e21,
                                1e22,
                                5e-324,
                                41618.0,
                                41618.333333333336,
                                7.45,
                                1.005,
                                2.675,
                                1.0000000000000002,
                                std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity()};
  std::mt19937_64 random(20260101);
  for (int i = 0; i < 20000; ++i) {
    // Random bits taken as a double spread evenly over the exponents, so very small and very large
    // values come up as often as those near 1. A uniform distribution over a range would hardly
    // ever give a small one.
    const double value = std::bit_cast<double>(random());
    // An exponent field with all its bits set means infinity or NaN, about one pattern in 2048.
    // Infinity is in the list above, and NaN is tested in the table of the test before.
    if (std::isfinite(value)) values.push_back(value);
  }
  std::uniform_real_distribution<double> everyday(-1e6, 1e6);
  // Values of everyday size, which the random bits seldom give. Most have more digits than 15, so
  // they test the rounding in the plain form.
  for (int i = 0; i < 5000; ++i) values.push_back(everyday(random));
  std::uniform_int_distribution<int> exponent(-30, 30);
  for (int i = 0; i < 5000; ++i) {
    // Whole numbers shifted by a power of ten give short decimals, whose trailing zeros must go:
    // 123456 with the exponent -3 is about 123.456. They also cross both limits between the plain
    // and the exponent form.
    const double value = std::round(everyday(random)) * std::pow(10.0, exponent(random));
    values.push_back(value);
  }
  // Counts every mismatch, though only the first ten are described.
  int mismatches = 0;
  for (const double magnitude : values) {
    // Each value is tried with both signs, so the list need not give negative ones.
    for (const double value : {magnitude, -magnitude}) {
      // The one wanted difference from the C library, which writes -0 for negative zero. The
      // comparison with 0 holds for both zeros.
      const std::string expected = value == 0 ? "0" : printfG15(value);
      // The counter rises only when the texts differ, because && leaves its right side alone
      // otherwise. Without the limit, one wrong rule could print thousands of failures.
      if (formatNumber(value) != expected && ++mismatches <= 10) {
        ADD_FAILURE() << "formatNumber gave " << formatNumber(value) << ", %.15G gives "
                      << expected;
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(FormatNumber, KeepsThePointInACommaLocale) {
  // Sets every category, not just LC_NUMERIC, so no other part of the locale can slip into the
  // number text either.
  ScopedLocale german(LC_ALL, testing::kGermanLocale);
  if (!german.applied()) GTEST_SKIP() << "locale " << testing::kGermanLocale << " is not installed";
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.15G", 7.45);
  // Without this proof the checks below could pass merely because the locale had not taken effect.
  ASSERT_STREQ(buffer, "7,45");  // the locale really writes decimal commas
  EXPECT_EQ(formatNumber(7.45), "7.45");
  // Seven digits before the point would also show a thousands separator, if one were written.
  EXPECT_EQ(formatNumber(-1234567.25), "-1234567.25");
  EXPECT_EQ(formatNumber(1.5e-7), "1.5E-07");
  EXPECT_EQ(CellValue::number(0.3).text(), "0.3");
}

// Date texts under LC_TIME "C": %x is MM/DD/YY and %X is HH:MM:SS.
TEST(CellValueDateText, FollowsTheCLocaleShortForms) {
  // Pins the short forms that the table below spells out; they hold for this locale alone.
  ScopedLocale cTime(LC_TIME, "C");
  ASSERT_TRUE(cTime.applied());
  // The serial is rounded to the nearest second before the parts are chosen. A time of midnight is
  // left out, and day 0 of the 1900 system shows the time alone. In 41618.34375 the fraction is
  // 8.25 hours, so 08:15:00 follows the date. In 41618.999999 it is 86399.9 seconds, which rounds
  // up to midnight of the next day, so only 12/11/13 is left. 2958465.999999 would round past the
  // last day and falls back to its number text.
  const struct {
    double serial;
    DateSystem system;
    const char* text;
  } kCases[] = {
      {41618, DateSystem::k1900, "12/10/13"},  // 2013-12-10
      {41618.5, DateSystem::k1900, "12/10/13 12:00:00"},
      {41618.34375, DateSystem::k1900, "12/10/13 08:15:00"},
      {1, DateSystem::k1900, "01/01/00"},
      {1.3333333333333333, DateSystem::k1900, "01/01/00 08:00:00"},
      {59.333333333333336, DateSystem::k1900, "02/28/00 08:00:00"},
      {60, DateSystem::k1900, "02/29/00"},  // the fictitious leap day
      {60.333333333333336, DateSystem::k1900, "02/29/00 08:00:00"},
      {61.333333333333336, DateSystem::k1900, "03/01/00 08:00:00"},
      {1461.3333333333333, DateSystem::k1900, "12/31/03 08:00:00"},
      {1462.3333333333333, DateSystem::k1900, "01/01/04 08:00:00"},
      {2958465, DateSystem::k1900, "12/31/99"},  // 9999-12-31
      {2958465.9999884, DateSystem::k1900, "12/31/99 23:59:59"},
      {0, DateSystem::k1904, "01/01/04"},
      {0.25, DateSystem::k1904, "01/01/04 06:00:00"},
      {40156, DateSystem::k1904, "12/10/13"},  // 41618 - 1462
      {2957003, DateSystem::k1904, "12/31/99"},
      // A time alone: day 0 of the 1900 system.
      {0.4237268518518518, DateSystem::k1900, "10:10:10"},
      {0, DateSystem::k1900, "00:00:00"},
      {0.5, DateSystem::k1900, "12:00:00"},
      // Rounded to the nearest second, carrying into the next day.
      {41618 + 1.4 / 86400, DateSystem::k1900, "12/10/13 00:00:01"},
      {41618 + 0.4 / 86400, DateSystem::k1900, "12/10/13"},
      {41618.999999, DateSystem::k1900, "12/11/13"},
      {0.999999, DateSystem::k1900, "01/01/00"},
      {59.999999, DateSystem::k1900, "02/29/00"},
      {60.999999, DateSystem::k1900, "03/01/00"},
      // No date shows these: the number text instead.
      {-1, DateSystem::k1900, "-1"},
      {-0.5, DateSystem::k1904, "-0.5"},
      {2958466, DateSystem::k1900, "2958466"},
      {2958465.999999, DateSystem::k1900, "2958465.999999"},
      {2957004, DateSystem::k1904, "2957004"},
      {1e300, DateSystem::k1900, "1E+300"},
      {std::numeric_limits<double>::infinity(), DateSystem::k1900, "INF"},
  };
  for (const auto& c : kCases) {
    const CellValue value = CellValue::date(c.serial, c.system);
    EXPECT_EQ(value.text(), c.text) << "serial " << printfG15(c.serial)
                                    << (c.system == DateSystem::k1904 ? " (1904)" : " (1900)");
    // Holds for the fallback to the number text as well: a date cell is filled whatever its serial
    // is.
    EXPECT_TRUE(value.isFilled());
  }
}

// This locale writes the year in full, so these texts show the century that 01/01/00 and 01/01/04
// leave open.
TEST(CellValueDateText, FollowsAnotherLocalesShortForms) {
  ScopedLocale german(LC_TIME, testing::kGermanLocale);
  if (!german.applied()) GTEST_SKIP() << "locale " << testing::kGermanLocale << " is not installed";
  EXPECT_EQ(CellValue::date(41618, DateSystem::k1900).text(), "10.12.2013");
  EXPECT_EQ(CellValue::date(41618.75, DateSystem::k1900).text(), "10.12.2013 18:00:00");
#if defined(_WIN32)
  // Windows' German short form pads the day and the month (dd.MM.yyyy), Wine's does not
  // (d.M.yyyy): either is the locale's own.
  const auto unpadded = [](const std::string& text) {
    // Drops a zero at the start of the text or after a point, so 29.02.1900 and 29.2.1900 both
    // become 29.2.1900. The year is left alone, as it does not begin with 0.
    return std::regex_replace(text, std::regex("(^|\\.)0([0-9])"), "$1$2");
  };
  EXPECT_EQ(unpadded(CellValue::date(60, DateSystem::k1900).text()), "29.2.1900");
  EXPECT_EQ(unpadded(CellValue::date(0, DateSystem::k1904).text()), "1.1.1904");
#else
  // The 1900 system's leap day must survive the locale's formatting; carried over as in a real
  // calendar it would come out as 01.03.1900.
  EXPECT_EQ(CellValue::date(60, DateSystem::k1900).text(), "29.02.1900");
  EXPECT_EQ(CellValue::date(0, DateSystem::k1904).text(), "01.01.1904");
#endif
  // Day 0 of the 1900 system shows no date in this locale either.
  EXPECT_EQ(CellValue::date(0.75, DateSystem::k1900).text(), "18:00:00");
  // The number text of a serial no date shows stays independent of the locale.
  EXPECT_EQ(CellValue::date(-1.5, DateSystem::k1900).text(), "-1.5");
}

}  // namespace
}  // namespace quenbrax
