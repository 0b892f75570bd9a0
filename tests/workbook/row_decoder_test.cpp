// The row decoder against the XML parser. On a table of rows, some of the shapes writers produce
// and some the decoder must refuse: where it decodes a row, the cells are the ones the sheet
// reader collects from the parser, and it never decodes a row the parser or the reader fails on.
// Then whole sheets, the sample workbooks among them, read row after row with the decoder and
// without it give the same cells and the same failures, descriptions and positions included.
#include "workbook/xlsx/row_decoder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "failure.h"
#include "raw_cells_text.h"
#include "workbook/package/zip_package.h"
#include "workbook/xlsx/ooxml_text.h"
#include "workbook/xlsx/sheet_reader.h"
#include "xlsx_fixture.h"
#include "zip_builder.h"

namespace quenbrax::xlsx {
namespace {

using testing::ZipBuilder;

// Has to stand before kHead, which is built from it: variables at namespace scope in one file are
// initialised from top to bottom.
const std::string kMain = testing::kMainNamespace;
// Binds the main namespace twice, as the default and as x, so that rows written either way mean
// the same, and binds x14ac for the dyDescent attribute. The dimension stays A1:C9 whatever rows
// follow, so some cases have cells outside it, such as I3 and XFD3.
const std::string kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet xmlns=\"" + kMain +
    "\" xmlns:x=\"" + kMain +
    "\" xmlns:x14ac=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/ac\">"
    "<dimension ref=\"A1:C9\"/><sheetData>";
const std::string kTail = "</sheetData></worksheet>";
// The prefixes kHead declares, to be kept in step with it. The decoder is handed a row without the
// sheet around it, so it can learn only from this list that x:row or x14ac:dyDescent is bound; q
// is absent, which is why q:c has to be refused.
const std::vector<std::string> kBound = {"x", "x14ac"};

// The two overloads turn either outcome of a read into text, so that cells and failures can be
// compared as strings and printed when they differ.
std::string describe(const std::vector<RawCell>& cells) { return testing::rawCellsText(cells); }

// The leading word "failure" is what the row table's test looks for to tell a failed read from
// cells; change both together.
std::string describe(const Failure& failure) {
  return "failure " + std::to_string(failure.number()) + ": " + failure.description();
}

// What the sheet reader gives for `row` of the sheet around `rows`, the parser reading every
// byte.
std::string parserRow(const std::string& rows, int row) {
  ZipPackage package = ZipPackage::open(
      memoryByteSource(ZipBuilder().add("xl/sheet.xml", kHead + rows + kTail).bytes(), "w.xlsx"));
  SheetReader reader(package, "xl/sheet.xml", "analize", {.skipRows = false});
  // Only a Failure from reading the row becomes text. One thrown while the package is opened or
  // the reader is built escapes and fails the test, since it would say nothing about the row.
  try {
    return describe(reader.row(row));
  } catch (const Failure& failure) {
    return describe(failure);
  }
}

// One line of the table. The number in `row` goes both to the sheet reader, as the row to ask for,
// and to the decoder, as the row it is to expect, so it must agree with the r attribute in `xml`,
// or be 1 when the row has none, being the first in its sheet.
struct RowCase {
  const char* name;
  std::string xml;  // one row
  int row;          // its number
  bool decoded;     // whether the decoder is to take it
};

std::vector<RowCase> rowCases() {
  // One byte over the limit. The accepted case drops a byte with substr(1) and so sits exactly on
  // the limit, while the refused case uses the text whole; together they pin the boundary from
  // both sides.
  const std::string longText(kMaxRawCellTextBytes + 1, 'a');
  // The rows come in three groups: those the decoder takes, those it leaves to the parser, and
  // those that fail in the parser or reader. The last two both carry false, because a refusal
  // looks the same to the caller whatever its cause. Several cases come in pairs around a limit:
  // XFD3 is taken and XFE3 refused, and a cell without r takes the column after its neighbour,
  // which is fine after B3 but has nowhere to go after XFD3.
  return {
      // Shapes writers produce.
      {"numbers, styles, types",
       "<row r=\"3\" spans=\"1:4\" x14ac:dyDescent=\"0.25\"><c r=\"A3\">"
       "<v>1.5</v></c><c r=\"B3\" s=\"2\"><v>44191</v></c><c r=\"C3\" t=\"s\"><v>7</v></c>"
       "<c r=\"D3\" t=\"b\"><v>1</v></c><c r=\"E3\" t=\"e\"><v>#N/A</v></c><c r=\"F3\" "
       "t=\"str\"><v>x</v></c><c r=\"G3\" t=\"d\"><v>2020-01-01</v></c><c r=\"H3\" t=\"n\">"
       "<v>2</v></c><c r=\"I3\" t=\"weird\"><v>3</v></c></row>",
       3, true},
      {"formulas",
       "<row r=\"3\"><c r=\"A3\"><f>1+1</f><v>2</v></c><c r=\"B3\" t=\"str\"><f t=\""
       "shared\" ref=\"B3:B9\" si=\"0\">A3&amp;\"x\"</f><v>2x</v></c><c r=\"C3\"><f t=\"shared\" "
       "si=\"0\"/><v>3</v></c><c r=\"D3\"><f>A1</f></c></row>",
       3, true},
      {"inline strings, rich text, phonetic hints",
       "<row r=\"3\"><c r=\"A3\" t=\"inlineStr\"><is><t>Potok \xC5\xA0marna</t></is></c>"
       "<c r=\"B3\" t=\"inlineStr\"><is><r><rPr><b/><sz val=\"11\"/><color rgb=\"FF000000\"/>"
       "<rFont val=\"Calibri\"/></rPr><t xml:space=\"preserve\">a </t></r><r><t>b</t></r>"
       "<rPh sb=\"0\" eb=\"1\"><t>hint</t></rPh><phoneticPr fontId=\"1\"/></is></c>"
       "<c r=\"C3\" t=\"inlineStr\"><is><t/></is><v>ignored</v></c><c r=\"D3\" "
       "t=\"inlineStr\"/></row>",
       3, true},
      {"self-closing cells and rows", "<row r=\"3\"><c r=\"A3\" s=\"1\"/><c r=\"B3\"/></row>", 3,
       true},
      {"an empty row", "<row r=\"3\"/>", 3, true},
      {"a row with no cells", "<row r=\"3\" ht=\"20\" customHeight=\"1\"></row>", 3, true},
      {"cells without r", "<row><c><v>1</v></c><c t=\"s\"><v>0</v></c></row>", 1, true},
      {"cells with and without r", "<row r=\"3\"><c r=\"B3\"><v>1</v></c><c><v>2</v></c></row>", 3,
       true},
      {"prefixed elements", "<x:row r=\"3\"><x:c r=\"A3\"><x:v>1</x:v></x:c></x:row>", 3, true},
      {"references in texts",
       "<row r=\"3\"><c r=\"A3\" t=\"inlineStr\"><is><t>&lt;&gt;&amp;&quot;&apos;&#65;&#x42;"
       "&#x1F600;&#10;&#13;</t></is></c><c r=\"B3\" t=\"str\"><v>a&amp;b</v></c></row>",
       3, true},
      {"blanks and line feeds between tags and in texts",
       "<row r=\"3\" >\n  <c r=\"A3\"\n   t=\"inlineStr\" >\n<is>\n<t>a\nb\tc </t></is></c>\n"
       "\t<c r='B3' s = '1'><v> 2 </v></c></row >",
       3, true},
      {"the other quote in a value", "<row r=\"3\" spans='1\"2'><c r=\"A3\"><v>1</v></c></row>", 3,
       true},
      {"a <v> cleared by the next", "<row r=\"3\"><c r=\"A3\"><v>1</v><v>2</v></c></row>", 3, true},
      {"an empty <v>", "<row r=\"3\"><c r=\"A3\"><v/></c><c r=\"B3\"><v></v></c></row>", 3, true},
      {"a column at the limit", "<row r=\"3\"><c r=\"XFD3\"><v>1</v></c></row>", 3, true},
      {"a long text at the limit",
       "<row r=\"3\"><c r=\"A3\" t=\"str\"><v>" + longText.substr(1) + "</v></c></row>", 3, true},
      {"four-byte characters",
       "<row r=\"3\"><c r=\"A3\" t=\"str\"><v>\xF0\x9F\x98\x80</v></c></row>", 3, true},

      // What the parser reads and the decoder leaves to it.
      {"a comment", "<row r=\"3\"><!-- x --><c r=\"A3\"><v>1</v></c></row>", 3, false},
      {"CDATA", "<row r=\"3\"><c r=\"A3\"><v><![CDATA[1]]></v></c></row>", 3, false},
      {"a processing instruction", "<row r=\"3\"><?pi x?><c r=\"A3\"><v>1</v></c></row>", 3, false},
      {"a carriage return", "<row r=\"3\">\r\n<c r=\"A3\"><v>1</v></c></row>", 3, false},
      {"a tab in a value", "<row r=\"3\"><c r=\"A3\" t=\"s\t\"><v>1</v></c></row>", 3, false},
      {"a reference in a value", "<row r=\"3\"><c r=\"&#65;3\"><v>1</v></c></row>", 3, false},
      {"an unknown element in a cell", "<row r=\"3\"><c r=\"A3\"><x/><v>1</v></c></row>", 3, false},
      {"an element in a <v>", "<row r=\"3\"><c r=\"A3\"><v>1<b/>2</v></c></row>", 3, false},
      {"an unknown attribute", "<row r=\"3\"><c r=\"A3\" foo=\"1\"><v>1</v></c></row>", 3, false},
      {"an attribute on a <v>", "<row r=\"3\"><c r=\"A3\"><v val=\"1\">1</v></c></row>", 3, false},
      {"text between cells", "<row r=\"3\">x<c r=\"A3\"><v>1</v></c></row>", 3, false},
      {"a namespace declared in the row",
       "<row r=\"3\" xmlns:q=\"urn:q\"><c r=\"A3\" q:a=\"1\"><v>1</v></c></row>", 3, false},
      {"a default namespace declared in the row",
       "<row r=\"3\" xmlns=\"urn:q\"><c r=\"A3\"><v>1</v></c></row>", 3, false},
      {"<is> in a cell of another type", "<row r=\"3\"><c r=\"A3\"><is><t>a</t></is></c></row>", 3,
       false},
      {"an entity the sheet cannot define", "<row r=\"3\"><c r=\"A3\"><v>&nbsp;</v></c></row>", 3,
       false},

      // What the parser or the reader fails on.
      {"an unbound prefix", "<row r=\"3\"><q:c r=\"A3\"><v>1</v></q:c></row>", 3, false},
      {"an unbound attribute prefix", "<row r=\"3\" q:a=\"1\"><c r=\"A3\"><v>1</v></c></row>", 3,
       false},
      {"a repeated attribute", "<row r=\"3\"><c r=\"A3\" s=\"1\" s=\"1\"><v>1</v></c></row>", 3,
       false},
      {"an attribute after a value without a blank",
       "<row r=\"3\"><c r=\"A3\"s=\"1\"><v>1</v></c></row>", 3, false},
      {"a mismatched end tag", "<row r=\"3\"><c r=\"A3\"><v>1</t></c></row>", 3, false},
      {"a prefix that differs at the end", "<x:row r=\"3\"><c r=\"A3\"><v>1</v></c></row>", 3,
       false},
      {"a '<' in a value", "<row r=\"3\"><c r=\"A3\" t=\"a<b\"><v>1</v></c></row>", 3, false},
      {"']]>' in a text", "<row r=\"3\"><c r=\"A3\" t=\"str\"><v>a]]>b</v></c></row>", 3, false},
      {"a control character", "<row r=\"3\"><c r=\"A3\" t=\"str\"><v>a\x01</v></c></row>", 3,
       false},
      {"a reference to a character XML forbids",
       "<row r=\"3\"><c r=\"A3\" t=\"str\"><v>&#1;</v></c></row>", 3, false},
      {"a reference to a surrogate", "<row r=\"3\"><c r=\"A3\" t=\"str\"><v>&#xD800;</v></c></row>",
       3, false},
      {"a reference beyond Unicode",
       "<row r=\"3\"><c r=\"A3\" t=\"str\"><v>&#x110000;</v></c></row>", 3, false},
      {"a capital X in a reference", "<row r=\"3\"><c r=\"A3\" t=\"str\"><v>&#X41;</v></c></row>",
       3, false},
      {"a reference without digits", "<row r=\"3\"><c r=\"A3\" t=\"str\"><v>&#x;</v></c></row>", 3,
       false},
      {"an overlong UTF-8 form", "<row r=\"3\"><c r=\"A3\" t=\"str\"><v>\xC0\x80</v></c></row>", 3,
       false},
      {"a UTF-8 surrogate", "<row r=\"3\"><c r=\"A3\" t=\"str\"><v>\xED\xA0\x80</v></c></row>", 3,
       false},
      {"U+FFFE", "<row r=\"3\"><c r=\"A3\" t=\"str\"><v>\xEF\xBF\xBE</v></c></row>", 3, false},
      {"a cut UTF-8 character", "<row r=\"3\"><c r=\"A3\" t=\"str\"><v>\xC5</v></c></row>", 3,
       false},
      {"a bare '&'", "<row r=\"3\"><c r=\"A3\" t=\"str\"><v>a & b</v></c></row>", 3, false},
      {"a cell of another row", "<row r=\"3\"><c r=\"A4\"><v>1</v></c></row>", 3, false},
      {"cells out of order", "<row r=\"3\"><c r=\"B3\"><v>1</v></c><c r=\"A3\"><v>2</v></c></row>",
       3, false},
      {"a malformed cell reference", "<row r=\"3\"><c r=\"3A\"><v>1</v></c></row>", 3, false},
      {"a column beyond XFD", "<row r=\"3\"><c r=\"XFE3\"><v>1</v></c></row>", 3, false},
      {"a cell past XFD without r", "<row r=\"3\"><c r=\"XFD3\"/><c/></row>", 3, false},
      {"a style index that is none", "<row r=\"3\"><c r=\"A3\" s=\"-1\"><v>1</v></c></row>", 3,
       false},
      {"a style index with a blank", "<row r=\"3\"><c r=\"A3\" s=\" 1\"><v>1</v></c></row>", 3,
       false},
      {"a text beyond the limit",
       "<row r=\"3\"><c r=\"A3\" t=\"str\"><v>" + longText + "</v></c></row>", 3, false},
      {"a row left open", "<row r=\"3\"><c r=\"A3\"><v>1</v></c>", 3, false},
  };
}

TEST(RowDecoderTest, DecodesRowsAsTheParserCollectsThemAndRefusesTheRest) {
  for (const RowCase& c : rowCases()) {
    const std::string reference = parserRow(c.xml, c.row);
    // Two cells are there beforehand, so a decoder that appended, or that left old cells behind a
    // shorter row, would show up in the comparison. The empty row is the sharpest case: nothing
    // may remain of the two.
    std::vector<RawCell> cells(2);  // storage from an earlier row, which the decoder replaces
    cells[0].text = "stale";
    // The decoder gets the bare row, while parserRow wraps the same text in kHead and kTail. The
    // context gives the expected row number, whether the part is UTF-8, and the bound prefixes.
    const std::optional<RowExtent> extent =
        decodeRow(c.xml, RowDecodeContext{c.row, true, kBound}, cells);
    // Checked both ways: a row taken that should be refused fails, and so does a row refused that
    // should be taken, which would otherwise go unnoticed because the parser still gives the right
    // cells. For a refused row the reference serves only in the message.
    EXPECT_EQ(extent.has_value(), c.decoded) << c.name << "; the parser gives " << reference;
    if (extent) {
      EXPECT_EQ(describe(cells), reference) << c.name;
      // With position 0, rfind can match only at the very start, so the word inside a cell's text
      // does no harm. The check states the stronger rule apart from equality: a decoded row is
      // never one that the reader fails on.
      EXPECT_EQ(reference.rfind("failure", 0), std::string::npos) << c.name;
    }
  }
}

// Bytes beyond ASCII stand only in the texts of a UTF-8 part: in a Latin-1 part the parser
// recodes them.
TEST(RowDecoderTest, TakesBytesBeyondAsciiOnlyInUtf8) {
  // The bytes C5 A0 are one character in UTF-8 but two in Latin-1, so copying them unchanged is
  // right only under the first.
  const std::string row = "<row r=\"3\"><c r=\"A3\" t=\"str\"><v>\xC5\xA0</v></c></row>";
  std::vector<RawCell> cells;
  EXPECT_TRUE(decodeRow(row, RowDecodeContext{3, true, kBound}, cells));
  EXPECT_FALSE(decodeRow(row, RowDecodeContext{3, false, kBound}, cells));
  // The same attribute is taken in the row table, where x14ac is bound. Here the list of prefixes
  // is empty, so the decoder cannot tell that the parser would accept it, and must refuse.
  EXPECT_FALSE(
      decodeRow("<row r=\"3\" x14ac:dyDescent=\"1\"/>", RowDecodeContext{3, true, {}}, cells));
}

// Where the parser's count of lines and columns goes on after a row.
TEST(RowDecoderTest, MeasuresTheRowAsTheParserCountsPositions) {
  // Columns count characters, not bytes: the second row is 52 bytes long, but its two characters
  // of two and four bytes count as one each, which gives 48. In the third, the line feeds after
  // the row's tag, inside the text and after the cell make three breaks, and only the 6 characters
  // of the closing row tag follow the last one.
  const struct {
    std::string xml;
    std::size_t lineBreaks, lastLineCharacters;
  } kCases[] = {
      {"<row r=\"3\"/>", 0, 12},
      {"<row r=\"3\"><c r=\"A3\" t=\"str\"><v>\xC5\xA0\xF0\x9F\x98\x80</v></c></row>", 0, 48},
      {"<row r=\"3\">\n<c r=\"A3\" t=\"str\"><v>a\n\xC5\xA0</v></c>\n</row>", 3, 6},
  };
  for (const auto& c : kCases) {
    std::vector<RawCell> cells;
    const std::optional<RowExtent> extent = decodeRow(c.xml, RowDecodeContext{3, true, {}}, cells);
    // Has to be an ASSERT, as the lines below dereference the extent.
    ASSERT_TRUE(extent) << c.xml;
    EXPECT_EQ(extent->lineBreaks, c.lineBreaks) << c.xml;
    EXPECT_EQ(extent->lastLineCharacters, c.lastLineCharacters) << c.xml;
  }
}

// Rows 1 to `last` of the sheet part `part` read one after another, then row 2 again (which
// starts the scan afresh), up to and including the first failure, its description in full.
std::vector<std::string> readInTurn(const std::string& package, const std::string& part, int last,
                                    const SheetReaderOptions& options) {
  ZipPackage zip = ZipPackage::open(memoryByteSource(package, "w.xlsx"));
  // One reader serves all the rows, so what it keeps from one row, such as its place in the sheet,
  // carries over to the next; a position miscounted after a decoded row then shows in a later
  // failure.
  SheetReader reader(zip, part, "analize", options);
  std::vector<int> reads;
  for (int n = 1; n <= last; ++n) reads.push_back(n);
  // Asking for a row behind the current one makes the reader go back, so state left over from the
  // first pass would show here.
  reads.push_back(2);
  std::vector<std::string> outcomes;
  for (const int n : reads) {
    try {
      outcomes.push_back(std::to_string(n) + " " + describe(reader.row(n)));
    } catch (const Failure& failure) {
      // The row's number stands in front of the outcome, so two runs that fail alike but at
      // different rows still compare as different.
      outcomes.push_back(std::to_string(n) + " " + describe(failure));
      break;
    }
  }
  return outcomes;
}

// Both ends are included: numberRows(3, 3) gives the one row 3, with 3 in A3 and an inline string
// in B3. That string begins with a two-byte character, so counting bytes instead of characters
// would shift later columns. No line feeds are added, so the rows share one line and a failure's
// column depends on the length of every row before it.
std::string numberRows(int from, int to) {
  std::string text;
  for (int n = from; n <= to; ++n) {
    const std::string r = std::to_string(n);
    text += "<row r=\"" + r + "\"><c r=\"A" + r + "\"><v>" + r + "</v></c><c r=\"B" + r +
            "\" t=\"inlineStr\"><is><t>\xC5\xA0" + r + "</t></is></c></row>";
  }
  return text;
}

TEST(RowDecoderTest, SheetsReadAlikeWithAndWithoutTheDecoderFailuresIncluded) {
  // Most of the sheets put a failure after rows the decoder can take, so its reported position is
  // right only if those rows were measured correctly. The namespace cases test scope: q, declared
  // on sheetPr, ends with that element and is unbound on row 3, and in the prefixed sheet the
  // plain c of row 4 is in no namespace, as no default is declared. The Latin-1 and US-ASCII
  // sheets hold the byte E8, which on its own is not valid UTF-8.
  const struct {
    const char* name;
    std::string xml;
  } kSheets[] = {
      {"plain rows", kHead + numberRows(1, 9) + kTail},
      {"a broken row late on one line",
       kHead + numberRows(1, 5) + "<row r=\"6\"><c r=\"A6\"><v>1</v></rov></row>" + kTail},
      {"a cell out of order late on one line",
       kHead + numberRows(1, 5) + "<row r=\"6\"><c r=\"B6\"/><c r=\"A6\"/></row>" + kTail},
      {"rows on lines of their own, then a bad style",
       kHead + "\n" + numberRows(1, 2) + "\n" + numberRows(3, 4) + "\n<row r=\"5\"><c r=\"A5\"/>" +
           "<c r=\"B5\" s=\"x\"/></row>" + kTail},
      {"line feeds inside rows, then a bad reference",
       kHead +
           "<row r=\"1\">\n<c r=\"A1\"><v>1</v></c>\n</row><row r=\"2\">\n  <c r=\"A2\" "
           "t=\"inlineStr\"><is><t>a\nb</t></is></c><c r=\"B2\"/></row><row r=\"3\"><c "
           "r=\"C3\"/>\n</row><row r=\"4\"><c r=\"B4\"/><c r=\"A4\"/></row>" +
           kTail},
      {"a refused row between decoded ones, then a broken tail",
       kHead + numberRows(1, 3) + "<row r=\"4\"><!--x--><c r=\"A4\"><v>4</v></c></row>" +
           numberRows(5, 6) + "</sheetData><foo></worksheet>"},
      {"rows out of order", kHead + numberRows(1, 4) + numberRows(3, 3) + kTail},
      {"a row too many texts", kHead + numberRows(1, 3) + "<row r=\"4\"><c r=\"A4\" t=\"str\"><v>" +
                                   std::string(kMaxRawCellTextBytes + 1, 'a') + "</v></c></row>" +
                                   kTail},
      {"prefixed rows",
       "<x:worksheet xmlns:x=\"" + kMain +
           "\"><x:sheetData><x:row r=\"1\"><x:c r=\"A1\"><x:v>1"
           "</x:v></x:c></x:row><x:row r=\"2\"><x:c r=\"A2\"><x:v>2</x:v></x:c></x:row><x:row><x:c>"
           "<x:v>3</x:v></x:c></x:row><x:row r=\"4\"><c r=\"A4\"/></x:row></x:sheetData>"
           "</x:worksheet>"},
      {"a prefix declared on a sibling before sheetData",
       "<worksheet xmlns=\"" + kMain + "\"><sheetPr xmlns:q=\"urn:q\"/><sheetData>" +
           numberRows(1, 2) + "<row r=\"3\" q:a=\"1\"/>" + kTail},
      {"Latin-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><worksheet xmlns=\"" + kMain +
                      "\"><sheetData>" + numberRows(1, 2) +
                      "<row r=\"3\"><c r=\"A3\" t=\"str\"><v>\xE8</v>"
                      "</c></row>" +
                      kTail},
      {"US-ASCII with a byte beyond it",
       "<?xml version=\"1.0\" encoding=\"US-ASCII\"?><worksheet xmlns=\"" + kMain +
           "\"><sheetData><row r=\"1\"/><row r=\"2\"/><row r=\"3\"><c r=\"A3\" t=\"str\"><v>\xE8"
           "</v></c></row>" +
           kTail},
  };
  for (const auto& sheet : kSheets) {
    const std::string package = ZipBuilder().add("xl/sheet.xml", sheet.xml).bytes();
    // The reference differs from the runs below in decodeRows and the chunk size alone, with
    // skipRows on in both, so a mismatch points to the decoder or to how it meets chunk
    // boundaries. Asking for nine rows also reads past the end of the shorter sheets that have not
    // failed by then.
    const std::vector<std::string> reference =
        readInTurn(package, "xl/sheet.xml", 9, {.skipRows = true, .decodeRows = false});
    // Chunks of one byte cut inside every tag and multi-byte character, chunks of 7 cut at places
    // that shift from row to row, and 65536 takes a short sheet whole.
    for (const std::size_t chunk : {1, 7, 65536}) {
      EXPECT_EQ(readInTurn(package, "xl/sheet.xml", 9,
                           {.skipRows = true, .decodeRows = true, .chunkSize = chunk}),
                reference)
          << sheet.name << ", chunks of " << chunk;
    }
  }
}

TEST(RowDecoderTest, SampleWorkbooksReadAlikeWithAndWithoutTheDecoder) {
  const std::filesystem::path samples = testing::samplesDir();
  // Without the samples the test is reported as skipped rather than passed.
  if (samples.empty()) GTEST_SKIP() << "no sample workbooks";
  int sheets = 0;
  for (const testing::SampleSheets& entry : testing::sampleWorksheets()) {
    // The workbook is read once and its bytes serve all its sheets; each readInTurn opens a
    // package of its own over them, so no reader state passes between the two runs.
    const std::string package = testing::readFile(entry.workbook);
    for (const std::string& part : entry.parts) {
      ++sheets;
      // Options other than decodeRows keep their defaults, so this compares the reader as it is
      // set up by default. A sheet that fails within the 300 rows still counts, provided both runs
      // fail at the same row with the same description.
      EXPECT_EQ(readInTurn(package, part, 300, {.decodeRows = true}),
                readInTurn(package, part, 300, {.decodeRows = false}))
          << entry.workbook.filename() << " " << part;
    }
  }
  // Guards against passing on nothing: if the listing came back empty or nearly so, the loops
  // would compare little and still succeed. At least 21 sheets must have been read.
  EXPECT_GT(sheets, 20);
}

}  // namespace
}  // namespace quenbrax::xlsx
