// The .ods reader through AnalysisWorkbook, on packages written by the tests: the value types and
// the data styles that decide what a number shows, as LibreOffice writes them; paragraphs and the
// white space rules; repeated and covered cells; the sheet found by name; and the damaged or
// hostile files, which fail with stable numbers naming what is wrong.
#include "workbook/ods/ods_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "failure.h"
#include "failure_of.h"
#include "ods_fixture.h"
#include "workbook/analysis_workbook.h"
#include "workbook/date_serial.h"
#include "workbook/format_reader.h"
#include "workbook/ods/data_styles.h"
#include "workbook/package/zip_package.h"

namespace quenbrax {
namespace {

using testing::failureOf;
using testing::OdsParts;
using testing::odsSheet;
using testing::ZipBuilder;
using Kind = CellValue::Kind;

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The package is built in memory, so no file is written to disk. The name still matters: failure
// descriptions quote it, and the tests below compare against "/data/w.ods", so changing the
// default breaks their expected texts.
AnalysisWorkbook openOds(const ZipBuilder& package, const std::string& name = "/data/w.ods") {
  return AnalysisWorkbook::open(memoryByteSource(package.bytes(), name));
}

// Attributes and content go into the XML as given, with no escaping. A caller writes entities
// itself, as in of:=&quot;&quot;, and can pass deliberately bad markup to the failure tests.
std::string cell(const std::string& attributes, const std::string& content = "") {
  return "<table:table-cell " + attributes + ">" + content + "</table:table-cell>";
}
// The text is pasted in as markup, which lets the cases put text:s, text:tab or a nested text:span
// inside a paragraph. A literal < or & has to be escaped by the caller.
std::string p(const std::string& text) { return "<text:p>" + text + "</text:p>"; }
std::string row(const std::string& cells, const std::string& attributes = "") {
  return "<table:table-row " + attributes + ">" + cells + "</table:table-row>";
}

// Data styles and cell styles as LibreOffice writes them in content.xml.
const std::string kStyles =
    "<number:time-style style:name=\"N1\"><number:hours/></number:time-style>"
    "<number:date-style style:name=\"N2\"><number:day/></number:date-style>"
    "<number:boolean-style style:name=\"N3\"><number:boolean/></number:boolean-style>"
    "<number:number-style style:name=\"N4\"><number:number/></number:number-style>"
    "<style:style style:name=\"ceTime\" style:family=\"table-cell\" "
    "style:data-style-name=\"N1\"/>"
    "<style:style style:name=\"ceDate\" style:family=\"table-cell\" "
    "style:data-style-name=\"N2\"/>"
    "<style:style style:name=\"ceBool\" style:family=\"table-cell\" "
    "style:data-style-name=\"N3\"/>"
    "<style:style style:name=\"ceNumber\" style:family=\"table-cell\" "
    "style:data-style-name=\"N4\"/>";

// The result is dereferenced without a check, so pass only a literal known to be a valid ISO date
// or date and time. The serial is counted in the 1900 system, which the expected values name too.
double serial(const char* iso) { return *isoDateToSerial(iso, DateSystem::k1900); }
// Gives a fraction of a day: PT36H is 1.5 and PT09H40M00S is 580 minutes of 1440, about 0.4028. As
// with serial(), the text must parse, because the result is dereferenced unchecked.
double days(const char* duration) { return *isoDurationToDays(duration); }

// Sets the stored value, the style and the shown paragraph against each other. The stored value
// wins over the paragraph ("stored" over "shown"), and a style can turn a float into a date or a
// boolean. The paragraph decides when no value is stored, or when a formula's float 1 or 0 is
// shown as TRUE or FALSE; the same float without a formula stays a number.
TEST(OdsReader, EachValueTypeReadsAsTheValueTheSheetShows) {
  const struct {
    std::string cell;
    CellValue expected;
  } kCases[] = {
      {cell("office:value-type=\"string\" calcext:value-type=\"string\"", p("Ca 2+")),
       CellValue::text("Ca 2+")},
      {cell("office:value-type=\"string\" office:string-value=\"stored\"", p("shown")),
       CellValue::text("stored")},
      {cell("office:value-type=\"float\" office:value=\"7.45\"", p("7,45")),
       CellValue::number(7.45)},
      {cell("office:value-type=\"float\" office:value=\"1E-05\"", p("0.00001")),
       CellValue::number(1e-05)},
      {cell("office:value-type=\"percentage\" office:value=\"0.05\"", p("5%")),
       CellValue::number(0.05)},
      {cell("office:value-type=\"currency\" office:currency=\"EUR\" office:value=\"12.5\"",
            p("12,50 €")),
       CellValue::number(12.5)},
      {cell("table:style-name=\"ceDate\" office:value-type=\"date\" "
            "office:date-value=\"2024-03-12\"",
            p("12.3.2024")),
       CellValue::date(serial("2024-03-12"), DateSystem::k1900)},
      {cell("office:value-type=\"date\" office:date-value=\"2024-03-12T09:40:00\""),
       CellValue::date(serial("2024-03-12T09:40:00"), DateSystem::k1900)},
      // A time of day under a time style is a date's time, as a number under a time format is.
      {cell("table:style-name=\"ceTime\" office:value-type=\"time\" "
            "office:time-value=\"PT09H40M00S\"",
            p("09:40")),
       CellValue::date(days("PT09H40M00S"), DateSystem::k1900)},
      {cell("office:value-type=\"time\" office:time-value=\"PT36H\""), CellValue::number(1.5)},
      {cell("office:value-type=\"time\" office:time-value=\"-PT12H\""), CellValue::number(-0.5)},
      {cell("table:style-name=\"ceDate\" office:value-type=\"float\" office:value=\"45363\""),
       CellValue::date(45363, DateSystem::k1900)},
      {cell("table:style-name=\"ceNumber\" office:value-type=\"float\" office:value=\"45363\""),
       CellValue::number(45363)},
      {cell("office:value-type=\"boolean\" office:boolean-value=\"true\"", p("TRUE")),
       CellValue::boolean(true)},
      {cell("office:value-type=\"boolean\" office:boolean-value=\"false\"", p("FALSE")),
       CellValue::boolean(false)},
      // LibreOffice 7.4 writes a boolean as a float shown through a boolean style...
      {cell("table:style-name=\"ceBool\" office:value-type=\"float\" office:value=\"1\" "
            "calcext:value-type=\"float\"",
            p("TRUE")),
       CellValue::boolean(true)},
      {cell("table:style-name=\"ceBool\" office:value-type=\"float\" office:value=\"0\"",
            p("FALSE")),
       CellValue::boolean(false)},
      // ... and a logical formula's result under the automatic format as a float it shows so.
      {cell("table:formula=\"of:=TRUE()\" office:value-type=\"float\" office:value=\"1\"",
            p("TRUE")),
       CellValue::boolean(true)},
      {cell("table:formula=\"of:=[.A1]=2\" office:value-type=\"float\" office:value=\"0\"",
            p("FALSE")),
       CellValue::boolean(false)},
      {cell("office:value-type=\"float\" office:value=\"1\"", p("TRUE")), CellValue::number(1)},
      {cell("table:formula=\"of:=2*3\" office:value-type=\"float\" office:value=\"6\"", p("6")),
       CellValue::number(6)},
      // A formula's empty text: no value type, an empty paragraph.
      {cell("table:formula=\"of:=&quot;&quot;\"", "<text:p/>"), CellValue::text("")},
      {cell("", p("text alone")), CellValue::text("text alone")},
      {cell("office:value-type=\"void\""), CellValue::empty()},
      {cell("table:style-name=\"ceDate\""), CellValue::empty()},
  };
  // The cases become one row of one sheet, so a single package serves the whole table and a case's
  // position in the table is its column number, counted from 1.
  std::string cells;
  for (const auto& c : kCases) cells += c.cell;
  AnalysisWorkbook workbook = openOds(odsSheet(row(cells), kStyles));
  int column = 0;
  for (const auto& c : kCases) {
    ++column;
    SCOPED_TRACE(c.cell);
    // Value and text are compared separately, because the text is what a reader of the cell sees:
    // a date could carry the right serial and still come out written differently.
    EXPECT_EQ(workbook.cell(1, column), c.expected);
    EXPECT_EQ(workbook.cell(1, column).text(), c.expected.text());
  }
  // Columns 3 and 16 are positions in the table above: the float 7.45 and the first float under
  // the boolean style. A case inserted before them shifts both numbers. The paragraph of column 3
  // says "7,45", so the point in the expected text shows that it is made from office:value and not
  // from the paragraph.
  EXPECT_EQ(workbook.cell(1, 3).text(), "7.45");
  EXPECT_EQ(workbook.cell(1, 16).text(), "TRUE");
}

// The cells have no office:string-value, so their text has to be put together from the paragraphs.
// Paragraphs are joined by a line feed, even after an empty first one; text:s stands for text:c
// spaces, or for one when the count is absent; notes and annotations add nothing. In the span case
// "y " plus one text:s gives two spaces before "z".
TEST(OdsReader, ParagraphsAndTheirSpacesGiveTheCellsText) {
  const struct {
    std::string content;
    std::string text;
  } kCases[] = {
      {p("first") + p("second"), "first\nsecond"},
      {p("a<text:s text:c=\"3\"/>b<text:tab/>c<text:line-break/>d"), "a   b\tc\nd"},
      // As LibreOffice reads them: the characters as written, no white space collapsed.
      {p("  a \n\t b  "), "  a \n\t b  "},
      {p("<text:s/>a<text:s/>"), " a "},
      {p("x<text:span text:style-name=\"T1\">y <text:s/></text:span>z"), "xy  z"},
      {"<office:annotation><text:p>a note</text:p></office:annotation>" + p("value"), "value"},
      {p("a<text:note><text:note-body><text:p>n</text:p></text:note-body></text:note>b"), "ab"},
      {p("") + p("below"), "\nbelow"},
  };
  std::string cells;
  for (const auto& c : kCases) cells += cell("office:value-type=\"string\"", c.content);
  AnalysisWorkbook workbook = openOds(odsSheet(row(cells)));
  int column = 0;
  for (const auto& c : kCases) {
    ++column;
    SCOPED_TRACE(c.content);
    // rawText() is needed here because text() does not keep line breaks: in the LibreOffice
    // workbook at the end of this file it shows a space where the raw text has a line feed.
    EXPECT_EQ(workbook.cell(1, column).rawText(), c.text);
  }
}

// cell() throws for an error value or a missing formula result, while rawCell() hands the same
// cell back as a value. The five cells are a plain number, two errors, a formula with nothing
// stored and a formula whose float value is empty.
TEST(OdsReader, ErrorValuesFailTheWriterAndShowAsErrors) {
  AnalysisWorkbook workbook = openOds(odsSheet(
      row(cell("office:value-type=\"float\" office:value=\"1\"") +
          cell("table:formula=\"of:=1/0\" office:value-type=\"string\" office:string-value=\"\" "
               "calcext:value-type=\"error\"",
               p("#DIV/0!")) +
          cell("table:formula=\"of:=SQRT(-1)\" office:value-type=\"string\" "
               "office:string-value=\"\" calcext:value-type=\"error\"",
               p("Err:502")) +
          cell("table:formula=\"of:=[.A1]*2\"") +
          cell("table:formula=\"of:=[.A1]*3\" office:value-type=\"float\" office:value=\"\""))));
  const Failure division = failureOf([&] { workbook.cell(1, 2); });
  EXPECT_EQ(division.code(), FailureCode::kCellHoldsError);
  // The full sentence is compared, so the cell address, the sheet name, the file name and the
  // error text are all held fixed. The error text comes from the paragraph, since
  // office:string-value is empty in this cell.
  EXPECT_EQ(division.description(),
            "Cell B1 of sheet \"analize\" in /data/w.ods holds the error value #DIV/0!; correct "
            "the cell and try again");
  // LibreOffice's own codes such as Err:502 do not look like the #DIV/0! kind. What marks both as
  // errors is calcext:value-type="error", not the form of the text.
  const Failure libreOffice = failureOf([&] { workbook.cell(1, 3); });
  EXPECT_EQ(libreOffice.code(), FailureCode::kCellHoldsError);
  EXPECT_TRUE(contains(libreOffice.description(), "Err:502")) << libreOffice.description();
  EXPECT_EQ(workbook.rawCell(1, 2), CellValue::error("#DIV/0!"));

  // A formula whose result the file does not store: never read as empty by the writer.
  const Failure noResult = failureOf([&] { workbook.cell(1, 4); });
  // D1 differs from the formula with empty text in the value type test by one element: that cell
  // has an empty text:p and reads as "", this one has no paragraph and counts as having no result.
  EXPECT_EQ(noResult.code(), FailureCode::kNoFormulaResult);
  // The space after D1 belongs to the check: without it an address such as D10 would match as
  // well.
  EXPECT_TRUE(contains(noResult.description(), "Cell D1 ")) << noResult.description();
  EXPECT_EQ(workbook.rawCell(1, 4), CellValue::empty());
  // E1 has a formula and an empty office:value, which is reported as a missing result. A float
  // cell without a formula and without a value is a malformed workbook instead, as the "no float
  // value" case below expects.
  EXPECT_EQ(failureOf([&] { workbook.cell(1, 5); }).code(), FailureCode::kNoFormulaResult);
  // A1 is in the same row as the failing cells and is read last, so a failure in one cell must not
  // spoil its neighbours.
  EXPECT_EQ(workbook.cell(1, 1), CellValue::number(1));
}

// A row repeated a million times is read once and held for all of them; cells repeated across
// columns are each column's, and a covered cell takes its column.
TEST(OdsReader, RepeatedRowsAndCellsAreEachRowsAndColumnsCells) {
  // Lays out the rows by repeat counts: "head" in row 1, empty rows 2 to 4, the repeated row from
  // 5 to 1000004, one row at 1000005 and empty rows from 1000006 to 1048576. In the repeated row
  // the columns add up the same way: 2 + 1 + 1 + 1 + 16379 = 16384.
  const std::string rows =
      row(cell("office:value-type=\"string\"", p("head"))) +
      row(cell("table:number-columns-repeated=\"16384\""), "table:number-rows-repeated=\"3\"") +
      row(cell("table:number-columns-repeated=\"2\" office:value-type=\"float\" "
               "office:value=\"5\"") +
              "<table:covered-table-cell/>" +
              cell("office:value-type=\"float\" office:value=\"7\"") +
              "<table:covered-table-cell office:value-type=\"float\" office:value=\"8\"/>" +
              cell("table:number-columns-repeated=\"16379\""),
          "table:number-rows-repeated=\"1000000\"") +
      row(cell("table:number-columns-repeated=\"3\"") +
          cell("office:value-type=\"float\" office:value=\"9\"")) +
      row(cell("table:number-columns-repeated=\"16384\""), "table:number-rows-repeated=\"48571\"");
  AnalysisWorkbook workbook = openOds(odsSheet(rows));
  EXPECT_EQ(workbook.cell(5, 1), CellValue::number(5));
  EXPECT_EQ(workbook.cell(5, 2), CellValue::number(5));
  // The covered cell is empty but still takes column 3, so the 7 after it is in column 4. If
  // covered cells were passed over, the 7 would be read in column 3.
  EXPECT_EQ(workbook.cell(5, 3), CellValue::empty());
  EXPECT_EQ(workbook.cell(5, 4), CellValue::number(7));
  // A covered cell that stores a value keeps it: being covered moves nothing and hides nothing
  // from the reader.
  EXPECT_EQ(workbook.cell(5, 5), CellValue::number(8));
  EXPECT_EQ(workbook.cell(500000, 4), CellValue::number(7));
  // Row 1000004 is the last of the million repeats, as 4 rows come before them, and the next line
  // reads the first row after them. Together they catch a count that is off by one.
  EXPECT_EQ(workbook.cell(1000004, 2), CellValue::number(5));
  EXPECT_EQ(workbook.cell(1000005, 4), CellValue::number(9));
  EXPECT_EQ(workbook.cell(1000005, 1), CellValue::empty());
  EXPECT_EQ(workbook.cell(1000006, 4), CellValue::empty());
  EXPECT_EQ(workbook.cell(kMaxRow, 4), CellValue::empty());
  EXPECT_EQ(workbook.cell(1, 1).rawText(), "head");  // read again from the beginning
  EXPECT_EQ(workbook.cell(2, 1), CellValue::empty());

  // The search includes the row it is given: asked from row 1, which has a cell, it answers 1.
  // Asked from 2 it passes the empty rows 2 to 4 and answers 5.
  EXPECT_EQ(workbook.nextRowWithCells(1), 1);
  EXPECT_EQ(workbook.nextRowWithCells(2), 5);
  EXPECT_EQ(workbook.nextRowWithCells(999999), 999999);
  EXPECT_EQ(workbook.nextRowWithCells(1000005), 1000005);
  // Zero means that no row with cells follows, although the sheet goes on with 48571 empty rows.
  // The last call then asks from row 3, so the walk must also be able to go back after reaching
  // the end.
  EXPECT_EQ(workbook.nextRowWithCells(1000006), 0);
  EXPECT_EQ(workbook.nextRowWithCells(3), 5);
}

// A sheet is parsed from top to bottom, so a read of an earlier row has to begin again. The test
// mixes jumps forward and back, then reads through rows() and checks that cell() and
// nextRowWithCells() still answer as before.
TEST(OdsReader, RowsAreReadInAnyOrderAndTheViewChangesNothing) {
  std::string rows;
  // Row r holds the number r, so a read that lands one row too high or too low shows up as a wrong
  // value.
  for (int r = 1; r <= 30; ++r) {
    rows += row(cell("office:value-type=\"float\" office:value=\"" + std::to_string(r) + "\""));
  }
  AnalysisWorkbook workbook = openOds(odsSheet(rows));
  // The order covers a first read inside the sheet, steps back (12 to 3, 30 to 29, 29 to 1), jumps
  // forward and a second read of row 12.
  for (const int r : {12, 3, 30, 29, 1, 12}) {
    EXPECT_EQ(workbook.cell(r, 1), CellValue::number(r)) << r;
  }
  // The request goes far beyond the 30 rows of the sheet. The view ends with the last row, and
  // reaching it is no reason to report, so stoppedBecause stays empty.
  const SheetRows view = workbook.rows(1, 1000, 2);
  EXPECT_EQ(view.cells.size(), 30u);
  EXPECT_TRUE(view.stoppedBecause.empty()) << view.stoppedBecause;
  // The view's vectors count from 0 while cell() counts from 1: index 19 is row 20 and index 0 is
  // column 1.
  EXPECT_EQ(view.cells[19][0], CellValue::number(20));
  EXPECT_EQ(workbook.cell(20, 1), CellValue::number(20));
  EXPECT_EQ(workbook.nextRowWithCells(31), 0);
}

// The reader stops at the row asked: what lies below it, even broken XML, is never read.
TEST(OdsReader, ReadingStopsAtTheWantedRow) {
  OdsParts parts;
  parts.tables =
      testing::odsTable("analize", row(cell("office:value-type=\"float\" office:value=\"1\"")) +
                                       row(cell("office:value-type=\"float\" office:value=\"x\"")));
  std::string content = testing::odsContent(parts);
  // The search finds the second row's value, as the first row holds "1". Five more characters are
  // kept, so the document ends in "offic", inside a start tag, while row 1 before it remains
  // complete.
  content.resize(content.find("office:value=\"x\"") + 5);  // cut off mid-tag
  ZipBuilder package;
  package.add("mimetype", parts.mimetype, false).add("content.xml", content);
  AnalysisWorkbook workbook = openOds(package);
  EXPECT_EQ(workbook.cell(1, 1), CellValue::number(1));
  const Failure failure = failureOf([&] { workbook.cell(2, 1); });
  EXPECT_EQ(failure.code(), FailureCode::kMalformedWorkbook);
  EXPECT_TRUE(contains(failure.description(), "content.xml")) << failure.description();
  EXPECT_EQ(workbook.cell(1, 1), CellValue::number(1));  // and reads afresh after the failure
}

// The first table whose name matches is taken: "ANALIZE" comes before the exact "analize" and
// wins, so the order in the file decides, not the closeness of the match. sheetName() returns the
// name as the file spells it.
TEST(OdsReader, TheSheetIsFoundByNameWithoutRegardToCase) {
  OdsParts parts;
  const std::string one = row(cell("office:value-type=\"float\" office:value=\"1\""));
  const std::string two = row(cell("office:value-type=\"float\" office:value=\"2\""));
  const std::string three = row(cell("office:value-type=\"float\" office:value=\"3\""));
  parts.tables = testing::odsTable("Opombe", one) + testing::odsTable("ANALIZE", two) +
                 testing::odsTable("analize", three);
  AnalysisWorkbook workbook = openOds(testing::odsPackage(parts));
  EXPECT_EQ(workbook.sheetName(), "ANALIZE");
  EXPECT_EQ(workbook.cell(1, 1), CellValue::number(2));
  // The chosen table has one row, and the search must end there instead of running on into the
  // "analize" table after it.
  EXPECT_EQ(workbook.nextRowWithCells(2), 0);
  EXPECT_EQ(workbook.cell(1, 1), CellValue::number(2));

  parts.tables = testing::odsTable("Opombe", one) + testing::odsTable("Sheet2", two);
  // Opening alone is enough to fail here: the sheet is looked up by AnalysisWorkbook::open, before
  // a cell is asked for. The description lists the sheets in the order of the file.
  const Failure failure = failureOf([&] { openOds(testing::odsPackage(parts)); });
  EXPECT_EQ(failure.code(), FailureCode::kSheetNotFound);
  EXPECT_EQ(failure.description(),
            "Sheet \"analize\" not found in /data/w.ods (sheets: Opombe, Sheet2)");
}

// Data styles come from styles.xml as well as from the automatic styles; a cell style inherits
// its parent's data style; a cell without a style has its column's default cell style.
TEST(OdsReader, DataStylesAreFoundThroughParentsColumnsAndStylesXml) {
  OdsParts parts;
  // This date style and its cell style go to styles.xml. The style ce1 in the automatic styles
  // names DateParent as its parent, so the search for its data style has to cross from one part to
  // the other.
  parts.styles =
      "<number:date-style style:name=\"D1\"><number:day/></number:date-style>"
      "<style:style style:name=\"DateParent\" style:family=\"table-cell\" "
      "style:data-style-name=\"D1\"/>";
  // B1, D1, L1 and L2 are style names here, not cell addresses. L1 and L2 name each other as
  // parents, so following parents without a stop would not end.
  parts.automaticStyles =
      "<number:boolean-style style:name=\"B1\"><number:boolean/></number:boolean-style>"
      "<style:style style:name=\"ce1\" style:family=\"table-cell\" "
      "style:parent-style-name=\"DateParent\"/>"
      "<style:style style:name=\"ceB\" style:family=\"table-cell\" "
      "style:data-style-name=\"B1\"/>"
      "<style:style style:name=\"L1\" style:family=\"table-cell\" "
      "style:parent-style-name=\"L2\"/>"
      "<style:style style:name=\"L2\" style:family=\"table-cell\" "
      "style:parent-style-name=\"L1\"/>";
  // The column elements set the default styles: column 1 has "Default", column 2 has ceB, and
  // columns 3 and 4 share one repeated element without a style. The second and third cells are
  // written alike, so their columns alone make one a boolean and the other a number.
  parts.tables = testing::odsTable(
      "analize",
      "<table:table-column table:default-cell-style-name=\"Default\"/>"
      "<table:table-column table:default-cell-style-name=\"ceB\"/>"
      "<table:table-column table:number-columns-repeated=\"2\"/>" +
          row(cell("table:style-name=\"ce1\" office:value-type=\"float\" office:value=\"45363\"") +
              cell("office:value-type=\"float\" office:value=\"1\"") +
              cell("office:value-type=\"float\" office:value=\"1\"") +
              cell("table:style-name=\"L1\" office:value-type=\"float\" office:value=\"3\"")));
  AnalysisWorkbook workbook = openOds(testing::odsPackage(parts));
  EXPECT_EQ(workbook.cell(1, 1), CellValue::date(45363, DateSystem::k1900));
  EXPECT_EQ(workbook.cell(1, 2), CellValue::boolean(true));
  EXPECT_EQ(workbook.cell(1, 3), CellValue::number(1));
  EXPECT_EQ(workbook.cell(1, 4), CellValue::number(3));  // a loop of parents names no style
}

// A float under a date style is a count of days from the null date, so the same 0 means different
// days in different files. An office:date-value spells out its day and must not move with the null
// date.
TEST(OdsReader, TheNullDateSetsTheDateSystemOfFloatDates) {
  const std::string table = testing::odsTable(
      "analize",
      row(cell("table:style-name=\"ceDate\" office:value-type=\"float\" office:value=\"0\"") +
          cell("office:value-type=\"date\" office:date-value=\"2024-03-12\"")));
  OdsParts parts;
  // The shared styles have to be in the package, because the first cell's ceDate is defined there;
  // without it the float would have no date style.
  parts.automaticStyles = kStyles;
  parts.tables =
      "<table:calculation-settings><table:null-date table:date-value=\"1904-01-01\"/>"
      "</table:calculation-settings>" +
      table;
  AnalysisWorkbook workbook = openOds(testing::odsPackage(parts));
  EXPECT_EQ(workbook.cell(1, 1), CellValue::date(0, DateSystem::k1904));
  // The texts are compared rather than the values: what matters is that the same day is shown,
  // whichever date system the cell carries in a 1904 file.
  EXPECT_EQ(workbook.cell(1, 2).text(),
            CellValue::date(serial("2024-03-12"), DateSystem::k1900).text());

  parts.tables =
      "<table:calculation-settings><table:null-date table:date-value=\"1900-01-01\"/>"
      "</table:calculation-settings>" +
      table;
  AnalysisWorkbook starCalc = openOds(testing::odsPackage(parts));
  // With a null date of 1900-01-01 the float 0 is that very day, which the 1900 system numbers 1.
  // The reader therefore has to add one day, and the comparison with serial 1 shows it.
  EXPECT_EQ(starCalc.cell(1, 1).text(), CellValue::date(1, DateSystem::k1900).text());
}

// Each case pairs a file with a failure code and a piece of the description, mostly the attribute
// and the bad value as written. The same kind of attribute can fail in two ways: text:c="x" is no
// count and makes the file malformed, while text:c="99999999999999999999", too large for 64 bits,
// is a count and makes the text too long.
TEST(OdsReader, DamagedOrHostileFilesFailNamingWhatIsWrong) {
  const auto sheet = [](const std::string& rows) { return odsSheet(rows); };
  // The content here is not really encrypted. The encryption-data element in the manifest is what
  // tells the reader, and it must lead to the password failure instead of a complaint about the
  // XML.
  OdsParts encrypted;
  encrypted.tables = testing::odsTable("analize", "");
  encrypted.manifest =
      "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\">"
      "<manifest:file-entry manifest:full-path=\"content.xml\"><manifest:encryption-data/>"
      "</manifest:file-entry></manifest:manifest>";
  ZipBuilder noContent;
  noContent.add("mimetype", "application/vnd.oasis.opendocument.spreadsheet", false);
  // The entity is declared and not used, so the document type declaration must be refused for
  // itself, before an entity is expanded.
  ZipBuilder doctype;
  doctype.add("mimetype", "application/vnd.oasis.opendocument.spreadsheet", false)
      .add("content.xml", "<!DOCTYPE x [<!ENTITY e \"e\">]><office:document-content/>");
  OdsParts badNullDate;
  badNullDate.tables =
      "<table:calculation-settings><table:null-date table:date-value=\"yesterday\"/>"
      "</table:calculation-settings>" +
      testing::odsTable("analize", "");
  // Used as an office:string-value, this text is too long by its real length. The "paragraph too
  // long" case gets the same failure from a few bytes, through a repeat count.
  const std::string longText(32768, 'x');
  std::string manyStyles;
  // The <= makes one style more than the limit: i runs from 0 to kMaxStyles, which the expected
  // message gives as 65536, so 65537 styles are written. Their names differ, so none can replace
  // another and keep the number down.
  for (std::size_t i = 0; i <= ods::kMaxStyles; ++i) {
    manyStyles +=
        "<style:style style:name=\"c" + std::to_string(i) + "\" style:family=\"table-cell\"/>";
  }
  const struct {
    const char* name;
    ZipBuilder package;
    FailureCode code;
    const char* mention;
  } kCases[] = {
      {"no repeat", sheet(row("", "table:number-rows-repeated=\"0\"")),
       FailureCode::kMalformedWorkbook, "table:number-rows-repeated \"0\""},
      {"no count", sheet(row("", "table:number-rows-repeated=\"many\"")),
       FailureCode::kMalformedWorkbook, "table:number-rows-repeated \"many\""},
      {"negative columns", sheet(row(cell("table:number-columns-repeated=\"-1\""))),
       FailureCode::kMalformedWorkbook, "table:number-columns-repeated \"-1\""},
      {"no number", sheet(row(cell("office:value-type=\"float\" office:value=\"abc\""))),
       FailureCode::kMalformedWorkbook,
       "Cell A1 of sheet \"analize\" in /data/w.ods holds "
       "office:value \"abc\", which is no number"},
      {"no float value", sheet(row(cell("office:value-type=\"float\""))),
       FailureCode::kMalformedWorkbook, "office:value \"\""},
      {"no date", sheet(row(cell("office:value-type=\"date\" office:date-value=\"2024-13-45\""))),
       FailureCode::kMalformedWorkbook, "office:date-value \"2024-13-45\""},
      {"no duration", sheet(row(cell("office:value-type=\"time\" office:time-value=\"9:40\""))),
       FailureCode::kMalformedWorkbook, "office:time-value \"9:40\""},
      {"no boolean",
       sheet(row(cell("office:value-type=\"boolean\" office:boolean-value=\"maybe\""))),
       FailureCode::kMalformedWorkbook, "office:boolean-value \"maybe\""},
      {"unknown type", sheet(row(cell("office:value-type=\"complex\" office:value=\"1\""))),
       FailureCode::kMalformedWorkbook, "the unknown office:value-type \"complex\""},
      {"no space count",
       sheet(row(cell("office:value-type=\"string\"", p("a<text:s text:c=\"x\"/>")))),
       FailureCode::kMalformedWorkbook, "text:c \"x\""},
      {"broken XML", sheet(row(cell("office:value-type=\"string\"", "<text:p>a</text:q>"))),
       FailureCode::kMalformedWorkbook, "not well-formed"},
      {"document type", doctype, FailureCode::kMalformedWorkbook, "document type declaration"},
      {"no content", noContent, FailureCode::kMalformedWorkbook,
       "lacks its content part content.xml"},
      {"bad null date", testing::odsPackage(badNullDate), FailureCode::kMalformedWorkbook,
       "null date \"yesterday\""},
      {"too many styles", odsSheet("", manyStyles), FailureCode::kMalformedWorkbook,
       "Part content.xml of /data/w.ods holds more than 65536 styles of one kind"},
      {"encrypted", testing::odsPackage(encrypted), FailureCode::kPasswordProtected,
       "is protected by a password"},
      {"text too long",
       sheet(row(cell("office:value-type=\"string\" office:string-value=\"" + longText + "\""))),
       FailureCode::kCellTextTooLong, "Cell A1 "},
      {"paragraph too long",
       sheet(row(
           cell("office:value-type=\"string\"", p("a<text:s text:c=\"99999999999999999999\"/>")))),
       FailureCode::kCellTextTooLong, "Cell A1 "},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // Opening and reading run under one failureOf, because some files fail when they are opened
    // and others when the cell is reached. A case passes whichever step throws.
    const Failure failure = failureOf([&] {
      AnalysisWorkbook workbook = openOds(c.package);
      workbook.cell(1, 1);
    });
    EXPECT_EQ(failure.code(), c.code);
    EXPECT_TRUE(contains(failure.description(), c.mention)) << failure.description();
  }
}

// The format is told by the content: an .ods under any name is read as one, a template too.
TEST(OdsReader, TheContentTellsTheFormatWhateverTheName) {
  OdsParts parts;
  parts.tables =
      testing::odsTable("analize", row(cell("office:value-type=\"float\" office:value=\"4\"")));
  // The package bytes are the same each time and only the name changes, so a reader chosen by file
  // extension would fail on the first two names.
  for (const char* name : {"/data/w.xlsx", "/data/w", "/data/w.ods"}) {
    AnalysisWorkbook workbook = openOds(testing::odsPackage(parts), name);
    EXPECT_EQ(workbook.cell(1, 1), CellValue::number(4)) << name;
  }
  // The template type differs from the spreadsheet type only by its ending, so a comparison with
  // the plain spreadsheet type alone would turn the file away.
  parts.mimetype = "application/vnd.oasis.opendocument.spreadsheet-template";
  EXPECT_EQ(openOds(testing::odsPackage(parts), "/data/w.ots").cell(1, 1), CellValue::number(4));
}

}  // namespace
}  // namespace quenbrax

namespace quenbrax {
namespace {

// What reading `rows` in turn gives, each row's cells as column, kind and text, or the failure
// that stopped it (with its description, positions included), then the walk from row 1.
std::vector<std::string> readInTurn(const std::string& content, const std::vector<int>& rows,
                                    bool skipRows) {
  ZipBuilder package;
  package.add("mimetype", "application/vnd.oasis.opendocument.spreadsheet", false)
      .add("content.xml", content);
  std::vector<std::string> outcomes;
  try {
    // Opens the sheet below AnalysisWorkbook, because the skipRows option is given here. With it
    // false the parser reads each row, which gives the outcome to compare with.
    std::unique_ptr<FormatReader> reader =
        ods::openSheet(ZipPackage::open(memoryByteSource(package.bytes(), "/data/w.ods")),
                       "analize", {.skipRows = skipRows});
    for (const int row : rows) {
      std::string outcome = std::to_string(row) + ":";
      const std::vector<int> columns = reader->holdRow(row);
      for (std::size_t i = 0; i < columns.size(); ++i) {
        // The index i counts the cells held by holdRow(), not the columns: columns[i] is the
        // column of the cell that cellValue(i) returns. The next holdRow() replaces the row, so
        // values are taken before moving on.
        const std::optional<CellValue> value = reader->cellValue(i);
        // Kind and text are joined without a separator: "6: 1=16" is row 6, column 1, kind 1, text
        // "6". The expected strings below thus depend on the numeric order of CellValue::Kind.
        outcome += " " + std::to_string(columns[i]) + "=" +
                   (value ? std::to_string(static_cast<int>(value->kind())) + value->text()
                          : std::string("none"));
      }
      outcomes.push_back(outcome);
    }
    // Lists the rows with cells, asking again from one past the last answer. The limit of 64 keeps
    // the walk short in cases with large repeat counts.
    for (int row = 1; row != 0 && row <= 64; ++row) {
      row = reader->nextRowWithCells(row);
      outcomes.push_back("next " + std::to_string(row));
      // This break is needed: at the end of the sheet row is 0, and the loop's ++row would make it
      // 1 before the condition is tested, starting the walk over without end.
      if (row == 0) break;
    }
  } catch (const Failure& failure) {
    // The failure becomes the last outcome and the ones before it are kept, so a comparison also
    // shows at which read or step it came. The walk is left out when a read has already failed.
    outcomes.push_back("failure " + std::to_string(failure.number()) + " " + failure.description());
  }
  return outcomes;
}

// The row skipper leaves out rows before the wanted one where it can vouch for them, and leaves
// everything else to the parser: either way the rows read, the walk and the failures (and where
// they are named) are the parser's alone.
TEST(OdsRowSkipper, ReadsAsTheParserAloneReads) {
  // The piece ends inside the open office:value attribute; filled() adds the number and closes the
  // quote and the tag.
  const std::string value = "<table:table-cell office:value-type=\"float\" office:value=\"";
  const auto filled = [&](int n) {
    return "<table:table-row>" + value + std::to_string(n) + "\"><text:p>" + std::to_string(n) +
           "</text:p></table:table-cell></table:table-row>";
  };
  // The line breaks between the rows are there for the skipper, which must pass over white space
  // between row elements just as the parser does.
  std::string rows;
  for (int n = 1; n <= 6; ++n) rows += filled(n) + "\n";
  // One element that stands for four rows. In the sound sheet these are rows 7 to 10, so leaving
  // it out must count as four rows, not one.
  const std::string emptyRows =
      "<table:table-row table:number-rows-repeated=\"4\"><table:table-cell "
      "table:number-columns-repeated=\"16384\"/></table:table-row>\n";
  const std::string textOnly =
      "<table:table-row><table:table-cell><text:p>only text</text:p></table:table-cell>"
      "</table:table-row>";
  // These hold 7 and 8 but are rows 12 and 13 of the sound sheet, after the empty rows and the
  // text row. Because value and row number differ, a wrong count of the repeated rows cannot go
  // unnoticed.
  const std::string lateRows = filled(7) + "\n" + filled(8);
  const auto document = [&](const std::string& root, const std::string& tables) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- written by hand -->\n" + root +
           "<office:automatic-styles/>\n<office:body>\n<office:spreadsheet>\n" + tables +
           "</office:spreadsheet></office:body></office:document-content>";
  };
  const std::string root = std::string("<office:document-content ") + testing::kOdsNamespaces + ">";
  // The name is put in as raw markup, so a case can write "&#97;nalize", which is "analize" once
  // the character reference is resolved. A plain search of the bytes for the name would miss it.
  const auto table = [&](const std::string& name, const std::string& content) {
    return "<table:table table:name=\"" + name + "\">\n<table:table-column/>" + content +
           "\n</table:table>\n";
  };
  const std::string sound = rows + emptyRows + textOnly + lateRows;
  // After the sound sheets come forms of XML that mislead a search for row tags in the bytes: rows
  // in groups, tables inside cells, other namespace prefixes, a row end inside an attribute value,
  // wrongly nested rows and bad repeat counts. No expected values are written down, since the
  // parser's own outcome is the standard.
  const struct {
    const char* name;
    std::string content;
  } kCases[] = {
      {"sound", document(root, table("analize", sound))},
      {"another table first",
       document(root, table("Opombe", sound) + table("ANALIZE", sound) + table("analize", rows))},
      {"forms and columns", document(root, table("analize",
                                                 "<office:forms form:x=\"a&gt;b\" "
                                                 "xmlns:form=\"urn:f\"/>" +
                                                     sound))},
      {"row groups",
       document(root, table("analize", "<table:table-row-group>" + rows +
                                           "</table:table-row-group>" + emptyRows + lateRows))},
      {"header rows",
       document(root, table("analize", "<table:table-header-rows>" + filled(1) +
                                           "</table:table-header-rows>" + rows + lateRows))},
      {"comment in a row",
       document(root, table("analize", filled(1) + "<table:table-row><!-- x -->" +
                                           "</table:table-row>" + sound))},
      {"table in a cell",
       document(root,
                table("analize", "<table:table-row><table:table-cell><table:table>" + filled(99) +
                                     "</table:table></table:table-cell>"
                                     "</table:table-row>" +
                                     sound))},
      {"other prefixes",
       document("<o:document-content xmlns:o=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                "xmlns:t=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
                "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\">",
                "<t:table t:name=\"analize\"><t:table-row t:number-rows-repeated=\"3\"/>"
                "<t:table-row><t:table-cell o:value-type=\"float\" o:value=\"5\"/></t:table-row>"
                "</t:table>")},
      {"a second prefix for the table namespace",
       document("<office:document-content " + std::string(testing::kOdsNamespaces) +
                    " xmlns:t=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\">",
                table("analize", "<table:table-row t:number-rows-repeated=\"3\"/>" + sound))},
      {"a namespace declared in a row",
       document(root, table("analize",
                            "<table:table-row xmlns:table=\"urn:other\">"
                            "<table:table-cell/></table:table-row>" +
                                sound))},
      {"a forged row in a value", document(root, table("analize",
                                                       "<table:table-row><table:table-cell text:x='"
                                                       "</table:table-row><table:table-row "
                                                       "table:number-rows-repeated=\"1000\">'/>"
                                                       "</table:table-row>" +
                                                           sound))},
      {"a row in a row",
       document(root, table("analize",
                            "<table:table-row><table:table-cell></table:table-row>"
                            "<table:table-row table:number-rows-repeated=\"5\">"
                            "</table:table-cell></table:table-row>" +
                                sound))},
      {"a repeat count that is none",
       document(root,
                table("analize",
                      filled(1) + "<table:table-row table:number-rows-repeated=\"x\"/>" + sound))},
      {"a repeat count past the grid",
       document(root, table("analize", rows +
                                           "<table:table-row "
                                           "table:number-rows-repeated=\"99999999999\"/>" +
                                           lateRows))},
      {"an entity in the table's name", document(root, table("&#97;nalize", sound))},
      {"broken below", document(root, table("analize", sound + "<table:table-row><x></y>"))},
      {"text between rows", document(root, table("analize", rows + "text" + lateRows))},
  };
  // Chosen for the sound sheet: filled rows 1, 5 and 6, row 9 inside the repeated empty rows, rows
  // 11 to 13 after them, then back to 3, then 14 and 1048576, which lie past the last row.
  const std::vector<int> kReads = {1, 5, 6, 9, 11, 12, 13, 3, 14, 1048576};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // The parser's outcome is taken as it is, failures included. A damaged case passes when the
    // skipper's run stops at the same point with the same number and description.
    const std::vector<std::string> alone = readInTurn(c.content, kReads, false);
    EXPECT_EQ(readInTurn(c.content, kReads, true), alone);
    // Each row also as the first read.
    for (const int row : kReads) {
      // In the run above a read may go on from where the one before ended. Here a new reader goes
      // straight to the row, so the rows before it are the skipper's to leave out from the start
      // of the table.
      EXPECT_EQ(readInTurn(c.content, {row}, true), readInTurn(c.content, {row}, false)) << row;
    }
  }
  // Rows left out are not parsed: an entity no document defines, in a row before the wanted one,
  // fails the parser alone but not the skipper.
  const std::string undefined =
      document(root, table("analize",
                           "<table:table-row><table:table-cell><text:p>&bogus;"
                           "</text:p></table:table-cell></table:table-row>" +
                               sound));
  // (The walk from row 1 then reads that row itself, and fails.)
  EXPECT_EQ(readInTurn(undefined, {3}, true).front(), "3: 1=12");
  // With the parser alone the read of row 3 fails on row 1, so the failure is the first outcome.
  // With the skipper the first outcome is "3: 1=12", kind 1 and text "2", as the added row moves
  // the values down by one.
  EXPECT_TRUE(readInTurn(undefined, {3}, false).front().starts_with("failure 14 "));

  // The sound sheet's rows as they are.
  const std::vector<std::string> read =
      readInTurn(document(root, table("analize", sound)), {6, 11, 12, 13}, true);
  // Ends the test here if a failure cut the list short; the lines below index into it and would
  // otherwise read past its end.
  ASSERT_GE(read.size(), 4u);
  // Unlike the comparisons above, these expected strings are fixed, so an error shared by both
  // ways of reading would show. Kind 1 is a number and kind 2 a text: row 12 holds 7 and row 13
  // holds 8.
  EXPECT_EQ(read[0], "6: 1=16");
  EXPECT_EQ(read[1], "11: 1=2only text");
  EXPECT_EQ(read[2], "12: 1=17");
  EXPECT_EQ(read[3], "13: 1=18");
}

}  // namespace
}  // namespace quenbrax

namespace quenbrax {
namespace {

// tests/data/workbooks/libreoffice_kinds.ods, saved by LibreOffice Calc 7.4 (see the README
// there): every value and formula result reads as the sheet shows it.
TEST(OdsWorkbook, AWorkbookSavedByLibreOfficeReadsAsItShows) {
  AnalysisWorkbook workbook = AnalysisWorkbook::open(
      std::filesystem::path(QUENBRAX_TEST_WORKBOOKS) / "libreoffice_kinds.ods");
  EXPECT_EQ(workbook.sheetName(), "Analize");
  // Columns are named because the list has gaps: 6, 11 and 13 hold errors, for which cell()
  // throws, and are checked through rawCell() further down.
  const struct {
    int column;
    CellValue value;
  } kCases[] = {
      {1, CellValue::text("V-7")},
      {2, CellValue::number(7.45)},
      {3, CellValue::number(6)},                        // =2*3
      {4, CellValue::text("text")},                     // ="text"
      {5, CellValue::boolean(true)},                    // =A1="V-7"
      {7, CellValue::number(0)},                        // the constant FALSE, stored and shown as 0
      {8, CellValue::date(45416, DateSystem::k1900)},   // 4.5.2024
      {9, CellValue::date(0.4375, DateSystem::k1900)},  // 10:30
      {10, CellValue::text("")},                        // =""
      {12, CellValue::text("Vodnjak Iška loka ")},
      {14, CellValue::number(-0.012)},
      {15, CellValue::number(1e-20)},
      {16, CellValue::boolean(true)},
      {17, CellValue::text("prva vrstica\ndruga   vrstica")},
      {18, CellValue::number(463450)},
      {19, CellValue::empty()},  // covered by the merged cell
      {20, CellValue::number(0.25)},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(workbook.cell(1, c.column), c.value) << "column " << c.column;
  }
  EXPECT_EQ(workbook.cell(1, 15).text(), "1E-20");
  // The value in the table above has a line feed between the two lines; text() shows a space there
  // and leaves the three spaces inside the second line alone.
  EXPECT_EQ(workbook.cell(1, 17).text(), "prva vrstica druga   vrstica");
  EXPECT_EQ(workbook.rawCell(1, 6), CellValue::error("#DIV/0!"));   // =1/0
  EXPECT_EQ(workbook.rawCell(1, 11), CellValue::error("#N/A"));     // =NA()
  EXPECT_EQ(workbook.rawCell(1, 13), CellValue::error("Err:502"));  // =SQRT(-1)
  // The same three cells that rawCell() has just returned as values must be refused by cell(), for
  // spreadsheet errors and LibreOffice's own Err:502 alike.
  for (const int column : {6, 11, 13}) {
    EXPECT_EQ(failureOf([&] { workbook.cell(1, column); }).code(), FailureCode::kCellHoldsError);
  }
  // Rows 2 to 999 have no cells, so the search goes from 2 straight to 1000. The formula in that
  // row refers back to row 1 (7.45 * 2 = 14.9), and its stored result is what is read.
  EXPECT_EQ(workbook.nextRowWithCells(2), 1000);
  EXPECT_EQ(workbook.cell(1000, 1), CellValue::text("V-1000"));
  EXPECT_EQ(workbook.cell(1000, 2), CellValue::number(14.9));  // =B1*2
  EXPECT_EQ(workbook.nextRowWithCells(1001), 0);
}

}  // namespace
}  // namespace quenbrax
