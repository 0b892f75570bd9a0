// Workbooks built to exhaust memory: a sheet part that inflates to a gigabyte, a part that
// inflates far beyond the size it states, single XML tokens and texts of hundreds of megabytes.
// quenbrax-convert runs on each in a child process; its peak resident memory must stay within a
// generous bound, the run must end as the table says, and a sheet is read only as far as the
// requested row (a sheet whose end is broken still converts an early row).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "child_process.h"
#include "raw_zip.h"
#include "workbook_parts.h"
#include "xlsx_fixture.h"
#include "zip_builder.h"

namespace quenbrax {
namespace {

using testing::DeflatedData;
using testing::RawZip;
using testing::TempDir;

constexpr long long kPeakRssBoundKiB = 64 * 1024;
constexpr std::uint64_t kMiB = 1024 * 1024;

// A workbook whose sheet and shared strings are the given deflate streams (the other parts are
// the sound workbook's); `sheetStatedSize` other than 0 makes the sheet's entry lie about its
// size.
void saveWorkbook(const std::filesystem::path& path, const DeflatedData& sheet,
                  const DeflatedData& sharedStrings, std::uint64_t sheetStatedSize = 0) {
  const std::string sheetPart = "xl/worksheets/sheet1.xml";
  const std::string stringsPart = "xl/sharedStrings.xml";
  RawZip zip;
  for (const auto& [name, content] : testing::soundParts()) {
    if (name != sheetPart && name != stringsPart) zip.add(name, testing::deflateWhole(content));
  }
  if (sheetStatedSize != 0) {
    zip.addLying(sheetPart, sheet, sheetStatedSize, sheet.crc32);
  } else {
    zip.add(sheetPart, sheet);
  }
  zip.add(stringsPart, sharedStrings);
  zip.save(path);
}

const std::string kSheetHead =
    "<worksheet xmlns=\"" + std::string(testing::kMainNamespace) + "\"><sheetData>";
const std::string kSheetTail = "</sheetData></worksheet>";
const std::string kStringsHead =
    "<sst xmlns=\"" + std::string(testing::kMainNamespace) + "\"><si><t>V-7</t></si>";
const std::string kStringsTail = "</sst>";
// Row 2: the identifier V-7 (shared string 0) in column C, pH in column M.
const std::string kRow2 =
    "<row r=\"2\"><c r=\"C2\" t=\"s\"><v>0</v></c><c r=\"M2\"><v>7.45</v></c></row>";

// A row of 4,000 small number cells without references: about 60 KB of honest sheet XML.
std::string wideRow() {
  std::string row = "<row>";
  for (int i = 0; i < 4000; ++i) row += "<c><v>1.5</v></c>";
  return row + "</row>";
}

std::string repeatedText(std::size_t bytes) { return std::string(bytes, 'x'); }

struct Case {
  const char* name;
  std::function<DeflatedData()> sheet;
  std::function<DeflatedData()> strings;
  std::uint64_t sheetStatedSize;  // 0: the true size
  std::string row;
  int exitCode;
  int number;            // the failure number when exitCode is 1
  std::string fileLeft;  // the output file the run leaves
};

DeflatedData soundStrings() { return testing::deflateWhole(kStringsHead + kStringsTail); }

TEST(MemoryBound, HugeAndHostilePartsAreReadInBoundedMemory) {
  const std::string chunk = repeatedText(kMiB);
  const Case kCases[] = {
      {"honest 1 GiB sheet, row 2, its end broken: read stops at row 2",
       [] {
         return testing::deflateRepeated(kSheetHead + "<row r=\"1\"/>" + kRow2, wideRow(), 17000,
                                         "<row><c><v>broken");
       },
       soundStrings, 0, "2", 0, 0, "ID_V-7-row_2.phrq"},
      {"honest 256 MiB sheet read past its last row",
       [] { return testing::deflateRepeated(kSheetHead + kRow2, wideRow(), 4300, kSheetTail); },
       soundStrings, 0, "1048576", 0, 0, "ID_NoID-row_1048576.phrq"},
      {"honest 4.4 GiB sheet, its sizes in zip64 fields, read past its last row",
       [] { return testing::deflateRepeated(kSheetHead + kRow2, wideRow(), 70000, kSheetTail); },
       soundStrings, 0, "1048576", 0, 0, "ID_NoID-row_1048576.phrq"},
      {"4.4 GiB sheet that states a byte more, in zip64 fields, read to its end",
       [] { return testing::deflateRepeated(kSheetHead + kRow2, wideRow(), 70000, kSheetTail); },
       soundStrings,
       kSheetHead.size() + kRow2.size() + 70000 * wideRow().size() + kSheetTail.size() + 1,
       "1048576", 1, 14, "w.phrq"},
      {"sheet inflating to 256 MiB though it states 4 KiB, read to its end",
       [] { return testing::deflateRepeated(kSheetHead + kRow2, wideRow(), 4300, kSheetTail); },
       soundStrings, 4096, "1048576", 1, 14, "w.phrq"},
      {"sheet inflating to 1 GiB though it states 4 KiB, row 2: refused at the lie",
       [] { return testing::deflateRepeated(kSheetHead + kRow2, wideRow(), 17000, kSheetTail); },
       soundStrings, 4096, "2", 1, 14, "w.phrq"},
      {"a comment of 256 MiB before the rows",
       [&] {
         return testing::deflateRepeated(kSheetHead + "<!--", chunk, 256,
                                         "-->" + kRow2 + kSheetTail);
       },
       soundStrings, 0, "2", 1, 14, "w.phrq"},
      {"an attribute value of 256 MiB in a row before",
       [&] {
         return testing::deflateRepeated(kSheetHead + "<row r=\"1\" x=\"", chunk, 256,
                                         "\"/>" + kRow2 + kSheetTail);
       },
       soundStrings, 0, "2", 1, 14, "w.phrq"},
      {"a processing instruction of 256 MiB",
       [&] {
         return testing::deflateRepeated(kSheetHead + "<?pi ", chunk, 256,
                                         "?>" + kRow2 + kSheetTail);
       },
       soundStrings, 0, "2", 1, 14, "w.phrq"},
      {"an element name of 256 MiB",
       [&] {
         return testing::deflateRepeated(kSheetHead + "<x", chunk, 256, "/>" + kRow2 + kSheetTail);
       },
       soundStrings, 0, "2", 1, 14, "w.phrq"},
      {"a cell text of 256 MiB in a row before the requested one",
       [&] {
         return testing::deflateRepeated(
             kSheetHead + "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>", chunk, 256,
             "</t></is></c></row>" + kRow2 + kSheetTail);
       },
       soundStrings, 0, "2", 0, 0, "ID_V-7-row_2.phrq"},
      {"a cell text of 256 MiB in the requested row",
       [&] {
         return testing::deflateRepeated(
             kSheetHead + "<row r=\"2\"><c r=\"C2\" t=\"inlineStr\"><is><t>", chunk, 256,
             "</t></is></c></row>" + kSheetTail);
       },
       soundStrings, 0, "2", 1, 17, "w.phrq"},
      {"a shared string of 256 MiB before the one the row uses",
       [] {
         return testing::deflateWhole(
             kSheetHead + "<row r=\"2\"><c r=\"C2\" t=\"s\"><v>1</v></c></row>" + kSheetTail);
       },
       [&] {
         return testing::deflateRepeated(
             "<sst xmlns=\"" + std::string(testing::kMainNamespace) + "\"><si><t>", chunk, 256,
             "</t></si><si><t>V-7</t></si></sst>");
       },
       0, "2", 0, 0, "ID_V-7-row_2.phrq"},
      {"a shared string of 256 MiB that the row uses",
       [] { return testing::deflateWhole(kSheetHead + kRow2 + kSheetTail); },
       [&] {
         return testing::deflateRepeated(
             "<sst xmlns=\"" + std::string(testing::kMainNamespace) + "\"><si><t>", chunk, 256,
             "</t></si></sst>");
       },
       0, "2", 1, 17, "w.phrq"},
  };
  for (const Case& c : kCases) {
    TempDir work;
    TempDir scratch;
    saveWorkbook(work / "w.xlsx", c.sheet(), c.strings(), c.sheetStatedSize);
    const testing::ChildOutcome outcome =
        testing::runChild(QUENBRAX_CONVERT_PATH, {"w.xlsx", c.row}, work.path(), scratch.path());
    EXPECT_EQ(outcome.signal, 0) << c.name << ": killed by a signal\n" << outcome.err;
    EXPECT_EQ(outcome.exitCode, c.exitCode) << c.name << "\n" << outcome.err;
    if (c.exitCode == 1) {
      EXPECT_EQ(testing::reportedFailureNumber(outcome.err), c.number)
          << c.name << ": " << outcome.err;
    }
    EXPECT_TRUE(std::filesystem::exists(work / c.fileLeft)) << c.name;
    if (!testing::underAddressSanitizer()) {
      EXPECT_LT(outcome.peakRssKiB, kPeakRssBoundKiB) << c.name;
    }
    std::cout << "[ figures  ] " << c.name << ": peak " << outcome.peakRssKiB / 1024 << " MiB\n";
  }
}

}  // namespace
}  // namespace quenbrax
