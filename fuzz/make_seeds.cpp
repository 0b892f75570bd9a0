// Writes the seed corpora of the fuzzers into the folder given as the first argument: small
// packages of the forms the reader tests use (every cell type, prefixes, strict namespaces,
// missing references, styles with dates, shared strings), their sheet parts alone, rows for the row
// decoder, the content.xml of OpenDocument spreadsheets (and a whole one among the packages), and
// answers for the row prompt.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "ods_fixture.h"
#include "xls_builder.h"
#include "zip_builder.h"

namespace {

using quenbrax::testing::MinimalWorkbook;

// Binary mode keeps line feeds as they are, and the string is written by its length, so the zero
// byte that leads some .xls seeds reaches the file. An earlier seed of the same name is replaced.
void writeText(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << bytes;
}

}  // namespace

int main(int argc, char** argv) {
  // The argument is checked before the disk is touched, so a wrong call creates no folder.
  if (argc != 2) {
    std::cerr << "usage: make_seeds FOLDER\n";
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  // An output stream does not create missing folders, so the six corpus folders must exist before
  // the first seed is written. Folders left by an earlier run are accepted, and their other files
  // stay.
  std::filesystem::create_directories(folder / "workbook");
  std::filesystem::create_directories(folder / "row_number");
  std::filesystem::create_directories(folder / "sheet");
  std::filesystem::create_directories(folder / "rows");
  std::filesystem::create_directories(folder / "xls");
  std::filesystem::create_directories(folder / "ods_content");

  // A cell's s attribute is an index into cellXfs, counted from 0: 0 is the general format, 1 the
  // built-in date format 14, 2 the custom d.m.yyyy. In the seed "kinds", M2 has s="1", so its
  // 41000.5 stands for noon on 1 April 2012.
  const std::string styles =
      std::string("<styleSheet xmlns=\"") + quenbrax::testing::kMainNamespace +
      "\"><numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"d.m.yyyy\"/></numFmts>"
      "<cellXfs count=\"3\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/>"
      "</cellXfs></styleSheet>";
  // The parts are filled by position, the sheet's rows second. In "kinds", C2 points at shared
  // string 1, whose two runs join to V-7 beside a phonetic run. In "no_references" nothing carries
  // an r, so places come from counting: 1 is A1, the shared string B1, and 2 is A2. "wide_row"
  // leaves gaps between columns 3, 53, 68 and 118.
  const struct {
    const char* name;
    MinimalWorkbook parts;
  } kSeeds[] = {
      {"kinds",
       {"analize",
        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"C1\" t=\"inlineStr\"><is><t>V-7</t>"
        "</is></c></row><row r=\"2\"><c r=\"A2\"><v>7.45</v></c><c r=\"B2\" t=\"b\"><v>1</v></c>"
        "<c r=\"C2\" t=\"s\"><v>1</v></c><c r=\"D2\" t=\"e\"><v>#N/A</v></c>"
        "<c r=\"E2\" t=\"str\"><f>A1</f><v>x_x000D_y</v></c><c r=\"M2\" s=\"1\"><v>41000.5</v></c>"
        "<c r=\"N2\" t=\"d\"><v>2013-12-10T10:00:00</v></c></row>",
        "<si><t>Oznaka</t></si><si><r><t>V-</t></r><r><t>7</t></r><rPh><t>x</t></rPh></si>", styles,
        ""}},
      {"no_references",
       {"ANALIZE", "<row><c><v>1</v></c><c t=\"s\"><v>0</v></c></row><row><c><v>2</v></c></row>",
        "<si><t>a</t></si>", "", "date1904=\"1\""}},
      {"wide_row",
       {"analize",
        "<row r=\"2\"><c r=\"C2\"><v>17</v></c><c r=\"BA2\"><v>0.12</v></c>"
        "<c r=\"BP2\"><v>3</v></c><c r=\"DN2\"><v>1E-05</v></c></row>",
        "", "", ""}},
  };
  // Each seed is written in three forms, so that the same rows reach the package reader, the sheet
  // reader and the row decoder.
  for (const auto& seed : kSeeds) {
    quenbrax::testing::minimalWorkbook(seed.parts)
        .save(folder / "workbook" / (std::string(seed.name) + ".xlsx"));
    // Rows 2, 5 and 1 to read, then the sheet part.
    writeText(
        folder / "sheet" / (std::string(seed.name) + ".xml"),
        std::string("\x01\x04\x10<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"") +
            quenbrax::testing::kMainNamespace + "\"><sheetData>" + seed.parts.sheetData +
            "</sheetData></worksheet>");
    // Bare rows, with no leading bytes and no worksheet around them: the row decoder's target adds
    // the worksheet itself.
    writeText(folder / "rows" / (std::string(seed.name) + ".xml"), seed.parts.sheetData);
  }
  // Sheets for the row skipper: numbered rows whose cells carry no references, and rows between
  // comments, CDATA sections, processing instructions and prefixes.
  std::string numbered;
  // Each row's value is its own number, so row 5 gives 5 and a row miscounted by the skipper shows
  // in the text. The cells have no r and fall in column A by position.
  for (int n = 1; n <= 12; ++n) {
    numbered +=
        "<row r=\"" + std::to_string(n) + "\"><c><v>" + std::to_string(n) + "</v></c></row>";
  }
  // As a std::string the namespace can be joined to the literals below with +, which two plain
  // literals do not allow.
  const std::string main = quenbrax::testing::kMainNamespace;
  writeText(folder / "sheet" / "numbered.xml", "\x01\x04\x10<worksheet xmlns=\"" + main +
                                                   "\"><sheetData>" + numbered +
                                                   "</sheetData></worksheet>");
  // By the same rule as above the leading bytes ask for rows 4, 2 and 8. Row 4 is the empty x:row
  // without a number, counted on from row 3; row 2 occurs only inside the processing instruction,
  // so it is no row at all. The end tags in the comment and in the CDATA section must not end rows
  // 1 and 3.
  writeText(folder / "sheet" / "markup.xml",
            "\x03\x01\x07<x:worksheet xmlns:x=\"" + main +
                "\"><x:sheetData><x:row r=\"1\"><!-- </x:row> --><x:c><x:v>1</x:v></x:c></x:row>"
                "<?pi <x:row r=\"2\">?><x:row r=\"3\" spans='1:2'><x:c t=\"str\"><x:v><![CDATA["
                "</x:row>]]></x:v></x:c></x:row><x:row/><x:row r=\"8\"><x:c><x:v>8</x:v></x:c>"
                "</x:row></x:sheetData></x:worksheet>");
  // Rows for the row decoder, in the shapes writers produce and a few it refuses.
  const struct {
    const char* name;
    // Taken as a C string, so the rows must hold no zero byte. The prefixes x and x14ac are left
    // undeclared here because the target's worksheet binds them. In "writers" the last row has no
    // number and follows row 4, which makes it row 5; in "lines" B2 comes before A2.
    const char* rows;
  } kRows[] = {
      {"writers",
       "<row r=\"1\" spans=\"1:4\" x14ac:dyDescent=\"0.25\"><c r=\"A1\" s=\"1\" t=\"s\"><v>0</v>"
       "</c><c r=\"B1\"><f>1+1</f><v>2</v></c><c r=\"C1\" s=\"2\"/></row><row r=\"2\" ht=\"20\" "
       "customHeight=\"1\"><c r=\"A2\" t=\"inlineStr\"><is><r><rPr><b/><sz val=\"11\"/></rPr>"
       "<t xml:space=\"preserve\">a &amp; b</t></r><rPh sb=\"0\" eb=\"1\"><t>x</t></rPh></is></c>"
       "</row><row r=\"4\"/><row><c><v>&#65;</v></c></row>"},
      {"lines",
       "<x:row r=\"1\">\n  <x:c r=\"A1\" t=\"str\"><x:v>\xC5\xA0\n\xF0\x9F\x98\x80</x:v></x:c>\n"
       "</x:row>\n<row r=\"2\"><c r=\"B2\"/><c r=\"A2\"/></row>"},
      {"refused",
       "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"2\"><!--c--><c r=\"A2\"><v>"
       "<![CDATA[2]]></v></c></row><row r=\"3\"><c r=\"A3\" s=\"x\"/></row>"},
  };
  for (const auto& rows : kRows)
    writeText(folder / "rows" / (std::string(rows.name) + ".xml"), rows.rows);
  // Workbooks for the .xls target: 0 and a workbook stream, or 1 and a whole compound file.
  namespace biff = quenbrax::testing::biff;
  using quenbrax::testing::XlsBuilder;
  XlsBuilder kinds;
  kinds.format(164, "d.m.yyyy").sst({"V-7", "Vodnjak Iška loka", "plain then čćž and plain"}, 30);
  // The date cell below passes this value as its format, so it has to be taken before the sheet is
  // built.
  const unsigned date = kinds.xf(164);
  kinds.xf(0);
  // The sheet "analize" comes second, so it must be found by name. Its cells include all six
  // places the .xls target probes, from (1, 1) to (3, 60) and (9, 1), and the records of row 1
  // come last, out of order. A string result must directly follow the formula it belongs to.
  kinds.sheet("Povzetek", biff::number(1, 1, 1))
      .sheet("analize",
             biff::record(0x0200, std::string(14, '\0')) + biff::labelSst(2, 3, 0) +
                 biff::number(2, 13, 7.45) + biff::rk(2, 1, biff::rkCents(745)) +
                 biff::mulRk(2, 53, {{0, biff::rkInteger(3)}, {1, biff::rkDouble(0.5)}}) +
                 biff::labelSst(2, 2, 2) + biff::number(2, 6, 45416, date) +
                 biff::boolean(3, 1, true) + biff::error(3, 2, 7) + biff::formulaSpecial(3, 3, 0) +
                 biff::stringResult("Ca") + biff::formulaSpecial(3, 4, 2, 0x2A) +
                 biff::formulaNumber(3, 60, 6) + biff::mulBlank(9, 1, 4) + biff::label(1, 1, "ID") +
                 biff::labelSst(1, 2, 1));
  // The byte is built by count because a literal "\0" would convert to an empty string and the
  // choosing byte would be lost.
  writeText(folder / "xls" / "kinds_stream", std::string(1, '\0') + kinds.stream());
  writeText(folder / "xls" / "kinds_file", std::string(1, '\1') + kinds.file());
  XlsBuilder old;
  // These strings are single bytes read through code page 1250, where 9A is š and E8 is č. The
  // sheet's name differs from "analize" in its capital letter.
  old.biff5().codePage(1250).date1904().sheet5(
      "Analize", biff::label5(2, 3,
                              "Vodnjak I\x9A"
                              "ka") +
                     biff::number(1, 1, 2) + biff::formulaSpecial(2, 13, 0) +
                     biff::stringResult5("\xE8") + biff::blank(2, 1));
  writeText(folder / "xls" / "biff5_stream", std::string(1, '\0') + old.stream());
  writeText(folder / "xls" / "biff5_file", std::string(1, '\1') + old.file());
  // OpenDocument content: rows 2, 5 and 1 to read, then content.xml.
  const std::string odsStyles =
      "<number:boolean-style style:name=\"N3\"><number:boolean/></number:boolean-style>"
      "<number:date-style style:name=\"N2\"><number:day/></number:date-style>"
      "<style:style style:name=\"ceBool\" style:family=\"table-cell\" "
      "style:data-style-name=\"N3\"/><style:style style:name=\"ceDate\" "
      "style:family=\"table-cell\" style:parent-style-name=\"ceBool\" "
      "style:data-style-name=\"N2\"/>";
  // In "kinds" the second cell has no style and takes ceBool from its column, while ceDate
  // overrides the style it inherits. In "repeats" the rows come to 3 + 1048570 = 1048573, nearly a
  // full sheet, so blank repeats should not be expanded one by one. In "groups" the header is row
  // 1, the repeated empty rows are 2 and 3, and the value 3 is in row 4.
  const struct {
    const char* name;
    std::string rows;
  } kOdsTables[] = {
      {"kinds",
       "<table:table-column table:number-columns-repeated=\"2\" "
       "table:default-cell-style-name=\"ceBool\"/><table:table-row><table:table-cell "
       "office:value-type=\"string\"><text:p>V-7<text:s text:c=\"2\"/>a</text:p><text:p>b"
       "</text:p></table:table-cell><table:table-cell office:value-type=\"float\" "
       "office:value=\"1\"/><table:table-cell table:style-name=\"ceDate\" "
       "office:value-type=\"date\" office:date-value=\"2024-03-12T09:40:00\"/>"
       "<table:table-cell office:value-type=\"time\" office:time-value=\"PT09H40M00S\"/>"
       "<table:table-cell table:formula=\"of:=1/0\" office:value-type=\"string\" "
       "office:string-value=\"\" calcext:value-type=\"error\"><text:p>#DIV/0!</text:p>"
       "</table:table-cell><table:table-cell table:formula=\"of:=A1\"/>"
       "<table:table-cell office:value-type=\"boolean\" office:boolean-value=\"true\"/>"
       "</table:table-row>"},
      {"repeats",
       "<table:table-row table:number-rows-repeated=\"3\"><table:table-cell "
       "table:number-columns-repeated=\"3\" office:value-type=\"float\" "
       "office:value=\"7.45\"/><table:covered-table-cell/><table:table-cell "
       "office:value-type=\"percentage\" office:value=\"0.5\"/></table:table-row>"
       "<table:table-row table:number-rows-repeated=\"1048570\"><table:table-cell "
       "table:number-columns-repeated=\"16384\"/></table:table-row>"},
      {"groups",
       "<table:table-header-rows><table:table-row><table:table-cell office:value-type=\"string\">"
       "<text:p>Oznaka</text:p><office:annotation><text:p>n</text:p></office:annotation>"
       "</table:table-cell></table:table-row></table:table-header-rows><table:table-row-group>"
       "<table:table-row table:number-rows-repeated=\"2\"/><table:table-row><table:table-cell "
       "office:value-type=\"currency\" office:value=\"3\"/></table:table-row>"
       "</table:table-row-group>"},
  };
  for (const auto& table : kOdsTables) {
    quenbrax::testing::OdsParts parts;
    parts.automaticStyles = odsStyles;
    // The same rows stand in a table before the wanted one, so the reader has to pass a whole
    // table and start counting rows afresh.
    parts.tables = quenbrax::testing::odsTable("Other", table.rows) +
                   quenbrax::testing::odsTable("analize", table.rows);
    // The target turns each leading byte into 1 + byte % 16: 1 gives 2, 4 gives 5, and 16 gives 1.
    // Row 1 after row 5 makes the reader go back.
    writeText(folder / "ods_content" / (std::string(table.name) + ".xml"),
              "\x01\x04\x10" + quenbrax::testing::odsContent(parts));
    // The extension keeps kinds.ods apart from the kinds.xlsx already in this folder.
    quenbrax::testing::odsPackage(parts).save(folder / "workbook" /
                                              (std::string(table.name) + ".ods"));
  }
  // Besides plain numbers there are lists, an open range, a descending range, an empty item and an
  // empty answer; 2147483648 is one more than a 32-bit int holds.
  for (const char* answer : {"12", "1 2", "2.5", "1e2", "-7", "", "2147483648", ".5e-3x", "2-5, 9",
                             "30-, 2", "9-5", "2,,3"}) {
    // The hash keeps spaces, commas and the empty answer out of the file name. Its value depends
    // on the standard library, so another build may choose other names and leave the earlier files
    // beside them.
    writeText(
        folder / "row_number" /
            (std::string("answer_") + std::to_string(std::hash<std::string>{}(answer) % 100000)),
        answer);
  }
  return 0;
}
