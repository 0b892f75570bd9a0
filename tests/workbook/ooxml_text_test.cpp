// The text rules shared by the package readers: escapes, lengths, sheet names, cell references,
// relationship targets.
#include "workbook/xlsx/ooxml_text.h"

#include <gtest/gtest.h>

#include "failure.h"
#include "workbook/analysis_workbook.h"
#include "workbook/xlsx/cell_reference.h"
#include "workbook/xlsx/relationships.h"
#include "workbook/xlsx/zip_package.h"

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

TEST(CellReference, FormsAndParsesA1References) {
  const struct {
    int row;
    int column;
    const char* text;
  } kCases[] = {{1, 1, "A1"},
                {12, 57, "BE12"},
                {3, 26, "Z3"},
                {3, 27, "AA3"},
                {7, 702, "ZZ7"},
                {7, 703, "AAA7"},
                {1048576, 16384, "XFD1048576"}};
  for (const auto& c : kCases) {
    EXPECT_EQ(cellReference(c.row, c.column), c.text);
    const std::optional<CellPosition> parsed = parseCellReference(c.text);
    ASSERT_TRUE(parsed.has_value()) << c.text;
    EXPECT_EQ(parsed->row, c.row) << c.text;
    EXPECT_EQ(parsed->column, c.column) << c.text;
  }
  EXPECT_EQ(parseCellReference("be12")->column, 57);
}

TEST(CellReference, RefusesWhatIsNoReference) {
  for (const char* text : {"", "A", "12", "A0", "1A", "A-1", "A+1", "XFE1", "A1048577", "AAAA1",
                           "A1B", "A 1", "$A$1", "A01x"}) {
    EXPECT_FALSE(parseCellReference(text).has_value()) << text;
  }
  for (const char* text : {"", "0", "-1", "+1", "1048577", "12a", " 1"}) {
    EXPECT_FALSE(parseRowNumber(text).has_value()) << text;
  }
  EXPECT_EQ(parseRowNumber("1048576"), 1048576);
}

TEST(RelationshipTargets, ResolveAgainstTheSourcePartsFolder) {
  const struct {
    const char* source;
    const char* target;
    const char* part;
  } kCases[] = {
      {"", "xl/workbook.xml", "xl/workbook.xml"},
      {"", "/xl/workbook.xml", "xl/workbook.xml"},
      {"xl/workbook.xml", "worksheets/sheet1.xml", "xl/worksheets/sheet1.xml"},
      {"xl/workbook.xml", "/xl/ws/data.xml", "xl/ws/data.xml"},
      {"xl/workbook.xml", "../other/s.xml", "other/s.xml"},
      {"xl/workbook.xml", "./worksheets/./a.xml", "xl/worksheets/a.xml"},
      {"xl/workbook.xml", "worksheets\\sheet1.xml", "xl/worksheets/sheet1.xml"},
      {"book/main.xml", "s.xml", "book/s.xml"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(resolveTarget(c.source, c.target, "w.xlsx"), c.part) << c.source << " " << c.target;
  }
}

TEST(RelationshipTargets, ClimbingOutOfThePackageIsMalformed) {
  for (const char* target : {"../../x", "/../x.xml", "../../../a/b.xml", "a/../../../b.xml"}) {
    try {
      resolveTarget("xl/workbook.xml", target, "/data/w.xlsx");
      ADD_FAILURE() << target << " was accepted";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.code(), FailureCode::kMalformedWorkbook) << target;
      EXPECT_NE(failure.description().find("/data/w.xlsx"), std::string::npos);
      EXPECT_NE(failure.description().find("outside the package"), std::string::npos);
    }
  }
}

TEST(RelationshipParts, SitBesideTheirSource) {
  EXPECT_EQ(relationshipsPartOf(""), "_rels/.rels");
  EXPECT_EQ(relationshipsPartOf("xl/workbook.xml"), "xl/_rels/workbook.xml.rels");
  EXPECT_EQ(relationshipsPartOf("book/main.xml"), "book/_rels/main.xml.rels");
  EXPECT_EQ(relationshipKind("http://purl.oclc.org/ooxml/officeDocument/relationships/worksheet"),
            "worksheet");
}

TEST(PartKey, NormalisesAsOpcComparesNames) {
  EXPECT_EQ(partKey("xl\\Workbook.XML"), "xl/workbook.xml");
  EXPECT_EQ(partKey("/xl/worksheets/Sheet1.xml"), "xl/worksheets/sheet1.xml");
}

}  // namespace
}  // namespace quenbrax::xlsx
