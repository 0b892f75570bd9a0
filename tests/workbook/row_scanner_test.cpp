// The row scan on its own, over byte strings: for each sheet text and wanted row, the bytes the
// parser gets are the text with exactly the rows before the wanted one cut out, or, from the
// first thing the scan cannot vouch for, everything as it stands. However the bytes are shown
// to it (all at once, or a few at a time with what it lets go dropped), the outcome is the same.
#include "workbook/xlsx/row_scanner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace quenbrax::xlsx {
namespace {

// The scan has to find the start of sheetData behind a declaration, a line break and another
// element. Expected outputs built on this head start with it unchanged, because nothing before the
// first row is ever cut out.
const std::string kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<worksheet xmlns=\"urn:main\"><dimension ref=\"A1:A9\"/><sheetData>";
const std::string kTail = "</sheetData></worksheet>";

// row(2) gives <row r="2"><c r="A2"><v>2</v></c></row>. The number stands in the row, the cell
// reference and the value, so a row that is wrongly cut or kept shows up in the compared bytes.
std::string row(int n) {
  const std::string r = std::to_string(n);
  return "<row r=\"" + r + "\"><c r=\"A" + r + "\"><v>" + r + "</v></c></row>";
}

struct Scanned {
  std::string parserBytes;  // everything the parser gets, to the end of the part
  // Row numbers start at 1, so 0 means that no row has been cut out.
  int lastSkipped = 0;
};

// Shows the scan `bytes` `piece` bytes at a time (all at once for 0), dropping what it no longer
// needs before each new piece, and gathers what it lets through for `target`.
Scanned scanAll(const std::string& bytes, int target, std::size_t piece) {
  RowScanner scanner;
  scanner.setTargetRow(target);
  // The window of bytes the scanner sees. Step offsets, keepFrom() and drop() count from its
  // start, while `shown` counts from the start of `bytes`. The two differ as soon as something has
  // been dropped.
  std::string held;
  std::size_t shown = 0;
  const auto showMore = [&] {
    // The last piece is whatever is left: 10 bytes in pieces of 7 are shown as 7 and then 3.
    const std::size_t n = piece == 0 ? bytes.size() - shown : std::min(piece, bytes.size() - shown);
    held.append(bytes, shown, n);
    shown += n;
  };
  showMore();
  Scanned scanned;
  // The bound turns a scan that makes no progress into a test failure instead of a hang.
  for (int steps = 0; steps < 1000000; ++steps) {
    // The second argument tells the scan that nothing follows the held bytes, so a token or row
    // still open then can no longer be completed by asking for more.
    const RowScanner::Step step = scanner.scan(held, shown == bytes.size());
    switch (step.kind) {
      case RowScanner::Step::Kind::kEmit:
        EXPECT_LT(step.begin, step.end);
        // Emitted bytes stay in `held`; the scanner keeps its own position past them. The window
        // is shortened only when more bytes are asked for.
        scanned.parserBytes += held.substr(step.begin, step.end - step.begin);
        break;
      case RowScanner::Step::Kind::kPassThrough:
        EXPECT_TRUE(scanner.passingThrough());
        // Passing through is final: what is held from step.begin on and the bytes not yet shown go
        // out together. This is also how a normal scan ends, at the end of sheetData, so
        // lastSkipped is filled in only here.
        scanned.parserBytes += held.substr(step.begin) + bytes.substr(shown);
        scanned.lastSkipped = scanner.lastSkippedRow();
        return scanned;
      case RowScanner::Step::Kind::kMore: {
        EXPECT_LT(shown, bytes.size()) << "more asked for at the end";
        if (shown == bytes.size()) return scanned;
        // The erase and the drop must use the same count, as drop() moves the scanner's offsets
        // along with the window. With keep at 5, the byte that was at offset 8 is at offset 3
        // afterwards.
        const std::size_t keep = scanner.keepFrom();
        held.erase(0, keep);
        scanner.drop(keep);
        showMore();
        break;
      }
    }
  }
  // Reached only when the step limit runs out, since the other ways out of the loop return.
  ADD_FAILURE() << "the scan does not end";
  return scanned;
}

TEST(RowScannerTest, CutsOutTheRowsBeforeTheWantedOneAndHandsOnWhatItCannotVouchFor) {
  const std::string prefixedHead = "<x:worksheet xmlns:x=\"urn:main\"><x:sheetData>";
  const std::string prefixedTail = "</x:sheetData></x:worksheet>";
  std::string utf16 = "\xFF\xFE";
  // Each ASCII character is followed by a zero byte, which is UTF-16 with the low byte first, as
  // the mark FF FE says. The declaration taken over from kHead still names UTF-8, so the encoding
  // shows only in the bytes themselves.
  for (const char c : kHead + row(1) + row(2) + kTail) {
    utf16 += c;
    utf16 += '\0';
  }
  // A search for the next </row> would end row 1 inside the comment and then take the commented
  // text for row 2. Row 1 has to be cut out up to its real end.
  const std::string commentedRow = "<row r=\"1\"><!-- </row><row r=\"2\"> --><c><v>1</v></c></row>";
  // Row 5 forges row 12 inside an attribute value (a '<' there is not well-formed).
  const std::string forged = "</row><row r=\"12\"><c r=\"A12\"><v>666</v></c></row>";
  // The forged text holds double quotes, so the value around it is in single quotes. A scan that
  // took the forged row for row 12 would hand on the value 666.
  const std::string forgingCell = "<row r=\"5\"><c r=\"A5\" x='" + forged + "'><v>5</v></c></row>";
  const std::string forgingRow = "<row r=\"5\" x='" + forged + "'><c r=\"A5\"><v>5</v></c></row>";
  // The cell's tag has no '>' of its own: the forged </row> follows straight after the attribute
  // r.
  const std::string unclosedTag = "<row r=\"5\"><c r=\"A5\"" + forged + "</row>";
  // Quotes in texts and formulas, '>' and the other quote inside values: all well-formed.
  const std::string quotedRow =
      "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>O'Brien said \"x > y\"</t></is></c>"
      "<c r=\"B1\" x='say \"hi\"' y=\"a>b\" z='c>d'><f>IF(A1=\"x\",1,2)</f><v>1</v></c></row>";
  // With target 3 and rows 1 and 5, row 1 is cut out, row 5 is the first at or past the target,
  // and lastSkipped is 1. Rows without r count on from the previous one, so three of them are rows
  // 1, 2 and 3. Where the scan gives up, lastSkipped stays at the last row cut: rows 1 and 3
  // followed by a row 2 give 3, and a first row that is itself refused gives 0.
  const struct {
    const char* name;
    std::string bytes;
    int target;
    std::string parserBytes;
    int lastSkipped;
  } kCases[] = {
      {"rows before the wanted one", kHead + row(1) + row(2) + row(3) + kTail, 2,
       kHead + row(2) + row(3) + kTail, 1},
      {"the first row after a wanted one that is missing", kHead + row(1) + row(5) + kTail, 3,
       kHead + row(5) + kTail, 1},
      {"no row left: the end of sheetData on", kHead + row(1) + row(2) + kTail, 9, kHead + kTail,
       2},
      {"rows without r follow the previous one",
       kHead + "<row><c><v>1</v></c></row><row/><row><c/></row>" + kTail, 3,
       kHead + "<row><c/></row>" + kTail, 2},
      {"a self-closing wanted row", kHead + row(1) + "<row r=\"2\"/>" + row(3) + kTail, 2,
       kHead + "<row r=\"2\"/>" + row(3) + kTail, 1},
      {"attributes in any order, either quote, blanks around =",
       kHead + "<row spans='1:3'\n r = '1' ht=\"15\"><c><v>1</v></c></row>" + row(2) + kTail, 2,
       kHead + row(2) + kTail, 1},
      {"comments, CDATA and processing instructions passed over whole",
       kHead + commentedRow + "<!-- <row r=\"2\"> --><?pi <row r=\"2\">?>" +
           "<row r=\"2\"><c><v><![CDATA[</row>]]></v></c></row>" + kTail,
       2, kHead + "<row r=\"2\"><c><v><![CDATA[</row>]]></v></c></row>" + kTail, 1},
      {"prefixed elements",
       prefixedHead + "<x:row r=\"1\"><x:c><x:v>1</x:v></x:c></x:row><x:row r=\"2\"/>" +
           prefixedTail,
       2, prefixedHead + "<x:row r=\"2\"/>" + prefixedTail, 1},
      {"'>' and sheetData in a quoted value before sheetData",
       "<worksheet><sheetPr codeName=\"a>sheetData>b\"/><sheetData>" + row(1) + row(2) + kTail, 2,
       "<worksheet><sheetPr codeName=\"a>sheetData>b\"/><sheetData>" + row(2) + kTail, 1},
      {"sheetData in a comment before sheetData",
       "<!-- <sheetData> --><worksheet><sheetData>" + row(1) + row(2) + kTail, 2,
       "<!-- <sheetData> --><worksheet><sheetData>" + row(2) + kTail, 1},
      {"Latin-1 is scanned",
       "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><worksheet><sheetData>" + row(1) + row(2) +
           kTail,
       2, "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><worksheet><sheetData>" + row(2) + kTail,
       1},
      {"quotes in texts and formulas, '>' and the other quote in values",
       kHead + quotedRow + row(2) + kTail, 2, kHead + row(2) + kTail, 1},
      {"a long value and a long tag",
       kHead + "<row r=\"1\"><c r=\"A1\" x=\"" + std::string(300, '>') + "\"" +
           std::string(100, ' ') + "><v>1</v></c></row>" + row(2) + kTail,
       2, kHead + row(2) + kTail, 1},
      // What goes to the parser as it stands, from the row or place between rows concerned.
      {"a cell value forging a later row", kHead + row(1) + forgingCell + row(12) + kTail, 12,
       kHead + forgingCell + row(12) + kTail, 1},
      {"a row value forging a later row", kHead + row(1) + forgingRow + row(12) + kTail, 12,
       kHead + forgingRow + row(12) + kTail, 1},
      {"a tag left open before a forged row", kHead + row(1) + unclosedTag + row(12) + kTail, 12,
       kHead + unclosedTag + row(12) + kTail, 1},
      {"an element between rows", kHead + row(1) + "<foo/>" + row(2) + row(3) + kTail, 3,
       kHead + "<foo/>" + row(2) + row(3) + kTail, 1},
      {"text between rows", kHead + row(1) + "junk" + row(2) + kTail, 2,
       kHead + "junk" + row(2) + kTail, 1},
      {"rows out of order", kHead + row(1) + row(3) + "<row r=\"2\"/>" + row(4) + kTail, 4,
       kHead + "<row r=\"2\"/>" + row(4) + kTail, 3},
      {"an r that is no row number", kHead + row(1) + "<row r=\"A2\"/>" + row(3) + kTail, 3,
       kHead + "<row r=\"A2\"/>" + row(3) + kTail, 1},
      {"row 0", kHead + row(1) + "<row r=\"0\"/>" + row(3) + kTail, 3,
       kHead + "<row r=\"0\"/>" + row(3) + kTail, 1},
      {"a repeated r", kHead + row(1) + "<row r=\"2\" r=\"3\"/>" + row(4) + kTail, 4,
       kHead + "<row r=\"2\" r=\"3\"/>" + row(4) + kTail, 1},
      {"a slash inside a row tag", kHead + row(1) + "<row r=\"2\"/ >" + row(3) + kTail, 3,
       kHead + "<row r=\"2\"/ >" + row(3) + kTail, 1},
      {"attributes without a blank between them",
       kHead + row(1) + "<row r=\"2\"s=\"1\"/>" + row(3) + kTail, 3,
       kHead + "<row r=\"2\"s=\"1\"/>" + row(3) + kTail, 1},
      {"a row nested in a row", kHead + "<row r=\"1\"><row r=\"2\"/></row>" + row(3) + kTail, 3,
       kHead + "<row r=\"1\"><row r=\"2\"/></row>" + row(3) + kTail, 0},
      {"sheetData in a row", kHead + row(1) + "<row r=\"2\"><sheetData/></row>" + row(3) + kTail, 3,
       kHead + "<row r=\"2\"><sheetData/></row>" + row(3) + kTail, 1},
      {"a markup declaration between rows", kHead + row(1) + "<!DOCTYPE x>" + row(2) + kTail, 2,
       kHead + "<!DOCTYPE x>" + row(2) + kTail, 1},
      {"a part that ends inside a row", kHead + row(1) + "<row r=\"2\"><c>", 3,
       kHead + "<row r=\"2\"><c>", 1},
      {"a self-closing sheetData", "<worksheet><sheetData/></worksheet>", 2,
       "<worksheet><sheetData/></worksheet>", 0},
      {"a tag before sheetData that is no tag",
       "<worksheet a=\"1\"b=\"2\"><sheetData>" + row(1) + row(2) + kTail, 2,
       "<worksheet a=\"1\"b=\"2\"><sheetData>" + row(1) + row(2) + kTail, 0},
      {"an encoding that is not ASCII-compatible",
       "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><worksheet><sheetData>" + row(1) + row(2) +
           kTail,
       2,
       "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><worksheet><sheetData>" + row(1) + row(2) +
           kTail,
       0},
      {"UTF-16", utf16, 2, utf16, 0},
  };
  for (const auto& c : kCases) {
    // Pieces of 1 make every position in the text the end of a piece once, including those inside
    // tags, quotes and comment marks. 0 shows the whole text at once.
    for (const std::size_t piece : {0, 1, 2, 7}) {
      const Scanned scanned = scanAll(c.bytes, c.target, piece);
      EXPECT_EQ(scanned.parserBytes, c.parserBytes) << c.name << ", pieces of " << piece;
      EXPECT_EQ(scanned.lastSkipped, c.lastSkipped) << c.name << ", pieces of " << piece;
    }
  }
}

TEST(RowScannerTest, HandsOnARowOrTokenTooLongToHold) {
  // The 10000 bytes over the limit are more than two pieces of 4096, so the limit is passed well
  // before the closing mark is shown.
  const std::string longComment = "<!--" + std::string(kMaxSkippedTokenBytes + 10000, 'c') + "-->";
  // Shown in pieces, the comment outgrows what the scan holds before its end comes.
  const Scanned comment = scanAll(kHead + row(1) + longComment + row(2) + kTail, 2, 4096);
  // Comparing inside EXPECT_TRUE keeps a mismatch from printing both long strings.
  EXPECT_TRUE(comment.parserBytes == kHead + longComment + row(2) + kTail);
  // Row 1 was complete before the comment began, so it stays cut out; only what follows it is
  // handed on.
  EXPECT_EQ(comment.lastSkipped, 1);
  std::string wide = "<row r=\"1\">";
  while (wide.size() <= kMaxRowTextBytes + 200 * 1024) wide += "<c><v>1.5</v></c>";
  // The row closes more than 200 * 1024 = 204800 bytes past the limit, which is over three pieces
  // of 65536, so the scan cannot see its end in time.
  wide += "</row>";
  const Scanned row1 = scanAll(kHead + wide + row(2) + kTail, 2, 65536);
  EXPECT_TRUE(row1.parserBytes == kHead + wide + row(2) + kTail);
  // Row 1 lies before target 2 but is handed on, so it must not count as skipped.
  EXPECT_EQ(row1.lastSkipped, 0);
}

}  // namespace
}  // namespace quenbrax::xlsx
