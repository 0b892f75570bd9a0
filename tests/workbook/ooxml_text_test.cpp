// The text rules shared by the package readers: white space and case, escapes, lengths, sheet
// names.
#include "workbook/xlsx/ooxml_text.h"

#include <gtest/gtest.h>

namespace quenbrax::xlsx {
namespace {

TEST(DecodeEscapes, DecodesEachEscapeAndKeepsEverythingElse) {
  const struct {
    const char* in;
    const char* out;
  } kCases[] = {
      {"plain", "plain"},
      {"ABC_x000D_\nDEF", "ABC\r\nDEF"},
      {"A_x0042_C", "ABC"},
      {"_x005F_x0041_", "_x0041_"},  // the escaped underscore escapes the escape
      {"_x005f_", "_"},              // hex digits in either case
      {"snake_case_name", "snake_case_name"},
      {"_x00E9_t_x00E9_", "\xC3\xA9t\xC3\xA9"},  // é
      {"_xD83D__xDE00_", "\xF0\x9F\x98\x80"},    // a surrogate pair: one emoji
      {"_xD83D_x",
       "\xEF\xBF\xBD"
       "x"},                   // a lone high surrogate
      {"_x12G4_", "_x12G4_"},  // not hex: kept
      {"_x123_", "_x123_"},    // too short: kept
      {"_x1234", "_x1234"},    // unterminated: kept
      {"", ""},
  };
  for (const auto& c : kCases) EXPECT_EQ(decodeEscapes(c.in), c.out) << c.in;
}

TEST(Utf16Length, CountsAsExcelDoes) {
  EXPECT_EQ(utf16Length(""), 0u);
  EXPECT_EQ(utf16Length("abc"), 3u);
  EXPECT_EQ(utf16Length("\xC4\x8D\xC5\xA1\xC5\xBE"), 3u);  // čšž
  EXPECT_EQ(utf16Length("\xE6\xBC\xA2"), 1u);              // 漢
  EXPECT_EQ(utf16Length("\xF0\x9F\x98\x80"), 2u);          // a surrogate pair
}

TEST(SheetNamesEqual, IgnoresCaseAsSpreadsheetsDo) {
  const struct {
    const char* a;
    const char* b;
    bool equal;
  } kCases[] = {
      {"analize", "analize", true},
      {"ANALIZE", "analize", true},
      {"Analize", "aNALIZe", true},
      {"analize ", "analize", false},
      {"analiza", "analize", false},
      {"\xC4\x8C"
       "rpalka",
       "\xC4\x8D"
       "RPALKA",
       true},  // Č / č
      {"\xC5\xA0"
       "ola",
       "\xC5\xA1"
       "OLA",
       true},  // Š / š
      {"\xC5\xBD"
       "elezo",
       "\xC5\xBE"
       "ELEZO",
       true},  // Ž / ž
      {"\xC3\x89"
       "t\xC3\xA9",
       "\xC3\xA9"
       "T\xC3\x89",
       true},                                          // É / é
      {"\xD0\x90\xD0\x91", "\xD0\xB0\xD0\xB1", true},  // АБ / аб
      {"\xC4\x8D", "c", false},
      {"", "", true},
      {"a", "", false},
  };
  for (const auto& c : kCases) EXPECT_EQ(sheetNamesEqual(c.a, c.b), c.equal) << c.a << " | " << c.b;
}

TEST(XmlText, SpaceAndAsciiCaseAsXmlAndOpcHaveThem) {
  for (const char c : {' ', '\t', '\r', '\n'}) EXPECT_TRUE(isXmlSpace(c)) << int(c);
  for (const char c : {'\v', '\f', 'a', '\0', '\xA0'}) EXPECT_FALSE(isXmlSpace(c)) << int(c);
  EXPECT_EQ(trimXmlSpace(" \t\r\n 7.45 \n"), "7.45");
  EXPECT_EQ(trimXmlSpace("\v7\f"), "\v7\f");
  EXPECT_EQ(trimXmlSpace("  "), "");
  EXPECT_EQ(asciiLower('A'), 'a');
  EXPECT_EQ(asciiLower('z'), 'z');
  EXPECT_EQ(asciiLower('\xC4'), '\xC4');  // no letter outside ASCII folds
  EXPECT_TRUE(equalsIgnoringAsciiCase("UTF-8", "utf-8"));
  EXPECT_FALSE(equalsIgnoringAsciiCase("UTF-8", "UTF-16"));
  EXPECT_FALSE(equalsIgnoringAsciiCase("\xC4", "\xE4"));
}

}  // namespace
}  // namespace quenbrax::xlsx
