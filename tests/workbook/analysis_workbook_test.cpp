// AnalysisWorkbook on fixture packages: libxlsxwriter workbooks for what ordinary writers
// produce, hand-built zips for the XML quirks and the damaged or hostile packages.
#include "workbook/analysis_workbook.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "failure.h"
#include "failure_of.h"
#include "scoped_locale.h"
#include "workbook_parts.h"
#include "xlsx_fixture.h"
#include "zip_builder.h"

namespace quenbrax {
namespace {

using testing::MinimalWorkbook;
using testing::ScopedLocale;
using testing::TempDir;
using testing::XlsxFixture;
using testing::ZipBuilder;
using Kind = CellValue::Kind;

using testing::failureOf;

// An empty `part` is found in any text, so an expected mention has to be non-empty for a check
// through this helper to prove anything.
bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Each test gets its own fixture object, so the folder and the packages of one test are unknown to
// the next. save() and saveSheet() put bytes into `packages_`, and open() looks there first and
// falls back to the disk. A test that writes its file itself, through XlsxFixture,
// ZipBuilder::save() or writeFile(), therefore reaches the file through the same open() call.
class AnalysisWorkbookTest : public ::testing::Test {
 protected:
  // Keeps the package's bytes in memory as the workbook `name` of the test's folder, which
  // open() then reads from memory; no file is written.
  std::filesystem::path save(const ZipBuilder& builder, const std::string& name = "w.xlsx") {
    // The path lies in the test's folder although no file is made there. It serves as the key of
    // the package and as the name that failure descriptions must contain.
    const std::filesystem::path path = dir_ / name;
    // A second save under the same name replaces the earlier bytes. saveSheet() uses the default
    // name each time, so the tests here finish reading one such workbook before they save the
    // next. Saving under another name leaves the strings already held in place, since a std::map
    // does not move its elements.
    packages_[path] = builder.bytes();
    return path;
  }
  // The workbook save() kept under `path`, read from memory; any other from its file.
  AnalysisWorkbook open(const std::filesystem::path& path) {
    // Paths are compared by their text, not by the file they lead to, so the path must be built as
    // save() built it, from `dir_` and the name. A test that writes "w.xlsx" to the disk and keeps
    // nothing in `packages_` still gets the file here.
    const auto found = packages_.find(path);
    if (found == packages_.end()) return AnalysisWorkbook::open(path);
    // The path goes along with the bytes so that failures of a workbook read from memory name it
    // just as those of a file do; several tests look for path.string() in the description.
    return AnalysisWorkbook::open(memoryByteSource(found->second, path));
  }
  // The four texts are handed on as they are, with nothing escaped or checked. That lets a test
  // pass markup that is not well-formed, and it means that a literal ampersand in a formula must
  // be written as an entity by the caller.
  std::filesystem::path saveSheet(const std::string& sheetData,
                                  const std::string& sharedStrings = "",
                                  const std::string& styles = "",
                                  const std::string& workbookPr = "") {
    MinimalWorkbook parts;
    parts.sheetData = sheetData;
    parts.sharedStrings = sharedStrings;
    parts.styles = styles;
    parts.workbookPr = workbookPr;
    return save(testing::minimalWorkbook(parts));
  }

  // Declared before the packages whose keys are paths inside it. Tests that need a real file write
  // it here as well.
  TempDir dir_;
  // Tests may reach in between save() and open(): one changes a byte of a stored package, another
  // opens the same bytes again for a different sheet.
  std::map<std::filesystem::path, std::string> packages_;
};

// A styles part whose cell styles are: 0 General, 1 built-in 14 (a date), 2 custom "d.m.yyyy",
// 3 custom "0.00", 4 custom "[Red]0", 5 custom "[h]:mm:ss".
const std::string kStyles =
    std::string("<styleSheet xmlns=\"") + testing::kMainNamespace +
    "\"><numFmts count=\"4\"><numFmt numFmtId=\"164\" formatCode=\"d.m.yyyy\"/>"
    "<numFmt numFmtId=\"165\" formatCode=\"0.00\"/><numFmt numFmtId=\"166\" "
    "formatCode=\"[Red]0\"/><numFmt numFmtId=\"167\" formatCode=\"[h]:mm:ss\"/></numFmts>"
    "<cellStyleXfs count=\"1\"><xf numFmtId=\"14\"/></cellStyleXfs>"
    "<cellXfs count=\"6\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\" applyNumberFormat=\"1\"/>"
    "<xf numFmtId=\"164\"/><xf numFmtId=\"165\"/><xf numFmtId=\"166\"/><xf numFmtId=\"167\"/>"
    "</cellXfs></styleSheet>";

// --- What ordinary writers produce ---

TEST_F(AnalysisWorkbookTest, ReadsEachKindOfCellWrittenByLibxlsxwriter) {
  // "Podatki" is added before "analize" and has other text in A1, so taking the first sheet
  // instead of the one of the right name would show at once in the first case below.
  const auto path = dir_ / "kinds.xlsx";
  XlsxFixture fixture(path);
  fixture.sheet("Podatki").text(1, 1, "other sheet");
  fixture.sheet("analize")
      .text(1, 1, "V-7")
      .number(1, 2, 7.45)
      .number(1, 3, 0)
      .text(1, 4, "   ")
      .boolean(1, 5, true)
      .formulaText(1, 6, "=\"\"", "")
      .richText(1, 7, {"Ca", "2+", " ion"})
      .formattedNumber(1, 8, 12.5, "0.00")
      .formattedNumber(1, 9, 3, "[Red]0")
      .text(1, 10, "7.45")
      .number(2, 57, -0.5)
      .text(3, 118, "last");
  // The file has to be complete before open() runs, because this path was not kept by save() and
  // is read from the disk.
  fixture.save();

  AnalysisWorkbook workbook = open(path);
  // Kind, text and filled state are checked separately because none follows from the others. B1
  // and J1 both show "7.45", yet one is a number and one a text. D1 holds blanks and counts as
  // filled, while F1 is a text too but an empty one and does not. Column 57 is BE and 118 is DN,
  // so references of two letters are covered.
  const struct {
    int row;
    int column;
    Kind kind;
    const char* text;
    bool filled;
  } kCases[] = {
      {1, 1, Kind::kText, "V-7", true},
      {1, 2, Kind::kNumber, "7.45", true},
      {1, 3, Kind::kNumber, "0", true},
      {1, 4, Kind::kText, "   ", true},
      {1, 5, Kind::kBoolean, "TRUE", true},
      {1, 6, Kind::kText, "", false},  // a formula whose result is empty text
      {1, 7, Kind::kText, "Ca2+ ion", true},
      {1, 8, Kind::kNumber, "12.5", true},
      {1, 9, Kind::kNumber, "3", true},
      {1, 10, Kind::kText, "7.45", true},
      {1, 11, Kind::kEmpty, "", false},
      {2, 57, Kind::kNumber, "-0.5", true},
      {2, 1, Kind::kEmpty, "", false},
      {3, 118, Kind::kText, "last", true},
      {4, 1, Kind::kEmpty, "", false},
  };
  for (const auto& c : kCases) {
    const CellValue value = workbook.cell(c.row, c.column);
    EXPECT_EQ(value.kind(), c.kind) << cellReference(c.row, c.column);
    EXPECT_EQ(value.text(), c.text) << cellReference(c.row, c.column);
    EXPECT_EQ(value.isFilled(), c.filled) << cellReference(c.row, c.column);
  }
  EXPECT_EQ(workbook.sheetName(), "analize");
  EXPECT_EQ(workbook.path(), path);
}

TEST_F(AnalysisWorkbookTest, DatesKeepTheirSerialAndSystem) {
  const ScopedLocale locale(LC_TIME, "C");  // date texts in the C locale's short forms
  const auto path = dir_ / "dates.xlsx";
  // The fixture is a temporary that lives to the end of this statement, which is long enough
  // because the chain ends in save().
  XlsxFixture(path)
      .sheet("analize")
      .date(1, 1, 2013, 12, 10)
      .date(1, 2, 2013, 12, 10, 8, 30, 0, "d.m.yyyy h:mm")
      .date(1, 3, 2013, 12, 10, 0, 0, 0, "yyyy-mm-dd")
      .formattedNumber(1, 4, 41618, "dd/mm/yy")
      .save();
  AnalysisWorkbook workbook = open(path);
  // The four cells carry different date formats but the same day, 2013-12-10, whose serial is
  // 41618. B1 also has 8:30, a fraction of about 0.354, which floor() removes so that one expected
  // value serves all four.
  for (int column = 1; column <= 4; ++column) {
    const CellValue value = workbook.cell(1, column);
    EXPECT_EQ(value.kind(), Kind::kDate) << column;
    EXPECT_EQ(value.dateSystem(), DateSystem::k1900);
    EXPECT_DOUBLE_EQ(std::floor(value.numberValue()), 41618) << column;
  }
  // The text follows the C locale's month/day/year order and not the format of the cell: B1 is
  // formatted "d.m.yyyy h:mm" and still shows as 12/10/13 08:30:00. A serial without a fraction
  // shows the day alone.
  EXPECT_EQ(workbook.cell(1, 1).text(), "12/10/13");
  EXPECT_EQ(workbook.cell(1, 2).text(), "12/10/13 08:30:00");
}

TEST_F(AnalysisWorkbookTest, StyleNumberFormatsDecideWhatIsADate) {
  // The attribute s counts the entries of <cellXfs> from 0. The one entry in <cellStyleXfs>, which
  // has date format 14, must not be counted: with it in the list, A1 would become a date and D1,
  // style 3, would land on "d.m.yyyy".
  const auto path = saveSheet(
      "<row r=\"1\"><c r=\"A1\"><v>41618</v></c><c r=\"B1\" s=\"1\"><v>41618</v></c>"
      "<c r=\"C1\" s=\"2\"><v>41618.5</v></c><c r=\"D1\" s=\"3\"><v>41618</v></c>"
      "<c r=\"E1\" s=\"4\"><v>41618</v></c><c r=\"F1\" s=\"5\"><v>0.25</v></c></row>",
      "", kStyles);
  AnalysisWorkbook workbook = open(path);
  // E1 and F1 are the close calls. "[Red]0" contains a d, but inside a bracketed colour, so it
  // stays a number; "[h]:mm:ss" has its hour letter in brackets too and is a time all the same.
  const Kind kExpected[] = {Kind::kNumber, Kind::kDate,   Kind::kDate,
                            Kind::kNumber, Kind::kNumber, Kind::kDate};
  for (int column = 1; column <= 6; ++column) {
    EXPECT_EQ(workbook.cell(1, column).kind(), kExpected[column - 1]) << column;
  }
  // The half day is kept in the number even though the format "d.m.yyyy" shows none.
  EXPECT_DOUBLE_EQ(workbook.cell(1, 3).numberValue(), 41618.5);
}

TEST_F(AnalysisWorkbookTest, EastAsianBuiltInDateFormatsAreDates) {
  // A Japanese Excel saves 2020-10-01 under its built-in format 31 with no <numFmt> for it.
  const int kIds[] = {27, 31, 36, 50, 58, 26, 37, 49, 59};
  // The part has no <numFmts> at all, so the ids alone must tell the reader which of these are
  // dates.
  std::string styles =
      std::string("<styleSheet xmlns=\"") + testing::kMainNamespace + "\"><cellXfs count=\"9\">";
  std::string row = "<row r=\"1\">";
  // Entry i of the styles and the cell in column i + 1 are made in the same pass, so cell A1 has
  // style 0 with format 27, B1 style 1 with format 31, and so on.
  for (int i = 0; i < 9; ++i) {
    styles += "<xf numFmtId=\"" + std::to_string(kIds[i]) + "\"/>";
    row +=
        "<c r=\"" + cellReference(1, i + 1) + "\" s=\"" + std::to_string(i) + "\"><v>44105</v></c>";
  }
  AnalysisWorkbook workbook =
      open(saveSheet(row + "</row>", "", styles + "</cellXfs></styleSheet>"));
  for (int i = 0; i < 9; ++i) {
    // The split at 5 depends on the order of kIds: the first five are the ends and one inner id of
    // the ranges 27 to 36 and 50 to 58, the last four are their direct neighbours 26, 37, 49 and
    // 59. An id added to the list has to go on the right side of that split.
    EXPECT_EQ(workbook.cell(1, i + 1).kind(), i < 5 ? Kind::kDate : Kind::kNumber)
        << "numFmtId " << kIds[i];
  }
}

TEST_F(AnalysisWorkbookTest, CellStylesInAlternateContentCountOnceEach) {
  // Hancom Office writes some cell styles as markup-compatibility blocks: an extension's choice
  // and a fallback for readers that do not know the extension, which is the style to take.
  const std::string styles =
      std::string("<styleSheet xmlns=\"") + testing::kMainNamespace +
      "\" xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
      "xmlns:x14=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\">"
      "<cellXfs count=\"5\"><xf numFmtId=\"0\"/>"
      "<mc:AlternateContent><mc:Choice Requires=\"x14\"><xf numFmtId=\"0\"><x14:ext/></xf>"
      "</mc:Choice><mc:Fallback><xf numFmtId=\"14\"/></mc:Fallback></mc:AlternateContent>"
      "<xf numFmtId=\"0\"/>"
      "<mc:AlternateContent><mc:Choice Requires=\"x14\"><xf numFmtId=\"14\"/></mc:Choice>"
      "<mc:Fallback><xf numFmtId=\"2\"/></mc:Fallback></mc:AlternateContent>"
      "<xf numFmtId=\"14\"/></cellXfs></styleSheet>";
  // With one style counted per block the list of formats is 0, 14, 0, 2, 14, and A1 to D1 take
  // entries 1 to 4. Were the choices counted too, the list would be 0, 0, 14, 0, 14, 2, 14: A1
  // would turn into a number, and E1 would find a style 5 instead of failing.
  const auto path = saveSheet(
      "<row r=\"1\"><c r=\"A1\" s=\"1\"><v>41618</v></c><c r=\"B1\" s=\"2\"><v>41618</v></c>"
      "<c r=\"C1\" s=\"3\"><v>41618</v></c><c r=\"D1\" s=\"4\"><v>41618</v></c>"
      "<c r=\"E1\" s=\"5\"><v>41618</v></c></row>",
      "", styles);
  AnalysisWorkbook workbook = open(path);
  const Kind kExpected[] = {Kind::kDate, Kind::kNumber, Kind::kNumber, Kind::kDate};
  for (int column = 1; column <= 4; ++column) {
    EXPECT_EQ(workbook.cell(1, column).kind(), kExpected[column - 1]) << column;
  }
  // Five styles have the indices 0 to 4, so 5 is the first one past the end. The four cells of the
  // same row were read before without trouble, which shows that a bad style fails its own cell and
  // not the row.
  const Failure failure = failureOf([&] { workbook.cell(1, 5); });
  EXPECT_TRUE(contains(failure.description(), "names cell style 5, but the workbook has 5"))
      << failure.description();
}

TEST_F(AnalysisWorkbookTest, The1904DateSystemComesFromTheWorkbook) {
  const ScopedLocale locale(LC_TIME, "C");  // date texts in the C locale's short forms
  // An XML boolean may be written as 1 or as true, and both must switch the date system.
  for (const char* flag : {"date1904=\"1\"", "date1904=\"true\""}) {
    // A1 gives the date as a serial and B1 as an ISO text, so one sheet checks both ways to the
    // same day. Under the 1900 system that day is 41618, which is 1462 more than the 40156 written
    // here.
    const auto path = saveSheet(
        "<row r=\"1\"><c r=\"A1\" s=\"1\"><v>40156</v></c><c r=\"B1\" t=\"d\">"
        "<v>2013-12-10</v></c></row>",
        "", kStyles, flag);
    AnalysisWorkbook workbook = open(path);
    const CellValue serial = workbook.cell(1, 1);
    EXPECT_EQ(serial.kind(), Kind::kDate);
    EXPECT_EQ(serial.dateSystem(), DateSystem::k1904);
    EXPECT_EQ(serial.text(), "12/10/13");  // 40156 days after 1904-01-01
    const CellValue iso = workbook.cell(1, 2);
    EXPECT_EQ(iso.dateSystem(), DateSystem::k1904);
    // An ISO date holds no serial of its own; it is converted into the date system of the
    // workbook, hence 40156 and not 41618.
    EXPECT_DOUBLE_EQ(iso.numberValue(), 40156);
  }
  // The attribute is present but says no. Testing merely for its presence would wrongly give the
  // 1904 system here.
  const auto path = saveSheet("<row r=\"1\"><c r=\"A1\" s=\"1\"><v>41618</v></c></row>", "",
                              kStyles, "date1904=\"0\"");
  EXPECT_EQ(open(path).cell(1, 1).dateSystem(), DateSystem::k1900);
}

// --- SpreadsheetML quirks, one hand-built sheet each ---

TEST_F(AnalysisWorkbookTest, ReadsStringsOfEveryForm) {
  // Entries are used by position, 0 to 5, from the cells A1 to F1. The third has its carriage
  // return as _x000D_, because an XML parser turns a literal one into a line feed. In the fourth,
  // _x005F_ stands for an underscore; the x0041_ after it must stay as it is, so the escapes are
  // to be decoded in a single pass.
  const std::string sst =
      "<si><t>plain</t></si>"
      "<si><r><t>Ca</t></r><r><rPr><b/></rPr><t xml:space=\"preserve\">2+ </t></r>"
      "<rPh sb=\"0\" eb=\"1\"><t>PHONETIC</t></rPh><phoneticPr fontId=\"1\"/></si>"
      "<si><t>ABC_x000D_\nDEF</t></si>"
      "<si><t>_x005F_x0041_ and A_x0042_C</t></si>"
      "<si><t>  spaced\t</t></si>"
      "<si><t/></si>";
  // The same rules are tried on each place a text can come from: the shared table for A1 to F1,
  // <is> for G1 and H1, and the <v> of a formula for I1 to K1. H1 splits its text into runs with
  // an escape in the second, and its phonetic run must not reach the result.
  const auto path = saveSheet(
      "<row r=\"1\">"
      "<c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
      "<c r=\"C1\" t=\"s\"><v>2</v></c><c r=\"D1\" t=\"s\"><v>3</v></c>"
      "<c r=\"E1\" t=\"s\"><v>4</v></c><c r=\"F1\" t=\"s\"><v>5</v></c>"
      "<c r=\"G1\" t=\"inlineStr\"><is><t>inline</t></is></c>"
      "<c r=\"H1\" t=\"inlineStr\"><is><r><t>in</t></r><r><t>_x0041_</t></r>"
      "<rPh><t>X</t></rPh></is></c>"
      "<c r=\"I1\" t=\"str\"><f>A1&amp;\"\"</f><v>formula _x0031_</v></c>"
      "<c r=\"J1\" t=\"str\"><f>\"\"</f><v></v></c>"
      "<c r=\"K1\" t=\"str\"><f>\"\"</f><v/></c>"
      "</row>",
      sst);
  AnalysisWorkbook workbook = open(path);
  // The raw text and the shown text differ only in C1: the raw one keeps the carriage return and
  // line feed, the shown one has a single space for the pair. The tab and the leading blanks in E1
  // stay in both.
  const struct {
    int column;
    const char* raw;
    const char* text;
  } kCases[] = {
      {1, "plain", "plain"},
      {2, "Ca2+ ", "Ca2+ "},  // runs joined, phonetic run left out
      {3, "ABC\r\nDEF", "ABC DEF"},
      {4, "_x0041_ and ABC", "_x0041_ and ABC"},
      {5, "  spaced\t", "  spaced\t"},
      {6, "", ""},
      {7, "inline", "inline"},
      {8, "inA", "inA"},
      {9, "formula 1", "formula 1"},
      {10, "", ""},
      {11, "", ""},
  };
  // The kind is checked on the empty strings as well: F1, J1 and K1 are texts of no characters,
  // not empty cells.
  for (const auto& c : kCases) {
    const CellValue value = workbook.cell(1, c.column);
    EXPECT_EQ(value.kind(), Kind::kText) << c.column;
    EXPECT_EQ(value.rawText(), c.raw) << c.column;
    EXPECT_EQ(value.text(), c.text) << c.column;
  }
}

TEST_F(AnalysisWorkbookTest, AnInlineStringIsItsIsAloneWhateverVItHolds) {
  // Some libraries write a <v> beside the <is> of an inline string, before or after it.
  const auto path = saveSheet(
      "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><v>1.0</v><is><t>1.</t></is></c>"
      "<c r=\"B1\" t=\"inlineStr\"><is><t>inline</t></is><v>2.0</v></c>"
      "<c r=\"C1\" t=\"inlineStr\"><v>3.0</v></c></row>");
  AnalysisWorkbook workbook = open(path);
  // The number in <v> is deliberately different from the string, so that both taking the wrong
  // element and joining the two would show. The order of the elements is reversed in B1.
  EXPECT_EQ(workbook.cell(1, 1).rawText(), "1.");
  EXPECT_EQ(workbook.cell(1, 2).rawText(), "inline");
  EXPECT_EQ(workbook.cell(1, 3).text(), "");  // no <is>: no text
}

TEST_F(AnalysisWorkbookTest, BooleansErrorsAndIsoDates) {
  // G1 has a style and no value, and H1 claims to be a shared string but gives no index. Neither
  // may be looked up or converted; both come out as empty cells.
  const auto path = saveSheet(
      "<row r=\"1\"><c r=\"A1\" t=\"b\"><v>1</v></c><c r=\"B1\" t=\"b\"><v>0</v></c>"
      "<c r=\"C1\" t=\"e\"><v>#N/A</v></c><c r=\"D1\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c>"
      "<c r=\"E1\" t=\"d\"><v>2013-12-10T12:00:00</v></c><c r=\"F1\" t=\"n\"><v>1E-05</v></c>"
      "<c r=\"G1\" s=\"0\"/><c r=\"H1\" t=\"s\"/></row>");
  AnalysisWorkbook workbook = open(path);
  EXPECT_EQ(workbook.cell(1, 1), CellValue::boolean(true));
  EXPECT_EQ(workbook.cell(1, 2), CellValue::boolean(false));
  // Error cells are read through rawCell(), since cell() fails on them.
  EXPECT_EQ(workbook.rawCell(1, 3), CellValue::error("#N/A"));
  EXPECT_EQ(workbook.rawCell(1, 4), CellValue::error("#DIV/0!"));
  EXPECT_EQ(workbook.cell(1, 5).kind(), Kind::kDate);
  // Noon is half a day, so 2013-12-10T12:00:00 is 41618 plus 0.5.
  EXPECT_DOUBLE_EQ(workbook.cell(1, 5).numberValue(), 41618.5);
  EXPECT_EQ(workbook.cell(1, 6), CellValue::number(1e-5));
  EXPECT_EQ(workbook.cell(1, 7).kind(), Kind::kEmpty);  // a styled cell without a value
  EXPECT_EQ(workbook.cell(1, 8).kind(), Kind::kEmpty);
}

TEST_F(AnalysisWorkbookTest, IsoDurationsAreTheDaysTheyStandForShownByTheirStyle) {
  // Excel's strict format writes a time under [h]:mm:ss as an ISO 8601 duration. It reads as
  // the same cell stored as a number would: a date under a date style, else a number.
  const ScopedLocale locale(LC_TIME, "C");
  // Style 5 is "[h]:mm:ss" and style 3 is "0.00". D1 has no style and E1 a number format, so these
  // two durations must come out as numbers. E1 also has blanks around its value. F1 is the same
  // 8.5 hours as C1, stored as the number 8.5 / 24.
  const std::string sheet =
      "<row r=\"1\"><c r=\"A1\" s=\"5\" t=\"d\"><v>PT0H0M0.000S</v></c>"
      "<c r=\"B1\" s=\"5\" t=\"d\"><v>PT36H0M0S</v></c>"
      "<c r=\"C1\" s=\"5\" t=\"d\"><v>PT8H30M0S</v></c>"
      "<c r=\"D1\" t=\"d\"><v>PT6H</v></c>"
      "<c r=\"E1\" s=\"3\" t=\"d\"><v> P1DT12H </v></c>"
      "<c r=\"F1\" s=\"5\"><v>0.3541666666666667</v></c></row>";
  AnalysisWorkbook workbook = open(saveSheet(sheet, "", kStyles));
  EXPECT_EQ(workbook.cell(1, 1), CellValue::date(0, DateSystem::k1900));
  // A serial below 1 has no day to show, so the time stands alone. The 36 hours of B1 are 1.5
  // days; day 1 of the 1900 system is 1900-01-01, and the half is noon.
  EXPECT_EQ(workbook.cell(1, 1).text(), "00:00:00");
  EXPECT_EQ(workbook.cell(1, 2), CellValue::date(1.5, DateSystem::k1900));
  EXPECT_EQ(workbook.cell(1, 2).text(), "01/01/00 12:00:00");
  EXPECT_EQ(workbook.cell(1, 3).text(), workbook.cell(1, 6).text());  // as the number 8.5 hours
  EXPECT_EQ(workbook.cell(1, 3).text(), "08:30:00");
  EXPECT_EQ(workbook.cell(1, 4), CellValue::number(0.25));
  EXPECT_EQ(workbook.cell(1, 5), CellValue::number(1.5));
  // The days of a duration do not depend on the date system.
  AnalysisWorkbook in1904 = open(saveSheet(sheet, "", kStyles, "date1904=\"1\""));
  // The same sheet in the other date system gives the same 1.5, only labelled as 1904. An ISO date
  // would have changed by 1462 days here.
  EXPECT_EQ(in1904.cell(1, 2), CellValue::date(1.5, DateSystem::k1904));
  EXPECT_EQ(in1904.cell(1, 4), CellValue::number(0.25));
}

TEST_F(AnalysisWorkbookTest, AnErrorValueFailsCellNamingTheCell) {
  // The workbook goes to the disk under a name of its own, as the whole message including the path
  // is compared below.
  const auto path = dir_ / "vzorci.xlsx";
  MinimalWorkbook parts;
  parts.sheetData = "<row r=\"12\"><c r=\"BE12\" t=\"e\"><v>#N/A</v></c></row>";
  testing::minimalWorkbook(parts).save(path);
  AnalysisWorkbook workbook = open(path);
  // Column 57 is BE, so the message must turn the numbers back into the reference that a user sees
  // in the spreadsheet.
  const Failure failure = failureOf([&] { workbook.cell(12, 57); });
  EXPECT_EQ(failure.code(), FailureCode::kCellHoldsError);
  EXPECT_EQ(failure.description(), "Cell BE12 of sheet \"analize\" in " + path.string() +
                                       " holds the error value #N/A; correct the cell and try "
                                       "again");
  // Only cell() refuses the error value. rawCell() hands it out as a value, even after cell() has
  // failed on the same cell.
  EXPECT_EQ(workbook.rawCell(12, 57).kind(), Kind::kError);
}

TEST_F(AnalysisWorkbookTest, AFormulaWithoutAStoredResultFailsCellNamingTheCell) {
  // Scripts that never calculate write formulas without results; a program that calculates
  // stores one in <v>, empty text included.
  const auto path = dir_ / "vzorci.xlsx";
  MinimalWorkbook parts;
  // D2 starts a shared formula, and E2 belongs to it through an empty <f>, which still makes it a
  // formula. C2 and F2 are both text formulas: C2 has an empty <v> and so a stored empty text, F2
  // has no <v> and so no result at all.
  parts.sheetData =
      "<row r=\"2\"><c r=\"A2\"><v>3</v></c><c r=\"B2\"><f>A2+1</f><v>4</v></c>"
      "<c r=\"C2\" t=\"str\"><f>\"\"</f><v></v></c>"
      "<c r=\"D2\"><f t=\"shared\" ref=\"D2:E2\" si=\"0\">A2*2</f></c>"
      "<c r=\"E2\" s=\"0\"><f t=\"shared\" si=\"0\"/></c>"
      "<c r=\"F2\" t=\"str\"><f>A2&amp;\"x\"</f></c>"
      "<c r=\"BE2\"><f>1+2</f></c></row>";
  testing::minimalWorkbook(parts).save(path);
  AnalysisWorkbook workbook = open(path);
  // A formula with a stored result reads as that result, whether it is the number 4 or an empty
  // text.
  EXPECT_EQ(workbook.cell(2, 2).text(), "4");
  EXPECT_EQ(workbook.cell(2, 3).kind(), Kind::kText);
  EXPECT_FALSE(workbook.cell(2, 3).isFilled());
  // These are the columns D, E, F and BE. Each is read through cell() first and rawCell() second,
  // so the failure must not spoil the later read for showing.
  for (const int column : {4, 5, 6, 57}) {
    const Failure failure = failureOf([&] { workbook.cell(2, column); });
    EXPECT_EQ(failure.code(), FailureCode::kNoFormulaResult) << column;
    // The number is written out as a literal, so giving this failure another number breaks the
    // test even where the enumerator keeps its name.
    EXPECT_EQ(failure.number(), 18);
    EXPECT_TRUE(contains(failure.description(), "Cell " + cellReference(2, column) +
                                                    " of sheet \"analize\" in " + path.string()))
        << failure.description();
    // Showing the sheet shows what the file holds: nothing.
    EXPECT_EQ(workbook.rawCell(2, column).kind(), Kind::kEmpty) << column;
  }
  EXPECT_EQ(failureOf([&] { workbook.cell(2, 57); }).description(),
            "Cell BE2 of sheet \"analize\" in " + path.string() +
                " holds a formula whose result the workbook does not store; open the workbook in "
                "a spreadsheet program and save it, so that it stores the results, and try again");
}

TEST_F(AnalysisWorkbookTest, AFormulaWithAnEmptyStoredResultFailsUnlessItIsAText) {
  // openpyxl writes <v></v> for every formula it saves: the result is unknown, not empty. Only a
  // text formula (t="str") can have the empty text as its result; an empty value that is no
  // formula's stays an empty cell.
  const auto path = dir_ / "vzorci.xlsx";
  MinimalWorkbook parts;
  // BR to BW repeat the empty result for each way a formula can be typed: untyped with <v></v>,
  // with <v/> and with a blank inside, then as boolean, error and shared string. Each must be
  // reported as a missing result and not as a bad number, a bad boolean, an empty error value or a
  // bad index. Only the text formulas B9 and C9 may have nothing in <v>.
  parts.sheetData =
      "<row r=\"9\"><c r=\"A9\"><v></v></c>"
      "<c r=\"B9\" t=\"str\"><f>\"\"</f><v></v></c>"
      "<c r=\"C9\" t=\"str\"><f>\"\"</f><v/></c>"
      "<c r=\"Z9\"><v>5</v></c>"
      "<c r=\"BR9\"><f>ROUND(Z9*61.017,1)</f><v></v></c>"
      "<c r=\"BS9\"><f>Z9</f><v/></c>"
      "<c r=\"BT9\"><f>Z9</f><v> </v></c>"
      "<c r=\"BU9\" t=\"b\"><f>Z9&gt;1</f><v></v></c>"
      "<c r=\"BV9\" t=\"e\"><f>1/0</f><v></v></c>"
      "<c r=\"BW9\" t=\"s\"><f>Z9</f><v></v></c>"
      "<c r=\"BX9\"><f>Z9</f><v>305.1</v></c></row>";
  testing::minimalWorkbook(parts).save(path);
  AnalysisWorkbook workbook = open(path);
  // A9 has no <f>, and B9 and C9 are text formulas, so these three read without failing and are
  // simply not filled.
  EXPECT_FALSE(workbook.cell(9, 1).isFilled());
  EXPECT_FALSE(workbook.cell(9, 2).isFilled());
  EXPECT_FALSE(workbook.cell(9, 3).isFilled());
  EXPECT_EQ(workbook.cell(9, 76).text(), "305.1");
  // Columns 70 to 75 are BR to BW. BX, column 76, has the same formula as its neighbours but a
  // stored result, and was read just above.
  for (const int column : {70, 71, 72, 73, 74, 75}) {
    SCOPED_TRACE(cellReference(9, column));
    const Failure failure = failureOf([&] { workbook.cell(9, column); });
    EXPECT_EQ(failure.code(), FailureCode::kNoFormulaResult);
    EXPECT_TRUE(contains(failure.description(), "Cell " + cellReference(9, column) + " of sheet"))
        << failure.description();
    EXPECT_EQ(workbook.rawCell(9, column).kind(), Kind::kEmpty);
  }
}

TEST_F(AnalysisWorkbookTest, ACellReadAgainIsTheSameWhicheverReadCameFirst) {
  // The held row's cells are converted once and handed out again: a read for showing must not
  // leave a formula without a result looking empty to the writer, an error value fails each
  // read, and another row's cells at the same places are that row's.
  const auto path = saveSheet(
      "<row r=\"2\"><c r=\"A2\"><v>1.5</v></c><c r=\"B2\" t=\"inlineStr\"><is><t>x</t></is></c>"
      "<c r=\"D2\"><f>A2*2</f></c><c r=\"E2\" t=\"e\"><v>#N/A</v></c></row>"
      "<row r=\"3\"><c r=\"B3\"><v>32</v></c><c r=\"C3\"><v>33</v></c>"
      "<c r=\"E3\"><v>35</v></c></row>");
  AnalysisWorkbook workbook = open(path);
  // The second pass repeats everything after row 3 has been read, so it starts by going back to
  // row 2. That catches state which survives from the first visit or from the other row.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    // The order raw, checked, raw is the point of these lines. The first rawCell() has the empty
    // value converted and held before cell() asks for it, and the last one comes after a failure.
    EXPECT_EQ(workbook.rawCell(2, 4).kind(), Kind::kEmpty);
    EXPECT_EQ(failureOf([&] { workbook.cell(2, 4); }).code(), FailureCode::kNoFormulaResult);
    EXPECT_EQ(workbook.rawCell(2, 4).kind(), Kind::kEmpty);
    // The error cell is tried the other way round, with the checked read first, so that neither
    // order of the two calls is left out.
    EXPECT_EQ(failureOf([&] { workbook.cell(2, 5); }).code(), FailureCode::kCellHoldsError);
    EXPECT_EQ(workbook.rawCell(2, 5), CellValue::error("#N/A"));
    EXPECT_EQ(failureOf([&] { workbook.cell(2, 5); }).code(), FailureCode::kCellHoldsError);
    EXPECT_EQ(workbook.cell(2, 1).text(), "1.5");
    EXPECT_EQ(workbook.cell(2, 1), CellValue::number(1.5));
    EXPECT_EQ(workbook.cell(2, 2), CellValue::text("x"));
    EXPECT_EQ(workbook.cell(2, 3).kind(), Kind::kEmpty);
    // Row 3 begins at B: its second cell is C3, its third E3.
    const struct {
      int column;
      const char* text;
    } kRow3[] = {{1, ""}, {2, "32"}, {3, "33"}, {4, ""}, {5, "35"}, {6, ""}, {2, "32"}};
    for (const auto& c : kRow3) EXPECT_EQ(workbook.cell(3, c.column).text(), c.text) << c.column;
  }
}

TEST_F(AnalysisWorkbookTest, CellsAreFoundByColumnInRowsOfAnyWidth) {
  // Rows ending at column 1024 and before are looked up through a table by column, wider ones
  // by a search: both find each cell, and nothing between them.
  const struct {
    // The widths sit around the limit: 1023 and 1024 are still within the table, 1025 is the first
    // beyond it, and 16384 is the last column a worksheet has.
    std::vector<int> columns;
  } kRows[] = {{{1}}, {{3, 4, 1023}}, {{2, 1024}}, {{1, 1025}}, {{5, 900, 16384}}, {{16384}}};
  std::string sheet;
  for (std::size_t i = 0; i < std::size(kRows); ++i) {
    const int row = static_cast<int>(i) + 1;
    sheet += "<row r=\"" + std::to_string(row) + "\">";
    // Each cell holds its own column number. If a lookup lands on a neighbour, the failing text
    // says which cell was taken.
    for (const int column : kRows[i].columns) {
      sheet +=
          "<c r=\"" + cellReference(row, column) + "\"><v>" + std::to_string(column) + "</v></c>";
    }
    sheet += "</row>";
  }
  AnalysisWorkbook workbook = open(saveSheet(sheet));
  for (std::size_t i = 0; i < std::size(kRows); ++i) {
    const int row = static_cast<int>(i) + 1;
    const std::vector<int>& columns = kRows[i].columns;
    // Every column used above is probed together with near neighbours, so an index that is off by
    // one is caught on either side. The list is the same for all rows, hence the check whether
    // this row has the column.
    for (const int column : {1, 2, 3, 4, 5, 899, 900, 1023, 1024, 1025, 1026, 16383, 16384}) {
      const bool present = std::find(columns.begin(), columns.end(), column) != columns.end();
      EXPECT_EQ(workbook.cell(row, column).text(), present ? std::to_string(column) : "")
          << cellReference(row, column);
    }
  }
}

TEST_F(AnalysisWorkbookTest, RowsAndCellsWithoutReferencesFollowTheirPredecessor) {
  // An element without r comes directly after the one before it. The first row is 1 and its cells
  // are A and B; the cell after C2 is D2; the row after 5 is 6. The first cell of a row starts
  // again at A, whatever column the last row ended in, as A5 shows.
  const auto path = saveSheet(
      "<row><c><v>11</v></c><c><v>12</v></c></row>"
      "<row><c r=\"C2\"><v>23</v></c><c><v>24</v></c></row>"
      "<row r=\"5\"><c><v>51</v></c></row>"
      "<row><c r=\"B6\"><v>62</v></c></row>");
  AnalysisWorkbook workbook = open(path);
  // The empty cases cover what must not be invented: A2 before the first cell of its row, row 3 in
  // the gap up to row 5, and row 7 past the end.
  const struct {
    int row;
    int column;
    const char* text;
  } kCases[] = {{1, 1, "11"}, {1, 2, "12"}, {2, 3, "23"}, {2, 4, "24"}, {2, 1, ""},
                {3, 1, ""},   {5, 1, "51"}, {6, 2, "62"}, {6, 1, ""},   {7, 1, ""}};
  for (const auto& c : kCases) {
    EXPECT_EQ(workbook.cell(c.row, c.column).text(), c.text) << cellReference(c.row, c.column);
  }
}

TEST_F(AnalysisWorkbookTest, ReadsRowsInAnyOrder) {
  std::string rows;
  // The step changes from 1 to 3 at row 10, which gives the rows 1 to 10 and then 13, 16, 19, 22
  // and so on up to 40. Both dense and sparse stretches are there to be searched.
  for (int row = 1; row <= 40; row += (row < 10 ? 1 : 3)) {
    const std::string n = std::to_string(row);
    rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"inlineStr\"><is><t>row " + n +
            "</t></is></c><c r=\"C" + n + "\"><v>" + n + "</v></c></row>";
  }
  // Row 41 exists but has no cells, unlike row 20, which does not exist. Both must read as empty.
  rows += "<row r=\"41\"/>";
  const auto path = saveSheet(rows);
  AnalysisWorkbook workbook = open(path);
  // 20 is no row of the sheet: rows 19 and 22 surround it.
  const struct {
    int row;
    const char* first;
    const char* third;
  } kReads[] = {{19, "row 19", "19"}, {3, "row 3", "3"}, {19, "row 19", "19"}, {20, "", ""},
                {22, "row 22", "22"}, {21, "", ""},      {20, "", ""},         {1, "row 1", "1"},
                {40, "row 40", "40"}, {41, "", ""},      {40, "row 40", "40"}, {500, "", ""},
                {2, "row 2", "2"},    {2, "row 2", "2"}};
  for (const auto& read : kReads) {
    EXPECT_EQ(workbook.cell(read.row, 1).text(), read.first) << read.row;
    EXPECT_EQ(workbook.cell(read.row, 3).text(), read.third) << read.row;
    EXPECT_EQ(workbook.cell(read.row, 2).kind(), Kind::kEmpty) << read.row;
  }
}

// Rows 3 and 4 are missing, row 5 has no cells, row 6 a styled cell without a value, and the
// last row is far down.
TEST_F(AnalysisWorkbookTest, NextRowWithCellsPassesOverGapsAndEndsWithTheSheet) {
  // The value in each row is its row number except in the last one, which is the largest row a
  // worksheet can have.
  const auto path = saveSheet(
      "<row r=\"2\"><c r=\"A2\"><v>2</v></c></row>"
      "<row r=\"5\"/>"
      "<row r=\"6\"><c r=\"B6\" s=\"0\"/></row>"
      "<row r=\"9\"><c r=\"C9\"><v>9</v></c></row>"
      "<row r=\"1048576\"><c r=\"A1048576\"><v>1</v></c></row>");
  AnalysisWorkbook workbook = open(path);
  // A row that has cells is its own answer, so 2 gives 2. Row 5 is passed over as it has no cells,
  // but row 6 counts although its only cell has no value. The last two cases go back to the top
  // after the end of the sheet has been reached.
  const struct {
    int from;
    int next;
  } kCases[] = {
      {1, 2}, {2, 2}, {3, 6}, {5, 6}, {6, 6}, {7, 9}, {9, 9}, {10, 1048576}, {1048576, 1048576},
      {3, 6}, {1, 2}};
  for (const auto& c : kCases) {
    EXPECT_EQ(workbook.nextRowWithCells(c.from), c.next) << "from row " << c.from;
  }
  // Reads between stay as they were.
  EXPECT_EQ(workbook.cell(9, 3).text(), "9");
  // The search starts again from row 4 after a read in row 9, and the plain read after it goes
  // further back, so searching and reading may be mixed in any order.
  EXPECT_EQ(workbook.nextRowWithCells(4), 6);
  EXPECT_EQ(workbook.cell(2, 1).text(), "2");

  // The last row of this sheet has no cells, so the search has to run to the end to find out that
  // nothing follows.
  const auto ended = saveSheet("<row r=\"2\"><c r=\"A2\"><v>2</v></c></row><row r=\"7\"/>");
  AnalysisWorkbook short_ = open(ended);
  EXPECT_EQ(short_.nextRowWithCells(2), 2);
  // 0 can stand for no further row because the rows of a sheet are numbered from 1.
  EXPECT_EQ(short_.nextRowWithCells(3), 0);
  EXPECT_EQ(short_.nextRowWithCells(8), 0);
  EXPECT_EQ(short_.nextRowWithCells(1048576), 0);
  EXPECT_EQ(short_.cell(2, 1).text(), "2");
  // 0 is what the method itself returns at the end, so a loop that passes the result on without
  // looking at it fails here instead of starting over.
  for (int outside : {0, -1, 1048577}) {
    EXPECT_EQ(failureOf([&] { short_.nextRowWithCells(outside); }).code(),
              FailureCode::kCellOutOfRange)
        << outside;
  }
  // Row 2 was found before, so the failure after close() comes from the closed workbook and not
  // from the argument.
  short_.close();
  EXPECT_EQ(failureOf([&] { short_.nextRowWithCells(2); }).code(), FailureCode::kUnexpected);
}

// Past the wanted row the sheet is damaged: the next row with cells is found before it, and
// looking beyond fails as a read there does.
TEST_F(AnalysisWorkbookTest, NextRowWithCellsFailsWhereTheSheetBreaks) {
  // Row 3 comes after row 4 in the file. A search from 2 ends at row 4 and does not see it, while
  // a search from 5 has to pass it.
  const auto path = saveSheet(
      "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
      "<row r=\"4\"><c r=\"A4\"><v>4</v></c></row>"
      "<row r=\"3\"><c r=\"A3\"><v>3</v></c></row>");
  AnalysisWorkbook workbook = open(path);
  EXPECT_EQ(workbook.nextRowWithCells(2), 4);
  const Failure failure = failureOf([&] { workbook.nextRowWithCells(5); });
  EXPECT_EQ(failure.code(), FailureCode::kMalformedWorkbook);
  EXPECT_TRUE(contains(failure.description(), "rows are out of order")) << failure.description();
}

TEST_F(AnalysisWorkbookTest, ReadingStopsAtTheWantedRow) {
  // Everything after row 2 is broken: rows 1 and 2 read, row 3 fails.
  MinimalWorkbook parts;
  // The end tag of row 3 is misspelled, which makes the XML not well-formed from there on. The
  // reader can meet this only when it goes on past row 2.
  parts.sheetData =
      "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
      "<row r=\"2\"><c r=\"A2\"><v>2</v></c></row>"
      "<row r=\"3\"><c r=\"A3\"><v>3</v></c></rov>";
  const auto path = save(testing::minimalWorkbook(parts));
  AnalysisWorkbook workbook = open(path);
  // Row 2 is read before row 1, so going back is also shown to work without touching the broken
  // part.
  EXPECT_EQ(workbook.cell(2, 1).text(), "2");
  EXPECT_EQ(workbook.cell(1, 1).text(), "1");
  EXPECT_EQ(failureOf([&] { workbook.cell(3, 1); }).code(), FailureCode::kMalformedWorkbook);
}

TEST_F(AnalysisWorkbookTest, SharedStringsAreReadOnlyAsFarAsTheRowNeeds) {
  // The table breaks after its third string: rows that need only the first three read.
  const auto path = saveSheet(
      "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>2</v></c><c r=\"B1\" t=\"s\"><v>0</v></c></row>"
      "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>1</v></c></row>"
      "<row r=\"3\"><c r=\"A3\" t=\"s\"><v>3</v></c></row>",
      "<si><t>zero</t></si><si><t>one</t></si><si><t>two</t></si><si><t>three</x></si>");
  AnalysisWorkbook workbook = open(path);
  // B1 is asked for first although A1, in the same row, needs the later string 2. The numbers of
  // the strings follow no order within a row, so the table must be readable up to the highest
  // index the row names.
  EXPECT_EQ(workbook.cell(1, 2).text(), "zero");
  EXPECT_EQ(workbook.cell(1, 1).text(), "two");
  EXPECT_EQ(workbook.cell(2, 1).text(), "one");
  // Index 3 is the fourth string, whose <t> is closed by </x>. The failure must name the part with
  // the damage, not the sheet that was being read.
  const Failure failure = failureOf([&] { workbook.cell(3, 1); });
  EXPECT_EQ(failure.code(), FailureCode::kMalformedWorkbook);
  EXPECT_TRUE(contains(failure.description(), "sharedStrings.xml")) << failure.description();
}

TEST_F(AnalysisWorkbookTest, SharedStringsBeyondTheMemoryBudgetAreFoundAgain) {
  // More strings than the table keeps for every string: strings past the budget are kept only
  // for the row that needs them, and found again by a new scan when another row needs them.
  constexpr int kCount = 600 * 1000;
  // The strings take up to 23 bytes each, 17 for the markup and the s and up to 6 for the digits,
  // so 24 per string is enough to build the text without growing it again. The count must stay
  // large enough to pass the budget, otherwise the search for dropped strings is no longer
  // reached.
  std::string sst;
  sst.reserve(kCount * 24);
  for (int i = 0; i < kCount; ++i) sst += "<si><t>s" + std::to_string(i) + "</t></si>";
  // Five of the six indices are far down and one is near the start. Going from 599999 back to
  // 550000, and later from 560000 on to 599999 again, asks for strings behind and ahead of the
  // last one found. Each string contains its own index, so a wrong one is recognisable.
  const int kIndices[] = {599999, 550000, 10, 560000, 599999, 550000};
  std::string rows;
  for (int row = 1; row <= 6; ++row) {
    rows += "<row r=\"" + std::to_string(row) + "\"><c r=\"A" + std::to_string(row) +
            "\" t=\"s\"><v>" + std::to_string(kIndices[row - 1]) + "</v></c></row>";
  }
  const auto path = saveSheet(rows, sst);
  AnalysisWorkbook workbook = open(path);
  // After all rows in order the first two are read again in reverse, when the strings they need
  // were fetched for earlier rows.
  for (const int row : {1, 2, 3, 4, 5, 6, 2, 1}) {
    EXPECT_EQ(workbook.cell(row, 1).text(), "s" + std::to_string(kIndices[row - 1])) << row;
  }
}

TEST_F(AnalysisWorkbookTest, PrefixedElementsAreTheSameElements) {
  const std::string main = testing::kMainNamespace;
  const std::string rels = testing::kRelationshipsNamespace;
  // Each part uses a prefix where writers usually rely on the default namespace, and the sheet's
  // relationship id is q:id instead of r:id. Elements must be matched by namespace and local name,
  // never by the text before the colon. The sheet is called "Analize", so its name must be found
  // regardless of case. The empty styles part means that this package has none.
  const ZipBuilder builder = testing::packageOf(testing::soundPartsWith({
      {"_rels/.rels", "<p:Relationships xmlns:p=\"" +
                          std::string(testing::kPackageRelationshipsNamespace) +
                          "\"><p:Relationship Id=\"a\" Type=\"" + rels +
                          "/officeDocument\" Target=\"xl/workbook.xml\"/></p:Relationships>"},
      {"xl/workbook.xml", "<x:workbook xmlns:x=\"" + main + "\" xmlns:q=\"" + rels +
                              "\"><x:sheets><x:sheet name=\"Analize\" sheetId=\"1\" "
                              "q:id=\"s1\"/></x:sheets></x:workbook>"},
      {"xl/_rels/workbook.xml.rels",
       "<Relationships xmlns=\"" + std::string(testing::kPackageRelationshipsNamespace) +
           "\"><Relationship Id=\"s1\" Type=\"" + rels +
           "/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"s2\" Type=\"" + rels +
           "/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>"},
      {"xl/styles.xml", ""},
      {"xl/sharedStrings.xml", "<x:sst xmlns:x=\"" + main +
                                   "\"><x:si><x:r><x:t>pre</x:t></x:r><x:r><x:t>fixed</x:t>"
                                   "</x:r></x:si></x:sst>"},
      {"xl/worksheets/sheet1.xml",
       "<x:worksheet xmlns:x=\"" + main +
           "\"><x:sheetData><x:row x:r=\"1\"><x:c r=\"A1\" t=\"s\"><x:v>0</x:v></x:c>"
           "<x:c r=\"B1\" t=\"inlineStr\"><x:is><x:t>in</x:t></x:is></x:c><x:c r=\"C1\">"
           "<x:v>4.5</x:v></x:c></x:row></x:sheetData></x:worksheet>"},
  }));
  AnalysisWorkbook workbook = open(save(builder));
  // The two runs "pre" and "fixed" join into one string, so the children of a prefixed <si> have
  // to be recognised too.
  EXPECT_EQ(workbook.cell(1, 1).text(), "prefixed");
  EXPECT_EQ(workbook.cell(1, 2).text(), "in");
  EXPECT_EQ(workbook.cell(1, 3).text(), "4.5");
}

TEST_F(AnalysisWorkbookTest, StrictNamespacesAreRead) {
  // The strict form of the standard has other addresses for the main and the relationships
  // namespaces, while the namespace of the package's .rels parts stays the same.
  const std::string main = "http://purl.oclc.org/ooxml/spreadsheetml/main";
  const std::string rels = "http://purl.oclc.org/ooxml/officeDocument/relationships";
  const std::string packageRels = testing::kPackageRelationshipsNamespace;
  const ZipBuilder builder = testing::packageOf(testing::soundPartsWith({
      {"_rels/.rels", "<Relationships xmlns=\"" + packageRels +
                          "\"><Relationship Id=\"rId1\" Type=\"" + rels +
                          "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
      {"xl/workbook.xml",
       "<workbook xmlns=\"" + main + "\" xmlns:r=\"" + rels +
           "\" conformance=\"strict\"><workbookPr date1904=\"false\"/><sheets><sheet "
           "name=\"analize\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels",
       "<Relationships xmlns=\"" + packageRels + "\"><Relationship Id=\"rId1\" Type=\"" + rels +
           "/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" +
           rels + "/styles\" Target=\"styles.xml\"/><Relationship Id=\"rId3\" Type=\"" + rels +
           "/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>"},
      {"xl/styles.xml", "<styleSheet xmlns=\"" + main +
                            "\"><cellXfs count=\"2\"><xf numFmtId=\"0\"/><xf "
                            "numFmtId=\"14\"/></cellXfs></styleSheet>"},
      {"xl/sharedStrings.xml", "<sst xmlns=\"" + main + "\"><si><t>strict text</t></si></sst>"},
      {"xl/worksheets/sheet1.xml",
       "<worksheet xmlns=\"" + main +
           "\"><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\">"
           "<v>0</v></c><c r=\"B1\"><v>7.45</v></c><c r=\"C1\" s=\"1\"><v>41618</v></c>"
           "<c r=\"D1\" t=\"d\"><v>2013-12-10</v></c></row></sheetData></worksheet>"},
  }));
  // All four cells depend on parts found through strict relationship types: A1 on the shared
  // strings and C1 on the styles. C1 and D1 give the same day once as a serial and once as an ISO
  // date.
  AnalysisWorkbook workbook = open(save(builder));
  EXPECT_EQ(workbook.cell(1, 1).text(), "strict text");
  EXPECT_EQ(workbook.cell(1, 2), CellValue::number(7.45));
  EXPECT_EQ(workbook.cell(1, 3), CellValue::date(41618, DateSystem::k1900));
  EXPECT_EQ(workbook.cell(1, 4), CellValue::date(41618, DateSystem::k1900));
}

// Parts of unusual names, absolute targets, names in another case, backslashes in member names.
TEST_F(AnalysisWorkbookTest, FindsPartsThroughTheirRelationships) {
  // The route to the sheet combines several spellings. The target /Book/Main.XML must find the
  // member book/main.xml, and the relationships of that part are under Book/_rels. Target
  // ../xl/ws/first.xml is relative to the workbook's folder, while /xl/ws/data.xml starts at the
  // package root and is stored as xl\ws\data.xml. The external hyperlink names nothing in the
  // package and must not be looked for there.
  const std::string main = testing::kMainNamespace;
  const std::string rels = testing::kRelationshipsNamespace;
  const std::string packageRels = testing::kPackageRelationshipsNamespace;
  // The sound workbook's own relationships, workbook part and sheet are left out.
  const ZipBuilder builder = testing::packageOf(
      testing::soundPartsWith({
          {"_rels/.rels", ""},
          {"xl/workbook.xml", ""},
          {"xl/_rels/workbook.xml.rels", ""},
          {"xl/worksheets/sheet1.xml", ""},
          {"_rels\\.rels", "<Relationships xmlns=\"" + packageRels +
                               "\"><Relationship Id=\"r\" Type=\"" + rels +
                               "/officeDocument\" Target=\"/Book/Main.XML\"/></Relationships>"},
          {"book/main.xml",
           "<workbook xmlns=\"" + main + "\" xmlns:r=\"" + rels +
               "\"><sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"a\"/><sheet "
               "name=\"ANALIZE\" sheetId=\"2\" r:id=\"b\"/></sheets></workbook>"},
          {"Book/_rels/main.xml.rels",
           "<Relationships xmlns=\"" + packageRels + "\"><Relationship Id=\"a\" Type=\"" + rels +
               "/worksheet\" Target=\"../xl/ws/first.xml\"/><Relationship Id=\"b\" Type=\"" + rels +
               "/worksheet\" Target=\"/xl/ws/data.xml\"/><Relationship Id=\"h\" Type=\"" + rels +
               "/hyperlink\" Target=\"http://example.invalid/\" TargetMode=\"External\"/>"
               "</Relationships>"},
          {"xl/ws/first.xml", "<worksheet xmlns=\"" + main +
                                  "\"><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
                                  "</sheetData></worksheet>"},
          {"xl\\ws\\data.xml", "<worksheet xmlns=\"" + main +
                                   "\"><sheetData><row r=\"1\"><c r=\"A1\"><v>2</v></c></row>"
                                   "</sheetData></worksheet>"},
      }),
      {"xl\\ws\\data.xml"});
  const auto path = save(builder);
  AnalysisWorkbook workbook = open(path);
  // The name comes back in the spelling of the workbook, not in that of the search. The wanted
  // sheet is second in the list, and the value 2 proves that its own part was read.
  EXPECT_EQ(workbook.sheetName(), "ANALIZE");
  EXPECT_EQ(workbook.cell(1, 1).text(), "2");
  // The helper open() has no way to name a sheet, so the kept bytes are wrapped again here.
  // "sheet1" finds "Sheet1", which shows that an explicit name is matched without regard to case
  // as well.
  EXPECT_EQ(AnalysisWorkbook::openNamedSheet(memoryByteSource(packages_[path], path), "sheet1")
                .cell(1, 1)
                .text(),
            "1");
}

TEST_F(AnalysisWorkbookTest, AMissingSheetIsReportedWithTheSheetsThereAre) {
  const auto path = dir_ / "vzorci.xlsx";
  XlsxFixture(path).sheet("Sheet1").sheet("Podatki").save();
  // The failure belongs to opening, before any cell is asked for. The message lists the sheets in
  // the order of the workbook.
  const Failure failure = failureOf([&] { open(path); });
  EXPECT_EQ(failure.code(), FailureCode::kSheetNotFound);
  EXPECT_EQ(failure.description(),
            "Sheet \"analize\" not found in " + path.string() + " (sheets: Sheet1, Podatki)");
}

TEST_F(AnalysisWorkbookTest, AddressesOutsideTheWorksheetFail) {
  const auto path = saveSheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>");
  AnalysisWorkbook workbook = open(path);
  // Each side is tried directly at its edge: 0 and 1048577 for the rows, 0 and 16385 for the
  // columns, plus negative numbers, which must not turn into large positions.
  const struct {
    int row;
    int column;
  } kOutside[] = {{0, 1}, {-1, 1}, {1048577, 1}, {1, 0}, {1, 16385}, {1, -3}};
  for (const auto& address : kOutside) {
    // rawCell() is forgiving about what a cell holds but not about where it is, so both methods
    // have to refuse the same addresses.
    for (const bool raw : {false, true}) {
      const Failure failure = failureOf([&] {
        raw ? workbook.rawCell(address.row, address.column)
            : workbook.cell(address.row, address.column);
      });
      EXPECT_EQ(failure.code(), FailureCode::kCellOutOfRange)
          << address.row << "," << address.column;
      EXPECT_TRUE(contains(failure.description(), "1 to 1048576")) << failure.description();
      EXPECT_TRUE(contains(failure.description(), path.string()));
    }
  }
  // The last cell of a worksheet is a valid address, and it is empty even though the sheet has no
  // such row. A1 still reads afterwards, so neither the refused addresses nor the trip to the end
  // harm the workbook.
  EXPECT_EQ(workbook.cell(1048576, 16384).kind(), Kind::kEmpty);
  EXPECT_EQ(workbook.cell(1, 1).text(), "1");
}

TEST_F(AnalysisWorkbookTest, CellTextsAreBoundedByExcelsLimit) {
  // 32767 characters is the most a cell of Excel can hold; the second text is one longer.
  const std::string atLimit(32767, 'a');
  const std::string overLimit(32768, 'b');
  std::string escaped;  // 32767 characters written as escapes: 7 bytes each in the XML
  // Written this way the text takes 229369 bytes in the part but comes to 32767 characters once
  // decoded. The limit therefore has to be applied to the decoded text.
  for (int i = 0; i < 32767; ++i) escaped += "_x0041_";
  const auto path = saveSheet(
      "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" + atLimit +
          "</t></is></c>"
          "<c r=\"B1\" t=\"inlineStr\"><is><t>" +
          overLimit +
          "</t></is></c></row>"
          "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>1</v></c><c r=\"B2\" t=\"s\"><v>0</v></c>"
          "<c r=\"C2\" t=\"s\"><v>2</v></c></row>"
          "<row r=\"3\"><c r=\"C3\" t=\"str\"><v>" +
          overLimit + "x</v></c></row>",
      "<si><t>" + overLimit + "</t></si><si><t>short</t></si><si><t>" + escaped + "</t></si>");
  AnalysisWorkbook workbook = open(path);
  // A1 reads although its neighbour B1 is too long, so the limit fails a cell and not its row.
  EXPECT_EQ(workbook.cell(1, 1).text(), atLimit);
  const Failure inline_ = failureOf([&] { workbook.cell(1, 2); });
  EXPECT_EQ(inline_.code(), FailureCode::kCellTextTooLong);
  EXPECT_TRUE(contains(inline_.description(), "Cell B1 of sheet \"analize\""))
      << inline_.description();
  // A too-long shared string fails only where a cell uses it.
  EXPECT_EQ(workbook.cell(2, 1).text(), "short");
  EXPECT_EQ(workbook.cell(2, 3).text(), std::string(32767, 'A'));
  // The string at index 0 is too long and lies before the ones that A2 and C2 use. Passing it on
  // the way must not fail; only B2, which refers to it, does, and the message names that cell.
  const Failure shared = failureOf([&] { workbook.cell(2, 2); });
  EXPECT_EQ(shared.code(), FailureCode::kCellTextTooLong);
  EXPECT_TRUE(contains(shared.description(), "Cell B2")) << shared.description();
  // C3 has its text in a plain <v>, the third place besides <is> and the shared table where the
  // limit must hold.
  EXPECT_EQ(failureOf([&] { workbook.cell(3, 3); }).code(), FailureCode::kCellTextTooLong);

  const auto fits = saveSheet("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" + atLimit +
                              "</t></is></c></row>");
  EXPECT_EQ(open(fits).cell(1, 1).text(), atLimit);
}

TEST_F(AnalysisWorkbookTest, CloseGivesBackThePackageAndLaterReadsFail) {
  // This has to be a file on the disk and not a package kept by save(), because the test ends by
  // removing it.
  const auto path = dir_ / "w.xlsx";
  MinimalWorkbook parts;
  parts.sheetData = "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>";
  testing::minimalWorkbook(parts).save(path);
  AnalysisWorkbook workbook = open(path);
  EXPECT_EQ(workbook.cell(1, 1).text(), "1");
  workbook.close();
  workbook.close();  // a second close is harmless
  // A1 was read just before and its row may still be held, yet the read must fail after close()
  // rather than answer from memory.
  const Failure failure = failureOf([&] { workbook.cell(1, 1); });
  EXPECT_EQ(failure.code(), FailureCode::kUnexpected);
  EXPECT_TRUE(contains(failure.description(), "closed")) << failure.description();
  // The file itself is untouched and may be removed at once.
  EXPECT_TRUE(std::filesystem::remove(path));
}

TEST_F(AnalysisWorkbookTest, AMovedWorkbookKeepsReading) {
  const auto path = saveSheet(
      "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
      "<row r=\"2\"><c r=\"A2\"><v>2</v></c></row>");
  AnalysisWorkbook first = open(path);
  EXPECT_EQ(first.cell(1, 1).text(), "1");
  // The move comes after a read, when the workbook is already part way through the sheet. The new
  // object must go on from there to row 2 and also be able to return to row 1.
  AnalysisWorkbook second = std::move(first);
  EXPECT_EQ(second.cell(2, 1).text(), "2");
  EXPECT_EQ(second.cell(1, 1).text(), "1");
}

// --- The view of the sheet for showing it ---

// Rows 1 to 40: A the shared string "s<n>", B the number n, C empty; `row30` stands for row 30.
std::string viewSheet(const std::string& row30) {
  std::string rows;
  for (int n = 1; n <= 40; ++n) {
    const std::string r = std::to_string(n);
    // The rows are numbered from 1 and the shared strings from 0, so row 12 refers to index 11,
    // which holds "s12". `row30` is inserted as it stands, so it may carry another row number or
    // broken markup.
    rows += n == 30
                ? row30
                : "<row r=\"" + r + "\"><c r=\"A" + r + "\" t=\"s\"><v>" + std::to_string(n - 1) +
                      "</v></c><c r=\"B" + r + "\"><v>" + r + "</v></c></row>";
  }
  return rows;
}

std::string viewStrings() {
  std::string strings;
  // The position of a string is one less than the number in it, which matches the n - 1 that
  // viewSheet() writes.
  for (int n = 1; n <= 40; ++n) strings += "<si><t>s" + std::to_string(n) + "</t></si>";
  return strings;
}

TEST_F(AnalysisWorkbookTest, TheViewGivesTheRowsUpToTheLastFilledOneWithErrorValues) {
  AnalysisWorkbook workbook =
      open(saveSheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\" t=\"e\"><v>#N/A</v></c>"
                     "</row><row r=\"3\"><c r=\"C3\" t=\"inlineStr\"><is><t>x</t></is></c></row>"
                     "<row r=\"5\"><c r=\"A5\" t=\"inlineStr\"><is><t></t></is></c></row>"));
  // Far more rows are asked for than the sheet has. The result ends at row 3, the last one with a
  // filled cell, and the error value in B1 is part of it instead of ending the view.
  const SheetRows rows = workbook.rows(1, 100, 3);
  EXPECT_EQ(rows.first, 1);
  ASSERT_EQ(rows.cells.size(), 3u);  // row 5 holds only an empty text: not filled
  EXPECT_EQ(rows.cells[0], (std::vector<CellValue>{CellValue::number(1), CellValue::error("#N/A"),
                                                   CellValue::empty()}));
  // Row 2 does not exist in the file but lies before a filled row. It has to be kept as a row of
  // empty cells, since the position in the list is what tells the row number: element i is row
  // first + i.
  EXPECT_EQ(rows.cells[1], (std::vector<CellValue>(3)));
  EXPECT_EQ(rows.cells[2][2], CellValue::text("x"));
  EXPECT_EQ(rows.stoppedBecause, "");
  // Both members keep these values when the view ended without meeting damage, so a caller can
  // tell a short sheet from a broken one.
  EXPECT_EQ(rows.stoppedAtRow, 0);
  // Whether a row counts as filled depends on the columns asked for: the text of row 3 is in C,
  // outside the two wanted here.
  EXPECT_EQ(workbook.rows(3, 4, 2).cells.size(), 0u);  // row 3 has nothing in columns 1 and 2
}

TEST_F(AnalysisWorkbookTest, TheViewStopsWhereTheSheetBreaksAndChangesNothingTheRunReads) {
  // The three kinds of damage are met at different depths: converting a value, checking the order
  // of the rows, and parsing the XML. In the second case the row in place of row 30 calls itself
  // 28 although 29 came before it.
  const struct {
    const char* name;
    std::string row30;
  } kBreaks[] = {
      {"a cell that is no number", "<row r=\"30\"><c r=\"A30\"><v>1,5</v></c></row>"},
      {"rows out of order", "<row r=\"28\"><c r=\"A28\"><v>1</v></c></row>"},
      {"XML that is not well-formed", "<row r=\"30\"><c r=\"A30\"><v>1</c></row>"},
  };
  for (const auto& c : kBreaks) {
    const auto path = saveSheet(viewSheet(c.row30), viewStrings());
    // What the run reads without any view: row 12, and the failure at row 30.
    AnalysisWorkbook alone = open(path);
    // These values and the failure after them are the yardstick for a workbook on which no view
    // was taken.
    const std::vector<CellValue> row12 = {alone.cell(12, 1), alone.cell(12, 2), alone.cell(12, 3)};
    EXPECT_EQ(row12[0], CellValue::text("s12")) << c.name;
    const Failure atRow30 = failureOf([&] { alone.cell(30, 1); });
    EXPECT_EQ(atRow30.code(), FailureCode::kMalformedWorkbook) << c.name;
    // The failure met by reading the rows in order, as the view does; the parser's position in
    // it differs from the one above, since the rows passed over never reached the parser there.
    AnalysisWorkbook inOrder = open(path);
    // Every row and column before the break is read, as the view does it, so that the two
    // descriptions can be compared word for word.
    for (int row = 1; row < 30; ++row) {
      for (int column = 1; column <= 3; ++column) inOrder.cell(row, column);
    }
    const Failure afterRow29 = failureOf([&] { inOrder.cell(30, 1); });

    // A view that reads past row 12 and meets the break; a view that stops short of row 12.
    for (const int last : {40, 5}) {
      const std::string name = std::string(c.name) + ", rows 1 to " + std::to_string(last);
      AnalysisWorkbook workbook = open(path);
      const SheetRows rows = workbook.rows(1, last, 3);
      if (last == 40) {
        // The 29 rows before the break are delivered and the reason is reported beside them, so a
        // damaged sheet can still be shown up to that point.
        ASSERT_EQ(rows.cells.size(), 29u) << name;
        EXPECT_EQ(rows.stoppedAtRow, 30) << name;
        EXPECT_EQ(rows.stoppedBecause, afterRow29.description()) << name;
      } else {
        ASSERT_EQ(rows.cells.size(), 5u) << name;
        EXPECT_EQ(rows.stoppedAtRow, 0) << name;
        EXPECT_EQ(rows.stoppedBecause, "") << name;
      }
      for (std::size_t i = 0; i < rows.cells.size(); ++i) {
        const int n = static_cast<int>(i) + 1;
        EXPECT_EQ(rows.cells[i], (std::vector<CellValue>{CellValue::text("s" + std::to_string(n)),
                                                         CellValue::number(n), CellValue::empty()}))
            << name << ", row " << n;
      }
      // This repeats what `alone` did, row 12 and then row 30, after a view has been taken.
      EXPECT_EQ((std::vector<CellValue>{workbook.cell(12, 1), workbook.cell(12, 2),
                                        workbook.cell(12, 3)}),
                row12)
          << name;
      const Failure later = failureOf([&] { workbook.cell(30, 1); });
      EXPECT_EQ(later.code(), atRow30.code()) << name;
      // The description is compared in full with that of the workbook without a view, parser
      // position included. It would differ if the view had left the reader further along in the
      // sheet than it found it.
      EXPECT_EQ(later.description(), atRow30.description()) << name;
    }
  }
}

// --- Broken and hostile sheets ---

TEST_F(AnalysisWorkbookTest, MalformedSheetsFailNamingWhatIsWrong) {
  // 300 elements are opened and none is closed. The limit of 256 must strike on the way down,
  // before the parser reaches </c> and reports the wrong end tag instead.
  std::string deep;
  for (int i = 0; i < 300; ++i) deep += "<x>";
  const struct {
    const char* name;
    std::string sheetData;
    std::string sst;
    std::string mention;  // a part of the description
  } kCases[] = {
      {"not well-formed", "<row r=\"1\"><c r=\"A1\"><v>1</c></row>", "", "not well-formed"},
      {"malformed reference", "<row r=\"1\"><c r=\"1A\"><v>1</v></c></row>", "", "\"1A\""},
      {"row 0 reference", "<row r=\"1\"><c r=\"A0\"><v>1</v></c></row>", "", "\"A0\""},
      {"beyond XFD", "<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>", "", "XFE1"},
      {"beyond the last row", "<row r=\"1048577\"><c><v>1</v></c></row>", "", "1048577"},
      {"row number not a number", "<row r=\"x1\"><c><v>1</v></c></row>", "", "\"x1\""},
      {"rows out of order",
       "<row r=\"3\"><c r=\"A3\"><v>1</v></c></row><row r=\"1\"><c r=\"A1\"><v>1</v></c></row>", "",
       "out of order"},
      {"repeated row", "<row r=\"1\"/><row r=\"1\"><c r=\"A1\"><v>1</v></c></row>", "",
       "out of order"},
      {"cells out of order", "<row r=\"1\"><c r=\"B1\"><v>1</v></c><c r=\"A1\"><v>1</v></c></row>",
       "", "out of order"},
      {"cell in another row", "<row r=\"1\"><c r=\"A2\"><v>1</v></c></row>", "", "A2"},
      {"number that does not parse", "<row r=\"1\"><c r=\"A1\"><v>1,5</v></c></row>", "",
       "Cell A1"},
      {"not a finite number", "<row r=\"1\"><c r=\"A1\"><v>INF</v></c></row>", "", "Cell A1"},
      {"shared string past the table", "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>1</v></c></row>",
       "<si><t>only</t></si>", "past the end"},
      {"negative shared string", "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>-1</v></c></row>",
       "<si><t>only</t></si>", "Cell A1"},
      {"shared string without a table", "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>", "",
       "past the end"},
      {"style past the table", "<row r=\"1\"><c r=\"A1\" s=\"9\"><v>1</v></c></row>", "",
       "cell style 9"},
      {"style not a number", "<row r=\"1\"><c r=\"A1\" s=\"-1\"><v>1</v></c></row>", "",
       "style index"},
      {"boolean neither 0 nor 1", "<row r=\"1\"><c r=\"A1\" t=\"b\"><v>2</v></c></row>", "",
       "Cell A1"},
      {"ISO duration of no fixed length", "<row r=\"1\"><c r=\"A1\" t=\"d\"><v>P1Y2M</v></c></row>",
       "", "\"P1Y2M\", which is no duration"},
      {"ISO date that is none", "<row r=\"1\"><c r=\"A1\" t=\"d\"><v>10.12.2013</v></c></row>", "",
       "Cell A1"},
      {"unknown cell type", "<row r=\"1\"><c r=\"A1\" t=\"q\"><v>1</v></c></row>", "", "\"q\""},
      {"nesting too deep", "<row r=\"1\"><c r=\"A1\"><v>1</v>" + deep + "</c></row>", "",
       "deeper than 256"},
  };
  // All the cases share one pair of reads, so a case must be wrong in row 1 or in what follows it
  // up to row 5.
  for (const auto& c : kCases) {
    const auto path =
        saveSheet(c.sheetData, c.sst,
                  c.name == std::string("style past the table") ? kStyles : std::string());
    // Row 1, then a later row: an out-of-order row shows only when the scan passes it.
    const Failure failure = failureOf([&] {
      // Opening is inside the lambda with the two reads, so the failure is caught whichever of the
      // three steps meets it.
      AnalysisWorkbook workbook = open(path);
      workbook.cell(1, 1);
      workbook.cell(5, 1);
    });
    EXPECT_EQ(failure.code(), FailureCode::kMalformedWorkbook) << c.name;
    EXPECT_TRUE(contains(failure.description(), c.mention))
        << c.name << ": " << failure.description();
    EXPECT_TRUE(contains(failure.description(), path.string())) << c.name;
  }
}

// One tag may hold 8 MiB and not a byte more, wherever the chunks that feed the parser happen to
// end: the sheet's start tag, padded by an attribute to the length each case names.
TEST_F(AnalysisWorkbookTest, ATagOfMoreThan8MiBIsRefusedAndOneOf8MiBIsRead) {
  constexpr std::size_t kMiB = 1024 * 1024;
  // The sizes step over the limit one byte at a time, then go on to sizes that are well past it,
  // where a check made only at certain chunk ends might come out differently.
  const struct {
    std::size_t tagBytes;
    bool read;
  } kCases[] = {
      {8 * kMiB - 1, true}, {8 * kMiB, true},   {8 * kMiB + 1, false},
      {9 * kMiB, false},    {12 * kMiB, false}, {16 * kMiB, false},
  };
  const std::string head =
      std::string("<worksheet xmlns=\"") + testing::kMainNamespace + "\" pad=\"";
  const std::string tail = "\">";
  for (const auto& c : kCases) {
    // The padding is what remains after the fixed text at both ends, so the tag from < to > has
    // exactly `tagBytes` bytes. The attribute is in no way special to the reader and only takes up
    // room.
    const std::string tag = head + std::string(c.tagBytes - head.size() - tail.size(), 'x') + tail;
    const auto path = save(testing::packageOf(testing::soundPartsWith(
        {{"xl/worksheets/sheet1.xml",
          tag + "<sheetData><row r=\"2\"><c r=\"M2\"><v>7.45</v></c></row></sheetData>"
                "</worksheet>"}})));
    if (c.read) {
      // Reading M2 proves that the sheet behind the long tag is still understood, not just that
      // the tag was accepted.
      EXPECT_EQ(open(path).cell(2, 13).text(), "7.45") << c.tagBytes;
      continue;
    }
    const Failure failure = failureOf([&] { open(path).cell(2, 13); });
    EXPECT_EQ(failure.code(), FailureCode::kMalformedWorkbook) << c.tagBytes;
    EXPECT_TRUE(contains(failure.description(), "longer than 8 MiB"))
        << c.tagBytes << ": " << failure.description();
  }
}

TEST_F(AnalysisWorkbookTest, ARowBeforeTheWantedOneCannotForgeIt) {
  // Row 5 holds "</row><row r="12">..." in attribute values, where no '<' may stand: the rows
  // before row 12 are passed over unparsed, but not that one.
  const std::string forged = "</row><row r=\"12\"><c r=\"A12\"><v>666</v></c></row>";
  const std::string real = "<row r=\"12\"><c r=\"A12\"><v>12</v></c></row>";
  const struct {
    const char* name;
    std::string row5;
  } kCases[] = {
      {"in a cell's attribute", "<row r=\"5\"><c r=\"A5\" x='" + forged + "'><v>5</v></c></row>"},
      {"in the row's attribute", "<row r=\"5\" x='" + forged + "'><c r=\"A5\"><v>5</v></c></row>"},
  };
  for (const auto& c : kCases) {
    // The real row 12 comes after the prepared one. A search for the text of a row start would
    // stop at the false one first and return 666.
    const auto path = saveSheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>" + c.row5 + real, "");
    // The right result is a failure, not the true value 12: XML forbids < in an attribute value,
    // so the sheet as a whole is not well-formed.
    const Failure failure = failureOf([&] { open(path).cell(12, 1); });
    EXPECT_EQ(failure.code(), FailureCode::kMalformedWorkbook) << c.name;
    EXPECT_TRUE(contains(failure.description(), "not well-formed"))
        << c.name << ": " << failure.description();
  }
}

TEST_F(AnalysisWorkbookTest, DocumentTypeDeclarationsAreRefused) {
  const std::string main = testing::kMainNamespace;
  // Each entity multiplies the one before: a is 10 characters, b is 8 of those and c is 8 of b,
  // 640 in all. None of them is used in the document, so it is the declaration itself that has to
  // be refused.
  const std::string laughs =
      "<!DOCTYPE worksheet [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">"
      "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\">]>";
  const std::string external = "<!DOCTYPE worksheet [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>";
  for (const std::string& doctype : {laughs, external}) {
    // The declaration is placed in the workbook part, which is needed to find the sheet, so
    // opening fails already and no cell has to be read.
    const ZipBuilder hostile = testing::packageOf(
        testing::soundPartsWith({{"xl/workbook.xml", "<?xml version=\"1.0\"?>" + doctype +
                                                         "<workbook xmlns=\"" + main + "\"/>"}}));
    const Failure failure = failureOf([&] { open(save(hostile, "h.xlsx")); });
    EXPECT_EQ(failure.code(), FailureCode::kMalformedWorkbook);
    EXPECT_TRUE(contains(failure.description(), "document type declaration"))
        << failure.description();
    EXPECT_TRUE(contains(failure.description(), "xl/workbook.xml")) << failure.description();
  }
}

// --- Files that are no workbook package ---

// A compound file (MS-CFB, version 3) holding one stream named `streamName`.
std::string compoundFile(const std::u16string& streamName) {
  // The three blocks of 512 bytes are the header, sector 0 and sector 1. Everything not set below
  // stays zero, which also ends the names in the directory.
  std::string file(512 * 3, '\0');
  // The format stores numbers with the low byte first. Both helpers write the bytes one by one, so
  // the result does not depend on the byte order of the machine.
  const auto put16 = [&](std::size_t at, std::uint16_t v) {
    file[at] = static_cast<char>(v & 0xFF);
    file[at + 1] = static_cast<char>(v >> 8);
  };
  const auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  const unsigned char signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  for (int i = 0; i < 8; ++i) file[i] = static_cast<char>(signature[i]);
  put16(0x18, 0x3E);
  put16(0x1A, 3);
  put16(0x1C, 0xFFFE);
  put16(0x1E, 9);
  put16(0x20, 6);
  put32(0x2C, 1);  // one FAT sector
  put32(0x30, 1);  // the directory starts in sector 1
  put32(0x38, 0x1000);
  put32(0x3C, 0xFFFFFFFE);  // no mini FAT
  put32(0x44, 0xFFFFFFFE);  // no DIFAT sectors
  put32(0x4C, 0);           // the FAT is sector 0
  // The header has room for 109 numbers of FAT sectors. The first is set above, so the loop starts
  // at 1 and marks the other 108 as unused; the last of them ends exactly at byte 512.
  for (int i = 1; i < 109; ++i) put32(0x4C + 4 * i, 0xFFFFFFFF);
  // Sector 0 (file offset 512): the FAT.
  for (int i = 0; i < 128; ++i) put32(512 + 4 * i, 0xFFFFFFFF);
  // These two entries replace values that the loop above has just written for the whole sector, so
  // they must stay after it.
  put32(512, 0xFFFFFFFD);      // sector 0 holds the FAT
  put32(512 + 4, 0xFFFFFFFE);  // sector 1, the directory, ends its chain
  // Sector 1 (file offset 1024): the directory.
  const auto entry = [&](std::size_t at, const std::u16string& name, char type) {
    // Names are stored in UTF-16, two bytes a character. The length counts bytes and includes the
    // terminating zero, so "Root Entry" with 10 characters gives 22. The length field is at 0x40,
    // which leaves room for 31 characters and the zero; the names used here are shorter.
    for (std::size_t i = 0; i < name.size(); ++i) put16(at + 2 * i, name[i]);
    put16(at + 0x40, static_cast<std::uint16_t>(2 * (name.size() + 1)));
    file[at + 0x42] = type;
  };
  // The entries are 128 bytes apart. Their links to siblings and children are left at 0, which
  // points back to the root entry, and the two .xls cases below expect the failure this leads to.
  entry(1024, u"Root Entry", 5);
  entry(1024 + 128, streamName, 2);
  return file;
}

TEST_F(AnalysisWorkbookTest, FilesThatAreNoWorkbookPackageFailClearly) {
  // An OpenDocument text is no spreadsheet (an OpenDocument spreadsheet is read: see the .ods
  // reader's tests).
  ZipBuilder odt;
  odt.add("mimetype", "application/vnd.oasis.opendocument.text", false)
      .add("content.xml", "<office:document-content/>");
  // The workbook part is there under its usual name, but nothing in the package refers to it. It
  // must not be found by guessing the name.
  ZipBuilder noRels;
  noRels.add("xl/workbook.xml", "<workbook/>");
  // The package is sound and its relationships lead to a main document, only that one is not a
  // workbook.
  const ZipBuilder notAWorkbook = testing::packageOf(testing::soundPartsWith(
      {{"_rels/.rels",
        "<Relationships xmlns=\"" + std::string(testing::kPackageRelationshipsNamespace) + "\">" +
            testing::relationship("r", "officeDocument", "word/document.xml") + "</Relationships>"},
       {"word/document.xml", "<w:document xmlns:w=\"urn:w\"/>"}}));
  // An empty text leaves a part out, so the relationship to xl/workbook.xml stays and its target
  // is gone. That counts as a damaged workbook, unlike the packages that have no workbook to begin
  // with.
  const ZipBuilder missingWorkbook =
      testing::packageOf(testing::soundPartsWith({{"xl/workbook.xml", ""}}));
  save(odt, "letter.odt");
  save(noRels, "norels.xlsx");
  save(notAWorkbook, "document.docx");
  save(missingWorkbook, "missing.xlsx");
  testing::writeFile(dir_ / "text.xlsx", "Ca;Mg;Na\n12;3;4\n");
  testing::writeFile(dir_ / "empty.xlsx", "");
  testing::writeFile(dir_ / "doc.pdf", "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
  // A zip archive keeps its directory at the end, so the first 300 bytes still look like a package
  // at the start but cannot be opened as one.
  testing::writeFile(dir_ / "truncated.xlsx", testing::minimalWorkbook({}).bytes().substr(0, 300));
  testing::writeFile(dir_ / "encrypted.xlsx", compoundFile(u"EncryptedPackage"));
  testing::writeFile(dir_ / "legacy.xls", compoundFile(u"Workbook"));
  testing::writeFile(dir_ / "legacy95.xls", compoundFile(u"Book"));
  testing::writeFile(dir_ / "word.doc", compoundFile(u"WordDocument"));
  std::string damagedOle = compoundFile(u"Workbook");
  // Byte 700 is in the middle of the FAT sector, which covers 512 to 1023, while the header still
  // points to a directory at 1024.
  damagedOle.resize(700);  // the directory sector is gone
  testing::writeFile(dir_ / "damaged.xls", damagedOle);

  // The codes separate what the user can do about the file: save it in another format, remove the
  // password, or pick a different file. "absent.xlsx" is written nowhere above, so it is the one
  // case in which the file cannot even be opened.
  const struct {
    const char* file;
    FailureCode code;
    const char* mention;
  } kCases[] = {
      {"letter.odt", FailureCode::kUnsupportedFormat, "save it as .xlsx"},
      // A .xls is read now; these two name their stream but leave the directory's sibling and
      // child fields 0, so that the tree reaches the root entry again.
      {"legacy.xls", FailureCode::kMalformedWorkbook, "reaches entry 0 twice"},
      {"legacy95.xls", FailureCode::kMalformedWorkbook, "reaches entry 0 twice"},
      {"encrypted.xlsx", FailureCode::kPasswordProtected,
       "is protected by a password; save it without a password as .xlsx and try again"},
      {"word.doc", FailureCode::kUnsupportedFormat, "without a workbook (a Word document, say)"},
      {"damaged.xls", FailureCode::kNotAWorkbook, "damaged"},
      {"norels.xlsx", FailureCode::kNotAWorkbook, "no workbook"},
      {"document.docx", FailureCode::kNotAWorkbook, "not a workbook"},
      {"missing.xlsx", FailureCode::kMalformedWorkbook, "xl/workbook.xml"},
      {"text.xlsx", FailureCode::kNotAWorkbook, "not a zip archive"},
      {"empty.xlsx", FailureCode::kNotAWorkbook, "empty"},
      {"doc.pdf", FailureCode::kNotAWorkbook, "not an .xlsx"},
      {"truncated.xlsx", FailureCode::kNotAWorkbook, "not an .xlsx"},
      {"absent.xlsx", FailureCode::kWorkbookNotReadable, "cannot be opened"},
  };
  for (const auto& c : kCases) {
    const auto path = dir_ / c.file;
    // Each of these has to be recognised on opening. The packages kept by save() are read from
    // memory and the others from the disk, and the description must name the path in both cases.
    const Failure failure = failureOf([&] { open(path); });
    EXPECT_EQ(failure.code(), c.code) << c.file << ": " << failure.description();
    EXPECT_TRUE(contains(failure.description(), c.mention))
        << c.file << ": " << failure.description();
    EXPECT_TRUE(contains(failure.description(), path.string())) << c.file;
  }
}

TEST_F(AnalysisWorkbookTest, ADamagedMemberFailsWhenItIsRead) {
  // A stored sheet part whose bytes changed after the checksum was taken.
  const std::string main = testing::kMainNamespace;
  // The value is a run of digits that can be found again in the bytes of the finished package. For
  // that the part must be stored without compression, which is what listing "xl/sheet.xml" at the
  // end of the call below is for.
  const std::string sheet = "<worksheet xmlns=\"" + main +
                            "\"><sheetData><row r=\"1\"><c r=\"A1\"><v>123456</v></c></row>"
                            "</sheetData></worksheet>";
  const ZipBuilder package = testing::packageOf(
      testing::soundPartsWith(
          {{"xl/_rels/workbook.xml.rels",
            "<Relationships xmlns=\"" + std::string(testing::kPackageRelationshipsNamespace) +
                "\">" + testing::relationship("rId1", "worksheet", "sheet.xml") +
                "</Relationships>"},
           {"xl/worksheets/sheet1.xml", ""},
           {"xl/sheet.xml", sheet}}),
      {"xl/sheet.xml"});
  const auto path = save(package, "crc.xlsx");
  // This is a reference to the kept package and not a copy, so the change below is what open()
  // will read.
  std::string& bytes = packages_[path];
  const std::size_t at = bytes.find("123456");
  ASSERT_NE(at, std::string::npos);
  // One digit takes the place of another, so the length and all offsets stay right and the XML
  // stays well-formed. 123456 has become 923456, and nothing but the checksum can tell.
  bytes[at] = '9';
  // The checksum is known only at the part's end, which a read past the last row reaches.
  const Failure failure = failureOf([&] { open(path).cell(2, 1); });
  EXPECT_EQ(failure.code(), FailureCode::kMalformedWorkbook);
  EXPECT_TRUE(contains(failure.description(), "xl/sheet.xml")) << failure.description();
  EXPECT_TRUE(contains(failure.description(), "CRC")) << failure.description();
}

}  // namespace
}  // namespace quenbrax
