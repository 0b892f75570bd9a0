// The raw-inflate limit is only a fair yardstick when it stops exactly where the wanted row ends:
// too early makes the reader look slow, too late makes it look fast.
#include "sheet_inflate.h"

#include <gtest/gtest.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <string>

#include "xlsx_fixture.h"

namespace quenbrax::bench {
namespace {

constexpr std::size_t kNever = std::string::npos;

// The offset just past the byte at which the finder, fed `xml` in pieces of `piece` bytes,
// first reports the row's end: the end of the piece that holds it; kNever when it never does.
std::size_t reportedEnd(const std::string& xml, int row, std::size_t piece) {
  RowEndFinder finder(row);
  for (std::size_t at = 0; at < xml.size(); at += piece) {
    const std::size_t size = std::min(piece, xml.size() - at);
    if (finder.feed(std::string_view(xml).substr(at, size))) return at + size;
  }
  return kNever;
}

TEST(RowEndFinderTest, ReportsTheRowsEndWhateverThePiecesAre) {
  const struct {
    const char* what;
    std::string xml;
    int row;
    std::string endsAfter;  // the text whose last byte ends the row; "" for never
  } kCases[] = {
      {"row with cells",
       R"(<row r="11"><c r="A11"/></row><row r="12" spans="1:2"><c r="A12"><v>1</v></c></row><row r="13">)",
       12, R"(<v>1</v></c></row>)"},
      {"row 12 is not a prefix of row 120", R"(<row r="120"><c r="A120"><v>1</v></c></row>)", 12,
       ""},
      {"row 1 is not a prefix of row 12",
       R"(<row r="12"><c r="A12"/></row><row r="1"><c r="A1"/></row>)", 1,
       R"(<row r="12"><c r="A12"/></row><row r="1"><c r="A1"/></row>)"},
      {"row without cells, self-closing", R"(<row r="11"/><row r="12" spans="1:1"/><row r="13"/>)",
       12, R"(<row r="11"/><row r="12" spans="1:1"/>)"},
      {"row without cells, with end tag", R"(<row r="12"></row><row r="13"></row>)", 12,
       R"(<row r="12"></row>)"},
      {"an escaped row start inside a text",
       R"(<row r="2"><c r="A2" t="inlineStr"><is><t>&lt;row r="12"&gt;</t></is></c></row>)", 12,
       ""},
      {"a later self-closing cell does not end the row",
       R"(<row r="12"><c r="A12"/><c r="B12"/></row>)", 12,
       R"(<row r="12"><c r="A12"/><c r="B12"/></row>)"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    std::size_t expected = kNever;
    if (!c.endsAfter.empty()) {
      const std::size_t at = c.xml.find(c.endsAfter);
      ASSERT_NE(at, std::string::npos);
      expected = at + c.endsAfter.size();
    }
    for (std::size_t piece = 1; piece <= c.xml.size(); ++piece) {
      const std::size_t reported = reportedEnd(c.xml, c.row, piece);
      if (expected == kNever) {
        EXPECT_EQ(reported, kNever) << "pieces of " << piece;
      } else {
        // The end is reported with the piece that holds its last byte, never before.
        const std::size_t pieceEnd =
            std::min(((expected + piece - 1) / piece) * piece, c.xml.size());
        EXPECT_EQ(reported, pieceEnd) << "pieces of " << piece;
      }
    }
  }
}

TEST(InflateEntryTest, StopsOnceTheRowHasEndedAndReadsAllOtherwise) {
  testing::TempDir folder;
  const auto path = folder / "rows.xlsx";
  {
    lxw_workbook* workbook = workbook_new(path.string().c_str());
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "analize");
    for (lxw_row_t row = 0; row < 20000; ++row) {
      for (lxw_col_t column = 0; column < 10; ++column) {
        worksheet_write_number(sheet, row, column, row * 10.0 + column, nullptr);
      }
    }
    ASSERT_EQ(workbook_close(workbook), LXW_NO_ERROR);
  }
  std::string sheetXml;
  {
    int error = 0;
    zip_t* archive = zip_open(path.string().c_str(), ZIP_RDONLY, &error);
    ASSERT_NE(archive, nullptr);
    zip_file_t* file = zip_fopen(archive, "xl/worksheets/sheet1.xml", 0);
    ASSERT_NE(file, nullptr);
    char buffer[65536];
    zip_int64_t got;
    while ((got = zip_fread(file, buffer, sizeof buffer)) > 0) sheetXml.append(buffer, got);
    zip_fclose(file);
    zip_discard(archive);
  }

  for (const RawInflater::Library library : RawInflater::libraries()) {
    SCOPED_TRACE(RawInflater::libraryName(library));
    const InflateResult whole = inflateEntry(path, "xl/worksheets/sheet1.xml", 0, library);
    EXPECT_EQ(whole.inflatedBytes, sheetXml.size());
    EXPECT_FALSE(whole.rowFound);

    for (const int row : {12, 15000}) {
      SCOPED_TRACE(row);
      const std::string start = "<row r=\"" + std::to_string(row) + "\"";
      const std::size_t rowEnd = sheetXml.find("</row>", sheetXml.find(start)) + 6;
      const InflateResult part = inflateEntry(path, "xl/worksheets/sheet1.xml", row, library);
      EXPECT_TRUE(part.rowFound);
      EXPECT_GE(part.inflatedBytes, rowEnd);
      // It stops with the output buffer that holds the row's end (64 KiB), not at the end.
      EXPECT_LT(part.inflatedBytes, rowEnd + 64 * 1024);
      EXPECT_LT(part.compressedBytes, whole.compressedBytes);
    }
    const InflateResult absent = inflateEntry(path, "xl/worksheets/sheet1.xml", 20001, library);
    EXPECT_FALSE(absent.rowFound);
    EXPECT_EQ(absent.inflatedBytes, sheetXml.size());
  }

  EXPECT_THROW(inflateEntry(path, "xl/worksheets/sheet9.xml"), std::runtime_error);
}

}  // namespace
}  // namespace quenbrax::bench
