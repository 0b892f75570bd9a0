// The fast row skipper in front of the sheet's XML parser. The reference is the parser reading
// every byte (skipping off): on a table of sheet texts that writers produce and that the skipper
// must see through or hand to the parser, the rows read with the skipper at every chunk size are
// the rows read without it, failures included. The skipper's own output shows that it really leaves
// rows out, and that no split of the input changes it.
#include "workbook/xlsx/row_skipper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "failure.h"
#include "workbook/package/zip_package.h"
#include "workbook/xlsx/sheet_reader.h"
#include "xlsx_fixture.h"
#include "zip_builder.h"

namespace quenbrax::xlsx {
namespace {

using testing::ZipBuilder;

const std::string kMain = testing::kMainNamespace;
const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

// A sheet part around `rows`, the content of sheetData.
std::string sheet(const std::string& rows) {
  // The dimension is fixed and says nothing about the rows given: the same text stands over a
  // sheet whose last row is 1048576.
  return kDeclaration + "<worksheet xmlns=\"" + kMain + "\"><dimension ref=\"A1:C9\"/><sheetData>" +
         rows + "</sheetData></worksheet>";
}

// The same with every element under the prefix x:.
std::string prefixedSheet(const std::string& rows) {
  // Only x: is bound to the main namespace. An element without a prefix in `rows` therefore
  // belongs to no namespace unless it declares xmlns itself, as the rows of one case do.
  return kDeclaration + "<x:worksheet xmlns:x=\"" + kMain +
         "\"><x:dimension ref=\"A1:C9\"/><x:sheetData>" + rows + "</x:sheetData></x:worksheet>";
}

// A row of two number cells, A and C, holding n and 10 * n.
std::string row(int n, const std::string& attributes = "") {
  const std::string r = std::to_string(n);
  // For n = 2, A2 holds the number 2 and C2 the inline string t20. Column B is left out, so the
  // cells come back as columns 1 and 3. `attributes` is pasted straight after r and must bring its
  // own leading blank.
  return "<row r=\"" + r + "\"" + attributes + "><c r=\"A" + r + "\"><v>" + r + "</v></c><c r=\"C" +
         r + "\" t=\"inlineStr\"><is><t>t" + r + "0</t></is></c></row>";
}

// Both ends are included; a `from` beyond `to` gives an empty text.
std::string rows(int from, int to) {
  std::string text;
  for (int n = from; n <= to; ++n) text += row(n);
  return text;
}

// One read's outcome as text: the cells, or the failure's number.
std::string describe(const std::vector<RawCell>& cells) {
  std::string text;
  for (const RawCell& cell : cells) {
    // The fields are column, type, type name, style, v or - for a value, and text. Cell A2 of
    // row(2) reads 1:0::-1:v:2; with an empty type name and style -1. The type is written as the
    // enum's number, so reordering that enum changes the expected texts. A row without cells gives
    // an empty string.
    text += std::to_string(cell.column) + ":" + std::to_string(static_cast<int>(cell.type)) + ":" +
            cell.typeName + ":" + std::to_string(cell.style) + ":" + (cell.hasValue ? "v" : "-") +
            ":" + cell.text + ";";
  }
  return text;
}

// The order goes forwards, back to rows already passed (1, 4, 8 and the final 3) and far ahead to
// 1048576, the last row a sheet can have. One reader serves the whole list, so what it keeps from
// one read is put to the test by the next.
const int kReads[] = {2, 3, 1, 5, 4, 6, 9, 12, 8, 1048576, 3};

// The outcomes of kReads on the sheet part of the package `bytes`, up to and including the first
// failure (after which a run stops).
std::vector<std::string> readAll(
    const std::string& bytes, const SheetReaderOptions& options,
    const std::string& part = "xl/sheet.xml",
    const std::vector<int>& reads = std::vector<int>(std::begin(kReads), std::end(kReads))) {
  std::vector<std::string> outcomes;
  ZipPackage package = ZipPackage::open(memoryByteSource(bytes, "w.xlsx"));
  // Package and reader are new for each call, so two calls with different options share no state
  // and their outcomes can be compared.
  SheetReader reader(package, part, "analize", options);
  for (const int n : reads) {
    try {
      // A row that is absent or has no cells leaves just the number and a blank, such as "12 ".
      outcomes.push_back(std::to_string(n) + " " + describe(reader.row(n)));
    } catch (const Failure& failure) {
      // A failure that does not name the part gets a suffix, so it no longer equals a pinned
      // outcome such as "5 failure 14".
      const bool namesPart = failure.description().find(part) != std::string::npos;
      outcomes.push_back(std::to_string(n) + " failure " + std::to_string(failure.number()) +
                         (namesPart ? "" : " (part not named)"));
      // Reads after a failure leave no outcome. For a sheet broken at row 4, the reads of 2, 3 and
      // 1 succeed, 5 fails, and the list ends with four entries.
      break;
    }
  }
  return outcomes;
}

struct SheetCase {
  const char* name;
  std::string xml;
  // Outcomes as readAll writes them that the parser alone must give, so that the reference itself
  // is pinned.
  std::vector<std::string> expected;
};

// The outcome of reading a row written by row(n).
std::string cells(int n) {
  const std::string r = std::to_string(n);
  // Must stay in step with row() and describe(): cells(2) is "2 1:0::-1:v:2;3:2::-1:v:t20;".
  return r + " 1:0::-1:v:" + r + ";3:2::-1:v:t" + r + "0;";
}

std::vector<SheetCase> sheetCases() {
  std::string utf16 = "\xFF\xFE";
  // The UTF-8 declaration is cut off by its length and replaced by one naming UTF-16, so that
  // declaration, byte order mark and bytes agree. Adding a zero byte per character is enough
  // because the text is pure ASCII.
  for (const char c : "<?xml version=\"1.0\" encoding=\"UTF-16\"?>" +
                          sheet(rows(1, 9)).substr(kDeclaration.size())) {
    utf16 += c;
    utf16 += '\0';
  }
  // Ends right after the opening worksheet tag, so a case can put its own elements before
  // sheetData or write the sheetData tag differently.
  const std::string head = kDeclaration + "<worksheet xmlns=\"" + kMain + "\">";
  // An expected outcome can only be for a row in kReads, at or before the first failing read.
  // Where a fault lies decides which read fails: with rows 1 to 3 sound and a bad row 4, reads 2,
  // 3 and 1 pass and 5 fails, while a bad row straight after row 1 already fails the first read,
  // of row 2. In the case of rows without r, the empty <row/> still counts as row 4, so the cell
  // after it is in row 5.
  return {
      {"plain rows", sheet(rows(1, 9)), {cells(2), cells(5), cells(9), "12 ", "1048576 "}},
      {"rows without r",
       sheet("<row><c><v>1</v></c></row><row><c><v>2</v></c></row><row><c><v>3</v></c></row>"
             "<row/><row><c><v>5</v></c></row>"),
       {"5 1:0::-1:v:5;", "4 ", "6 "}},
      {"rows without r after numbered ones",
       sheet(row(2) + "<row><c><v>3</v></c></row>" + row(5) + "<row><c><v>6</v></c></row>"),
       {"3 1:0::-1:v:3;", "4 ", "6 1:0::-1:v:6;"}},
      {"prefixed elements",
       prefixedSheet("<x:row r=\"2\"><x:c r=\"A2\"><x:v>2</x:v></x:c></x:row>"
                     "<x:row r=\"5\"><x:c r=\"A5\"><x:v>5</x:v></x:c></x:row>"
                     "<x:row><x:c><x:v>6</x:v></x:c></x:row>"),
       {"2 1:0::-1:v:2;", "6 1:0::-1:v:6;"}},
      {"rows under another prefix than sheetData",
       prefixedSheet("<row xmlns=\"" + kMain + "\" r=\"2\"><c><v>2</v></c></row><row xmlns=\"" +
                     kMain + "\" r=\"5\"><c><v>5</v></c></row>"),
       {"5 1:0::-1:v:5;"}},
      {"a prefixed r is no r",
       prefixedSheet("<x:row x:r=\"7\"><x:c><x:v>1</x:v></x:c></x:row>"),
       {"1 1:0::-1:v:1;"}},
      {"comments between and inside rows, hiding rows",
       sheet(row(1) + "<!-- <row r=\"2\"><c><v>99</v></c></row> -->" + row(2) +
             "<row r=\"3\"><!-- </row><row r=\"4\"> --><c r=\"A3\"><v>3</v><!--x--></c></row>" +
             "<!---->" + row(5)),
       {cells(2), "3 1:0::-1:v:3;", "4 ", cells(5)}},
      {"CDATA in a value and between rows",
       sheet(row(1) +
             "<row r=\"2\"><c r=\"A2\"><v><![CDATA[2]]></v></c><c r=\"B2\" t=\"str\">"
             "<v><![CDATA[</row></sheetData>]]></v></c></row><![CDATA[ <row r=\"3\"> ]]>" +
             row(4)),
       {"2 1:0::-1:v:2;2:3::-1:v:</row></sheetData>;", "3 ", cells(4)}},
      {"row ends hidden in the row read after the parser's, which the decoder would take",
       sheet(row(1) + row(2) +
             "<row r=\"3\"><c r=\"A3\" t=\"str\"><v><![CDATA[</row><row r=\"4\"><c r=\"A4\">"
             "<v>44</v></c></row >]]></v></c></row>" +
             row(5) + "<row r=\"6\"><?pi </rows></row\t>?><c r=\"A6\"><v>6</v></c></row\n>" +
             "<row r=\"8\"><!-- </row --><c r=\"A8\"><v>8</v></c></row>" + row(9)),
       {"3 1:3::-1:v:</row><row r=\"4\"><c r=\"A4\"><v>44</v></c></row >;", "4 ", "6 1:0::-1:v:6;",
        "8 1:0::-1:v:8;", cells(9)}},
      {"processing instructions between and inside rows",
       sheet("<?pi <row r=\"1\">?>" + row(2) +
             "<row r=\"3\"><?pi </row>?><c r=\"A3\"><v>3</v></c></row><?x?>" + row(4)),
       {"1 ", cells(2), "3 1:0::-1:v:3;", cells(4)}},
      {"attributes in any order, either quote, blanks around =",
       sheet("<row spans='1:3' r='2' ht=\"15\"><c r=\"A2\"><v>2</v></c></row>"
             "<row r = \"3\" ><c r=\"A3\"><v>3</v></c></row>"
             "<row\r\n  customHeight=\"1\"\n\tr=\"4\"\n><c r=\"A4\"><v>4</v></c></row>"
             "<row x14ac:dyDescent=\"0.25\" r=\"6\" xmlns:x14ac=\"urn:x\"><c r=\"A6\"><v>6</v></c>"
             "</row>"),
       {"2 1:0::-1:v:2;", "3 1:0::-1:v:3;", "4 1:0::-1:v:4;", "5 ", "6 1:0::-1:v:6;"}},
      {"'>' in attribute values of the prologue and of rows",
       head + "<sheetPr codeName=\"a>sheetData>b\"/><sheetData>" +
           "<row r=\"2\" x=\"a>b\"><c r=\"A2\"><v>2</v></c></row>" + row(3, " y='w>/row>'") +
           row(5) + "</sheetData></worksheet>",
       {"2 1:0::-1:v:2;", cells(3), cells(5)}},
      {"rows with no cells, self-closing rows",
       sheet("<row r=\"1\"></row><row r=\"2\"/>" + row(3) + "<row r=\"4\" />" + row(5) +
             "<row r=\"6\"></row>"),
       {"1 ", "2 ", cells(3), "4 ", cells(5), "6 "}},
      {"row and sheetData in texts and attribute values",
       sheet("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>arrow row w sheetData D "
             "&lt;/row&gt;</t></is></c></row><row r=\"2\" spans=\"row\"><c r=\"A2\" "
             "xmlns:q=\"urn:q\" q:row=\"sheetData\" q:sheetData=\"row\"><v>2</v></c></row>" +
             row(3)),
       {"1 1:2::-1:v:arrow row w sheetData D </row>;", "2 1:0::-1:v:2;", cells(3)}},
      {"line breaks between rows and cells",
       sheet("\r\n  " + row(1) +
             "\r\n  <row r=\"2\">\r\n    <c r=\"A2\"><v>2</v></c>\r\n  </row >\n" + row(3) + "\n"),
       {"2 1:0::-1:v:2;", cells(3)}},
      {"an element between rows",
       sheet(row(1) + "<foo/>" + row(2) + "<extLst/>" + row(3)),
       {cells(2), cells(3)}},
      {"text between rows", sheet(row(1) + "junk&amp;" + row(2) + row(3)), {cells(2), cells(3)}},
      {"a row nested in a row",
       sheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c><row r=\"2\"/></row>" + row(3)),
       {"2 ", cells(3), "1 1:0::-1:v:1;"}},
      {"another prefix's row nested in a row",
       sheet("<row r=\"1\" xmlns:q=\"urn:q\"><c r=\"A1\"><v>1</v><q:row r=\"2\"/></c></row>" +
             row(3) + row(4)),
       {"2 ", cells(3), "1 1:0::-1:v:1;"}},
      {"sheetData nested in a row",
       sheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c><sheetData/></row>" + row(3) + row(4)),
       {"2 ", "1 1:0::-1:v:1;"}},
      {"rows out of order",
       sheet(rows(1, 3) + row(2) + rows(4, 9)),
       {cells(2), cells(3), "5 failure 14"}},
      {"an r that is no row number",
       sheet(rows(1, 3) + "<row r=\"A4\"/>" + rows(5, 9)),
       {cells(3), "5 failure 14"}},
      {"row 0", sheet(rows(1, 3) + "<row r=\"0\"/>" + rows(5, 9)), {cells(3), "5 failure 14"}},
      {"an r written with a character reference",
       sheet(row(1) + "<row r=\"&#51;\"><c r=\"A3\"><v>3</v></c></row>" + row(5)),
       {"2 ", "3 1:0::-1:v:3;", cells(5)}},
      {"an r with blanks", sheet(row(1) + "<row r=\" 3\"/>" + row(5)), {"2 failure 14"}},
      {"a slash inside a row tag", sheet(row(1) + "<row r=\"2\"/ >" + row(3)), {"2 failure 14"}},
      {"a repeated r", sheet(row(1) + "<row r=\"3\" r=\"4\"/>" + row(5)), {"2 failure 14"}},
      {"the last row, then one without r",
       sheet(row(1) + "<row r=\"1048576\"><c r=\"A1048576\"><v>7</v></c></row><row/>"),
       {"2 ", "1048576 1:0::-1:v:7;"}},
      {"no rows", head + "<sheetData/></worksheet>", {"2 ", "1048576 "}},
      {"sheetData with blanks in its tag",
       head + "<sheetData\n>" + rows(1, 5) + "</sheetData ></worksheet>",
       {cells(4), "6 "}},
      {"a tail after sheetData",
       head + "<sheetData>" + rows(1, 4) +
           "</sheetData><mergeCells count=\"0\"/><extLst/></worksheet>",
       {cells(4), "5 "}},
      {"a comment and a processing instruction before sheetData",
       kDeclaration + "<!-- <sheetData> --><?pi <sheetData>?><worksheet xmlns=\"" + kMain +
           "\"><!--<sheetData>--><sheetData>" + rows(1, 5) + "</sheetData></worksheet>",
       {cells(4)}},
      {"a byte order mark", "\xEF\xBB\xBF" + sheet(rows(1, 5)), {cells(4)}},
      {"Latin-1",
       "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><worksheet xmlns=\"" + kMain +
           "\"><sheetData>" + row(1) +
           "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>\xE8</t></is></c></row>" + row(3) +
           "</sheetData></worksheet>",
       {"2 1:2::-1:v:\xC3\xA8;", cells(3)}},
      {"UTF-16", utf16, {cells(5), cells(9)}},
      {"a broken row after the read ones",
       sheet(rows(1, 3) + "<row r=\"4\"><c r=\"A4\"><v>4</v></c></rov>" + rows(5, 9)),
       {cells(3), "5 failure 14"}},
      {"a broken row end",
       sheet(rows(1, 3) + "<row r=\"4\"><c r=\"A4\"><v>4</v></c></row" + row(5)),
       {cells(3), "5 failure 14"}},
      {"a part that ends inside a row",
       head + "<sheetData>" + rows(1, 3) + "<row r=\"4\"><c r=\"A4\"><v>4",
       {cells(3), "5 failure 14"}},
      {"a declaration in a row",
       sheet(row(1) + "<row r=\"2\"><!DOCTYPE x></row>" + row(3)),
       {"2 failure 14"}},
      {"a long comment between rows",
       sheet(row(1) + "<!--" + std::string(kMaxSkippedTokenBytes + 10, 'c') + "-->" + rows(2, 9)),
       {cells(2), cells(9)}},
  };
}

// Every read, with the skipper at every chunk size and either zip method, gives what the parser
// alone gives.
TEST(RowSkipperTest, ReadsEverySheetAsTheParserAloneDoes) {
  for (const SheetCase& c : sheetCases()) {
    for (const bool deflate : {true, false}) {
      // The package holds nothing but the sheet part, under the name that readAll takes by
      // default.
      const std::string package = ZipBuilder().add("xl/sheet.xml", c.xml, deflate).bytes();
      // With skipping and reading ahead both off, the parser sees each byte in order; the other
      // runs are measured against this one.
      const std::vector<std::string> reference =
          readAll(package, {.skipRows = false, .readAhead = false});
      for (const std::string& expected : c.expected) {
        // Expected outcomes are looked up anywhere in the reference, so they need be neither
        // complete nor in order. Without them, a fault shared by both ways of reading would go
        // unnoticed.
        EXPECT_NE(std::find(reference.begin(), reference.end(), expected), reference.end())
            << c.name << ": the parser alone does not give \"" << expected << "\"";
      }
      // The small chunks split tags, quotes and end marks at many places, while 65536 takes most
      // of these sheets in one piece.
      for (const std::size_t chunk : {1, 2, 3, 7, 64, 65536}) {
        // Whole lists are compared, so a failure must come at the same read with the same number,
        // not merely come at all.
        EXPECT_EQ(readAll(package, {.skipRows = true, .chunkSize = chunk}), reference)
            << c.name << ", chunks of " << chunk << (deflate ? ", deflated" : ", stored");
      }
      // Read ahead from the first byte in chunks of 61 bytes, failures included.
      for (const bool skipRows : {true, false}) {
        // The read-ahead chunks of 61 and the skipper's chunks of 64 do not line up: their
        // multiples first meet at 3904, so the boundaries fall differently along the part.
        EXPECT_EQ(readAll(package, {.skipRows = skipRows,
                                    .chunkSize = 64,
                                    .readAhead = true,
                                    .readAheadOptions = {0, 61, 2}}),
                  reference)
            << c.name << (skipRows ? ", skipping" : "") << ", read ahead"
            << (deflate ? ", deflated" : ", stored");
      }
    }
  }
}

// The worksheets of the real workbooks saved by other programs read alike with and without the
// skipper, row by row and out of order.
TEST(RowSkipperTest, ReadsTheSampleWorkbooksAsTheParserAloneDoes) {
  const std::filesystem::path samples = testing::samplesDir();
  // An empty path means the samples are not there; the test is then reported as skipped rather
  // than passed.
  if (samples.empty()) GTEST_SKIP() << "no sample workbooks";
  std::vector<int> reads;
  for (int n = 1; n <= 40; ++n) reads.push_back(n);
  // After the run from 1 to 40, these reads go back to 3 and 1, ahead to 300, back to 7, to the
  // last possible row and back to 2.
  for (const int n : {3, 1, 300, 7, 1048576, 2}) reads.push_back(n);
  int sheets = 0;
  for (const testing::SampleSheets& entry : testing::sampleWorksheets()) {
    for (const std::string& part : entry.parts) {
      ++sheets;
      const std::string package = testing::readFile(entry.workbook);
      // No outcomes are pinned for these workbooks; the parser's own reading is the only measure.
      const auto reference = readAll(package, {.skipRows = false, .readAhead = false}, part, reads);
      for (const std::size_t chunk : {7, 65536}) {
        EXPECT_EQ(readAll(package, {.skipRows = true, .chunkSize = chunk}, part, reads), reference)
            << entry.workbook.filename() << " " << part << ", chunks of " << chunk;
      }
      // Only the read-ahead options are set here, so skipping and the chunk size run at their
      // defaults.
      EXPECT_EQ(readAll(package, {.readAheadOptions = {0, 4096, 3}}, part, reads), reference)
          << entry.workbook.filename() << " " << part << ", read ahead";
    }
  }
  // Keeps the test from passing when the sample list comes back empty or nearly so: at least 21
  // sheets must have been compared.
  EXPECT_GT(sheets, 20);
}

// Part bytes served from memory, the first read cut short at `firstPiece` bytes.
class ScriptedPart final : public PartSource {
 public:
  ScriptedPart(std::string bytes, std::size_t firstPiece)
      : bytes_(std::move(bytes)), firstPiece_(firstPiece) {}
  std::size_t read(char* buffer, std::size_t size) override {
    // Once everything is served this gives 0, which readers take as the end of the part.
    std::size_t n = std::min(size, bytes_.size() - served_);
    // The cut applies only while nothing has been served, and a first piece of 0 means no cut.
    // With a first piece of 3 and requests of 7, the reads give 3, 7, 7 and so on. A request
    // smaller than the first piece is not affected.
    if (served_ == 0 && firstPiece_ > 0) n = std::min(n, firstPiece_);
    bytes_.copy(buffer, n, served_);
    served_ += n;
    return n;
  }

 private:
  std::string bytes_;
  std::size_t firstPiece_;
  std::size_t served_ = 0;
};

// What the skipper gives on for target `row` until `wanted` bytes have come (or the end).
std::string skipperOutput(RowSkipper& skipper, int row, std::size_t wanted) {
  // The target must be set before the first read, as it decides which rows are left out. The
  // skipper keeps its place between calls, so a later call goes on from where the last one
  // stopped.
  skipper.setTargetRow(row);
  std::string out;
  // Five bytes are fewer than any row has, so the skipper must hand a row out over several reads.
  char buffer[5];
  // The last read may ask for more than is still wanted. Of the 12 bytes of <row r="3"/>, two are
  // left after two full reads; if the third also brought bytes of a later row, the caller's exact
  // comparison would fail.
  while (out.size() < wanted) {
    const std::size_t got = skipper.read(buffer, sizeof buffer);
    if (got == 0) break;
    out.append(buffer, got);
  }
  return out;
}

std::unique_ptr<RowSkipper> skipperOn(const std::string& xml, std::size_t firstPiece,
                                      std::size_t chunk) {
  // The skipper takes over the reader, which owns the scripted source, so the caller has only the
  // skipper to keep alive.
  return std::make_unique<RowSkipper>(
      PartReader(std::make_unique<ScriptedPart>(xml, firstPiece), "xl/sheet.xml", "w.xlsx"), chunk);
}

TEST(RowSkipperTest, HandsOnlyTheWantedRowsToTheParserWhereverTheInputIsSplit) {
  const std::string head = kDeclaration + "<worksheet xmlns=\"" + kMain + "\"><sheetData>";
  // Rows 1 and 4 are passed over, with what they hold and what stands around them.
  const std::string row1 =
      "<row\n r='1' x=\"a>b\"><c r=\"A1\" t=\"str\"><v><![CDATA[</row><row r=\"2\">]]></v>"
      "</c><?pi </row>?><!-- <row r=\"2\"> --></row>";
  // The comment and the instruction between rows 1 and 2 are cut out along with row 1. The <foo/>
  // after row 6 is what the scan cannot vouch for.
  const std::string xml = head + row1 + "\r\n<!-- <row r=\"3\"> --><?pi?>" + row(2) +
                          "<row r=\"3\"/>" + row(4, " spans='1:3'") + row(6) + "<foo/>" + row(7) +
                          "</sheetData></worksheet>";
  // Target 2 cuts row 1. Target 3 is the very next row, so nothing more is cut and lastSkipped
  // stays 1. Target 5 is missing: row 4 is cut and row 6 comes instead. For target 7 the scan
  // stops at <foo/>, which goes out with everything after it, and lastSkipped stays 4.
  const struct {
    int row;
    std::string output;  // the bytes given on since the previous read
    int lastSkipped;
    bool passingThrough;
  } kSteps[] = {
      {2, head + row(2), 1, false},
      {3, "<row r=\"3\"/>", 1, false},
      {5, row(6), 4, false},
      {7, "<foo/>" + row(7) + "</sheetData></worksheet>", 4, true},
  };
  // The first read ends at each position of the text in turn. A split of 0 makes no cut, and one
  // at xml.size() leaves the text whole. Splits longer than the chunk have no effect, so the chunk
  // of 65536 is the one that tries each of them.
  for (std::size_t split = 0; split <= xml.size(); ++split) {
    for (const std::size_t chunk : {1, 7, 65536}) {
      // One skipper runs through the four steps, so the place and the last skipped row carry over
      // from target to target.
      std::unique_ptr<RowSkipper> skipper = skipperOn(xml, split, chunk);
      for (const auto& step : kSteps) {
        const std::string trace = "split at " + std::to_string(split) + ", chunks of " +
                                  std::to_string(chunk) + ", row " + std::to_string(step.row);
        // Each step starts where the previous one stopped, so a wrong output ends the test here
        // instead of causing further failures.
        ASSERT_EQ(skipperOutput(*skipper, step.row, step.output.size()), step.output) << trace;
        EXPECT_EQ(skipper->lastSkippedRow(), step.lastSkipped) << trace;
        EXPECT_EQ(skipper->passingThrough(), step.passingThrough) << trace;
      }
    }
  }
}

TEST(RowSkipperTest, AHandedRowTheReaderLeavesGoesToTheParserAsTheTagWalkFindsIt) {
  // nextRow() may find a row by its end tag alone, here the one in a comment. Left to the
  // parser, the row is found again tag by tag: whole, so that no later target lets the scan
  // pass over its real end as part of rows it holds in the comment.
  const std::string head = kDeclaration + "<worksheet xmlns=\"" + kMain + "\"><sheetData>";
  const std::string tail = "</sheetData></worksheet>";
  const std::string row2 =
      "<row r=\"2\"><!-- </row><row r=\"3\"> --><c r=\"A2\"><v>2</v></c></row>";
  const std::string xml = head + row(1) + row2 + row(3) + row(4) + row(9) + tail;
  for (const std::size_t chunk : {1, 7, 65536}) {
    std::unique_ptr<RowSkipper> skipper = skipperOn(xml, 0, chunk);
    // Reading exactly the head and row 1 leaves the skipper between rows, with row 2 next.
    ASSERT_EQ(skipperOutput(*skipper, 1, (head + row(1)).size()), head + row(1)) << chunk;
    skipper->setTargetRow(2);
    // Only the row's number is checked, as the handed text may end at the </row> in the comment.
    const std::optional<RowSkipper::HandedRow> handed = skipper->nextRow();
    ASSERT_TRUE(handed) << chunk;
    EXPECT_EQ(handed->row, 2) << chunk;
    // Nothing has been done with the handed row, so row 2 comes first although it lies before
    // target 9. It must come up to its real end; rows 3 and 4 are then cut out. Asking for
    // xml.size() bytes, more than can come, reads on to the end.
    EXPECT_EQ(skipperOutput(*skipper, 9, xml.size()), row2 + row(9) + tail) << chunk;
    // Row 2 went to the parser and does not count; the last row cut out is 4.
    EXPECT_EQ(skipper->lastSkippedRow(), 4) << chunk;
  }
}

TEST(RowSkipperTest, GivesTheEndOfSheetDataOnWhenTheRowIsNotThere) {
  const std::string head = kDeclaration + "<worksheet xmlns=\"" + kMain + "\"><sheetData>";
  const std::string tail = "</sheetData><extLst/></worksheet>";
  std::unique_ptr<RowSkipper> skipper = skipperOn(head + rows(1, 40) + tail, 0, 64);
  // The limit of 1 << 20 is far more than the sheet holds, so this reads to the end. With the 40
  // rows gone, the parser still gets a well-formed sheet with an empty sheetData.
  EXPECT_EQ(skipperOutput(*skipper, 41, 1 << 20), head + tail);
  EXPECT_EQ(skipper->lastSkippedRow(), 40);
}

TEST(RowSkipperTest, LeavesARowTooLongToKeepToTheParser) {
  const std::string head = kDeclaration + "<worksheet xmlns=\"" + kMain + "\"><sheetData>";
  std::string wide = "<row r=\"1\">";
  while (wide.size() <= kMaxRowTextBytes + 200 * 1024) wide += "<c><v>1.5</v></c>";
  // The row runs more than 200 * 1024 bytes past the limit, about three chunks of 65536, so the
  // limit is reached before the row's end has been read.
  wide += "</row>";
  const std::string rest = row(2) + "</sheetData></worksheet>";
  std::unique_ptr<RowSkipper> skipper = skipperOn(head + wide + rest, 0, 65536);
  const std::string output = skipperOutput(*skipper, 2, 1 << 30);
  // The sizes are compared first, so a failure shows two numbers; the contents are then compared
  // without printing them.
  EXPECT_EQ(output.size(), head.size() + wide.size() + rest.size());
  EXPECT_TRUE(output == head + wide + rest);
  // Once a row is too long to keep, the skipper stops looking for rows for good. Row 1 goes to the
  // parser although target 2 lies behind it, so lastSkippedRow() stays 0.
  EXPECT_TRUE(skipper->passingThrough());
  EXPECT_EQ(skipper->lastSkippedRow(), 0);
}

}  // namespace
}  // namespace quenbrax::xlsx
