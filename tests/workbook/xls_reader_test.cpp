// The .xls reader: the compound file's tables and streams, the workbook globals, the shared
// strings across CONTINUE records, and every cell record read through AnalysisWorkbook exactly
// as the .xlsx reader's cells are; hostile structures fail with stable numbers naming the place.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "failure.h"
#include "failure_of.h"
#include "scoped_locale.h"
#include "workbook/analysis_workbook.h"
#include "workbook/byte_source.h"
#include "workbook/xls/compound_file.h"
#include "workbook/xls/workbook_globals.h"
#include "xls_builder.h"

namespace quenbrax {
namespace {

using testing::CompoundFileBuilder;
using testing::failureOf;
using testing::patch16;
using testing::patch32;
using testing::XlsBuilder;
namespace biff = testing::biff;

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Since 131 and 251 share no factor, the bytes repeat only after 251 positions, a length that
// divides neither a 64-byte mini sector nor a 512-byte sector. Sectors that follow one another
// therefore differ, and a chain followed in the wrong order shows up in a comparison. With seed 1
// the bytes start 1, 132, 12, the last being 263 % 251.
std::string pattern(std::size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + seed) % 251);
  return bytes;
}

// Opens the compound file afresh on each call, so every lookup goes through the header, the tables
// and the directory again. A missing stream throws std::runtime_error, not a Failure, which keeps
// a mistake in a test's stream name apart from what the reader itself reports. The source is
// declared first and so outlives the compound file and the stream made from it.
std::string readStream(const std::string& file, const std::string& name) {
  auto source = memoryByteSource(file, "test.xls");
  const xls::CompoundFile compound = xls::CompoundFile::open(*source);
  const std::optional<xls::CompoundFile::Entry> entry = compound.find(name);
  if (!entry) throw std::runtime_error("no stream " + name);
  const xls::CompoundStream stream = compound.openStream(*entry);
  std::string bytes(static_cast<std::size_t>(stream.size()), '\0');
  // Read in odd pieces, so that reads start and end inside sectors.
  std::size_t at = 0;
  // 777 is a multiple of neither 64 nor 512, so the second read starts 265 bytes into the second
  // 512-byte sector and most reads cross a sector boundary. The min keeps the last piece inside
  // the buffer.
  while (at < bytes.size()) {
    const std::size_t got = stream.read(at, reinterpret_cast<unsigned char*>(bytes.data() + at),
                                        std::min<std::size_t>(777, bytes.size() - at));
    // A read that gives nothing ends the loop instead of repeating for ever. The rest of the
    // buffer then stays zero, so a stream that stops short differs from the pattern it is compared
    // with.
    if (got == 0) break;
    at += got;
  }
  return bytes;
}

// The sizes pick the storage: 70000 bytes lie in 137 sectors of 512 bytes or 18 of 4096, while
// 1000 bytes are below the 4096 cutoff and go into the mini stream. The empty stream has no data
// to chain at all. The four layouts cross both ways of listing the FAT, from the header's 109
// entries or from DIFAT sectors, with both sector sizes.
TEST(CompoundFile, StreamsReadBackWhetherInSectorsOrInTheMiniStream) {
  const std::string large = pattern(70000, 1);
  const std::string small = pattern(1000, 2);
  const std::string edge = pattern(4096, 3);  // the cutoff itself goes into regular sectors
  // 0 header entries: every FAT sector listed in DIFAT sectors; 4096: version 4's sectors.
  for (const auto& [headerEntries, sectorSize] :
       {std::pair{109, 512}, {0, 512}, {109, 4096}, {0, 4096}}) {
    const std::string file = CompoundFileBuilder()
                                 .stream("Workbook", large)
                                 .stream("small", small)
                                 .stream("edge", edge)
                                 .stream("empty", "")
                                 .headerFatEntries(headerEntries)
                                 .sectorSize(static_cast<std::size_t>(sectorSize))
                                 .bytes();
    SCOPED_TRACE(std::to_string(headerEntries) + " " + std::to_string(sectorSize));
    EXPECT_EQ(readStream(file, "Workbook"), large);
    // The stream was stored as "small", so this also checks that names are looked up without
    // regard to case.
    EXPECT_EQ(readStream(file, "SMALL"), small);
    EXPECT_EQ(readStream(file, "edge"), edge);
    EXPECT_EQ(readStream(file, "empty"), "");
  }
}

// Each case copies a well-formed file and changes one field of it, or cuts it short, so the
// failure can come from that change alone. The offsets are those of the compound file format: 4
// bytes per FAT entry, 128 bytes per directory entry, and fixed positions in the header.
TEST(CompoundFile, BrokenTablesFailWith14NamingWhatIsWrong) {
  // 5000 bytes take 10 sectors of 512, which gives the chain enough links to break in the middle.
  // 300 bytes take 5 mini sectors of 64, so the small stream has a chain in the mini FAT to break
  // as well.
  const CompoundFileBuilder builder =
      CompoundFileBuilder().stream("Workbook", pattern(5000, 4)).stream("small", pattern(300, 5));
  const CompoundFileBuilder::Layout sound = builder.build();
  const std::vector<std::uint32_t>& chain = sound.sectors.at("Workbook");
  const std::uint64_t fat = sound.fatOffset;
  // A second file for the DIFAT case, with no FAT sector listed in the header, so that a DIFAT
  // sector exists to be patched. Its 100000 bytes fill 196 sectors, more than the 150 FAT sectors
  // claimed later, so that count is not refused merely for exceeding the file.
  const CompoundFileBuilder::Layout difat =
      CompoundFileBuilder().stream("Workbook", pattern(100000, 4)).headerFatEntries(0).build();
  const struct {
    const char* name;
    std::string bytes;
    std::string mention;
  } kCases[] = {
      {"chain loops",
       [&] {
         std::string b = sound.bytes;
         // The FAT entry of a sector holds the number of the next one. The chain now runs through
         // its sectors 0, 1, 2, 3 and back to 1, and following it without a check would not end.
         patch32(b, fat + 4 * chain[3], chain[1]);
         return b;
       }(),
       "loops back to sector"},
      {"chain leaves the file",
       [&] {
         std::string b = sound.bytes;
         patch32(b, fat + 4 * chain[2], 5000);
         return b;
       }(),
       "names sector 5000, which the file does not have"},
      {"chain ends early",
       [&] {
         std::string b = sound.bytes;
         // 0xFFFFFFFE marks the end of a chain. Placed in the entry of the fifth sector, it leaves
         // 5 sectors for a stream whose directory entry still gives 5000 bytes, which need 10.
         patch32(b, fat + 4 * chain[4], 0xFFFFFFFE);
         return b;
       }(),
       "ends after 5 of its 10 sectors"},
      {"stream larger than the file",
       [&] {
         std::string b = sound.bytes;
         // Entry 0 is the root, so 128 bytes further on lies the entry of the first stream, and
         // 0x78 is its size field. A size near 2 GiB has to be refused by comparing it with the
         // file, before readStream allocates a buffer of that size.
         patch32(b, sound.directoryOffset + 128 + 0x78, 0x7FFFFFFF);
         return b;
       }(),
       "more than the file's"},
      {"mini chain loops",
       [&] {
         std::string b = sound.bytes;
         // The small stream is alone in the mini stream and starts at mini sector 0. Pointing
         // entry 2 back to 1 makes its chain 0, 1, 2, 1. The Workbook stream does not use this
         // table and still reads.
         patch32(b, sound.miniFatOffset + 4 * 2, 1);
         return b;
       }(),
       "loops back to mini sector 1"},
      {"directory names an entry it lacks",
       [&] {
         std::string b = sound.bytes;
         // 0x4C in the root entry is the number of its child, from which the search for a name
         // starts.
         patch32(b, sound.directoryOffset + 0x4C, 77);
         return b;
       }(),
       "names entry 77"},
      {"directory tree loops",
       [&] {
         std::string b = sound.bytes;
         // 0x48 is the right sibling of a directory entry, here of entry 2. The streams form a
         // tree of such links, and a link to an entry already visited would make a plain walk go
         // round without end.
         patch32(b, sound.directoryOffset + 2 * 128 + 0x48, 1);
         return b;
       }(),
       "reaches entry 1 twice"},
      {"sector size",
       [&] {
         std::string b = sound.bytes;
         // The header stores the sector size as a power of two: 9 stands for 512 and 12 for 4096.
         // The value 10 would mean 1024 bytes, which neither version of the format uses.
         patch16(b, 0x1E, 10);
         return b;
       }(),
       "sector size 2^10"},
      {"more FAT sectors than the file",
       [&] {
         std::string b = sound.bytes;
         // 0x2C counts the FAT sectors. The file is far smaller than 1000 sectors, so the count
         // can be refused before any table of that size is built.
         patch32(b, 0x2C, 1000);
         return b;
       }(),
       "counts 1000 allocation table sectors"},
      {"DIFAT loops",
       [&] {
         // 150 FAT sectors take two DIFAT sectors; the first one's next is itself.
         std::string b = difat.bytes;
         patch32(b, 0x2C, 150);
         // The header takes the first 512 bytes, so sector n starts at (n + 1) * 512. A DIFAT
         // sector holds 127 entries of 4 bytes and, at offset 508, the number of the next DIFAT
         // sector. With 150 FAT sectors claimed, the first 127 are not enough, and the reader has
         // to follow that link.
         patch32(b, (difat.difatSectors[0] + 1) * 512 + 508, difat.difatSectors[0]);
         return b;
       }(),
       "DIFAT chain loops"},
      {"truncated", sound.bytes.substr(0, sound.bytes.size() - 700),
       "which the file does not have"},
      {"no header", sound.bytes.substr(0, 300), "the header lies past the end of the file"},
  };
  // Both streams are read because some faults show in one of them only: the broken mini FAT leaves
  // Workbook readable and fails on small. Where Workbook already fails, the second read is not
  // reached.
  for (const auto& c : kCases) {
    const Failure failure = failureOf([&] {
      readStream(c.bytes, "Workbook");
      readStream(c.bytes, "small");
    });
    EXPECT_EQ(failure.code(), FailureCode::kMalformedWorkbook) << c.name;
    EXPECT_TRUE(contains(failure.description(), c.mention))
        << c.name << ": " << failure.description();
    EXPECT_TRUE(contains(failure.description(), "test.xls")) << c.name;
  }
}

// ---- Through AnalysisWorkbook ----

AnalysisWorkbook openXls(const std::string& bytes, const std::string& name = "test.xls") {
  // The workbook takes the byte source over from the temporary, so the bytes need no owner in the
  // test. The default name is the one the tests look for in failure descriptions.
  return AnalysisWorkbook::open(memoryByteSource(bytes, name));
}

// The sheet is called "analize" because that is the sheet AnalysisWorkbook::open looks for when no
// name is given. The builder takes rows and columns counted from 1, as cell() does, while the
// records themselves count from 0.
AnalysisWorkbook openSheet(const std::string& body) {
  return openXls(XlsBuilder().sheet("analize", body).file());
}

// One row holds each kind of record side by side, so a record read with the wrong length also
// disturbs the cells after it. The numbers come in each of their stored forms: a full double, an
// RK integer, an RK in hundredths (-745 gives -7.45) and a shortened double. The same double reads
// as a number or a date depending on the format its XF names.
TEST(XlsWorkbook, EveryKindOfCellReadsAsTheXlsxReaderGivesIt) {
  XlsBuilder builder;
  builder.format(164, "d.m.yyyy h:mm").format(165, "0.00");
  const unsigned general = builder.xf(0);
  const unsigned builtInDate = builder.xf(14);
  const unsigned customDate = builder.xf(164);
  const unsigned decimals = builder.xf(165);
  builder.sst({"V-7", "Vodnjak Iška loka ", "", "   "});
  const std::string body =
      biff::number(2, 1, 7.45, general) + biff::rk(2, 2, biff::rkInteger(463450), general) +
      biff::rk(2, 3, biff::rkCents(-745), general) + biff::rk(2, 4, biff::rkDouble(0.25), general) +
      biff::mulRk(2, 5, {{general, biff::rkInteger(3)}, {decimals, biff::rkCents(12)}}) +
      biff::labelSst(2, 7, 0, general) + biff::labelSst(2, 8, 1, general) +
      biff::labelSst(2, 9, 2, general) + biff::labelSst(2, 10, 3, general) +
      biff::label(2, 11, "µS/cm", general) + biff::boolean(2, 12, true, general) +
      biff::boolean(2, 13, false, general) + biff::number(2, 14, 45416, builtInDate) +
      biff::number(2, 15, 45416.5, customDate) + biff::number(2, 16, 0, general) +
      biff::blank(2, 17, general) + biff::mulBlank(2, 18, 20, general) +
      biff::formulaNumber(2, 21, 6, general) + biff::formulaSpecial(2, 22, 0) +
      biff::stringResult("Ca-HCO3") + biff::formulaSpecial(2, 23, 1, 1) +
      biff::formulaSpecial(2, 24, 3) + biff::number(2, 25, 1e-20, general) +
      biff::number(2, 26, 0.1 + 0.2, general);
  AnalysisWorkbook workbook = openXls(builder.sheet("analize", body).file());
  // The filled flag is not the same as having a value: an empty string is a text yet not filled,
  // while three spaces and the number 0 are filled. Column 19 lies inside the MULBLANK range 18 to
  // 20, and column 27 has no record at all; both read as empty. Column 22 takes its text from the
  // STRING record after the formula.
  const struct {
    int column;
    CellValue value;
    bool filled;
  } kCases[] = {
      {1, CellValue::number(7.45), true},
      {2, CellValue::number(463450), true},
      {3, CellValue::number(-7.45), true},
      {4, CellValue::number(0.25), true},
      {5, CellValue::number(3), true},
      {6, CellValue::number(0.12), true},
      {7, CellValue::text("V-7"), true},
      {8, CellValue::text("Vodnjak Iška loka "), true},
      {9, CellValue::text(""), false},
      {10, CellValue::text("   "), true},
      {11, CellValue::text("µS/cm"), true},
      {12, CellValue::boolean(true), true},
      {13, CellValue::boolean(false), true},
      {14, CellValue::date(45416, DateSystem::k1900), true},
      {15, CellValue::date(45416.5, DateSystem::k1900), true},
      {16, CellValue::number(0), true},
      {17, CellValue::empty(), false},
      {19, CellValue::empty(), false},
      {21, CellValue::number(6), true},
      {22, CellValue::text("Ca-HCO3"), true},
      {23, CellValue::boolean(true), true},
      {24, CellValue::text(""), false},
      {25, CellValue::number(1e-20), true},
      {26, CellValue::number(0.1 + 0.2), true},
      {27, CellValue::empty(), false},
  };
  for (const auto& c : kCases) {
    const CellValue& value = workbook.cell(2, c.column);
    EXPECT_EQ(value, c.value) << "column " << c.column << ": " << value.text();
    EXPECT_EQ(value.isFilled(), c.filled) << "column " << c.column;
  }
  // The value keeps the full double, which is slightly more than 0.3, and the table above compares
  // it exactly. The rounding belongs to text() alone.
  EXPECT_EQ(workbook.cell(2, 26).text(), "0.3");
  EXPECT_EQ(workbook.cell(2, 3).text(), "-7.45");
  EXPECT_EQ(workbook.cell(2, 6).text(), "0.12");
}

// Each code is written twice, as an error cell in B3 and as a formula's result in C3, since the
// two come from different records. cell() throws for both, while rawCell() hands the error over as
// a value, so a caller can show it without catching anything.
TEST(XlsWorkbook, ErrorValuesFailWith15AndShowAsErrors) {
  const struct {
    std::uint8_t code;
    const char* text;
  } kCodes[] = {{0x00, "#NULL!"}, {0x07, "#DIV/0!"}, {0x0F, "#VALUE!"}, {0x17, "#REF!"},
                {0x1D, "#NAME?"}, {0x24, "#NUM!"},   {0x2A, "#N/A"}};
  for (const auto& c : kCodes) {
    AnalysisWorkbook workbook =
        openSheet(biff::error(3, 2, c.code) + biff::formulaSpecial(3, 3, 2, c.code));
    for (const int column : {2, 3}) {
      const Failure failure = failureOf([&] { workbook.cell(3, column); });
      EXPECT_EQ(failure.code(), FailureCode::kCellHoldsError) << c.text;
      EXPECT_TRUE(contains(failure.description(), std::string(column == 2 ? "B3" : "C3") +
                                                      " of sheet \"analize\" in test.xls"))
          << failure.description();
      EXPECT_TRUE(contains(failure.description(), c.text)) << failure.description();
      EXPECT_EQ(workbook.rawCell(3, column), CellValue::error(c.text));
    }
  }
}

// In E4 the formula announces a text, but the next record is a NUMBER. In A5 a shared formula
// record (0x04BC) stands between the formula and its STRING, which is a legal order, so the reader
// may not give up at the first record that is not a STRING. The failure belongs to E4 alone: its
// neighbour F4 reads, and rawCell() gives E4 as empty.
TEST(XlsWorkbook, AFormulaWhoseTextResultIsMissingFailsWith18) {
  // The STRING record that holds the text result is missing: the result is not stored.
  AnalysisWorkbook workbook = openSheet(
      biff::formulaSpecial(4, 5, 0) + biff::number(4, 6, 1) + biff::formulaSpecial(5, 1, 0) +
      biff::record(0x04BC, std::string(10, '\0')) + biff::stringResult("after the shared formula"));
  const Failure failure = failureOf([&] { workbook.cell(4, 5); });
  EXPECT_EQ(failure.code(), FailureCode::kNoFormulaResult);
  EXPECT_TRUE(contains(failure.description(), "E4 of sheet \"analize\"")) << failure.description();
  EXPECT_EQ(workbook.rawCell(4, 5), CellValue::empty());
  EXPECT_EQ(workbook.cell(4, 6), CellValue::number(1));
  EXPECT_EQ(workbook.cell(5, 1), CellValue::text("after the shared formula"));
}

// Formats 20 and 7 have no FORMAT record here, so their meaning comes from the built-in numbers: a
// time and a currency. Format 14 is built in as well but is given its own code. The d in "[Red]"
// is part of a colour and must not make a date of the number, whereas the bracketed h in
// "[h]:mm:ss" counts elapsed hours and does.
TEST(XlsWorkbook, DatesFollowTheFormatsAndTheDateSystem) {
  XlsBuilder builder;
  builder.date1904().format(14, "d.m.yyyy").format(166, "[Red]0.0").format(167, "[h]:mm:ss");
  const unsigned localizedBuiltIn = builder.xf(14);
  const unsigned colour = builder.xf(166);
  const unsigned elapsed = builder.xf(167);
  const unsigned time = builder.xf(20);
  const unsigned currency = builder.xf(7);
  AnalysisWorkbook workbook =
      openXls(builder
                  .sheet("analize",
                         biff::number(2, 1, 43950, localizedBuiltIn) +
                             biff::number(2, 2, 43950, colour) + biff::number(2, 3, 1.25, elapsed) +
                             biff::number(2, 4, 0.5, time) + biff::number(2, 5, 3, currency))
                  .file());
  EXPECT_EQ(workbook.cell(2, 1), CellValue::date(43950, DateSystem::k1904));
  EXPECT_EQ(workbook.cell(2, 2), CellValue::number(43950));
  EXPECT_EQ(workbook.cell(2, 3), CellValue::date(1.25, DateSystem::k1904));
  EXPECT_EQ(workbook.cell(2, 4), CellValue::date(0.5, DateSystem::k1904));
  EXPECT_EQ(workbook.cell(2, 5), CellValue::number(3));
  // The text of a date follows LC_TIME, so the locale is pinned for the comparison. In the 1904
  // system serial 43950 equals 43950 + 1462 = 45412 in the 1900 system, which is 30 April 2024.
  testing::ScopedLocale c(LC_TIME, "C");
  EXPECT_EQ(workbook.cell(2, 1).text(), "04/30/24");
}

// A format counts as boolean when it has exactly three sections, each a quoted text, the first two
// alike and the third different. These sections serve positive, negative and zero numbers, so all
// numbers but zero show one word and zero shows the other. The words may be in any language.
TEST(XlsWorkbook, NumbersUnderABooleanFormatAreTheBooleansTheyShow) {
  const struct {
    const char* code;
    bool isBoolean;
  } kCodes[] = {
      {"\"TRUE\";\"TRUE\";\"FALSE\"", true},
      {"\"PRAVILNO\";\"PRAVILNO\";\"NEPRAVILNO\"", true},
      {"\"TRUE\";\"TRUE\"", false},
      {"\"yes\";\"no\";\"zero\"", false},
      {"\"A\";\"A\";\"A\"", false},
      {"0.00;\"TRUE\";\"FALSE\"", false},
      {"\"TRUE\";\"TRUE\";\"FALSE\";@", false},
      {"General", false},
  };
  for (const auto& c : kCodes) EXPECT_EQ(xls::isBooleanFormatCode(c.code), c.isBoolean) << c.code;

  // LibreOffice writes a boolean formula's result so, and a boolean it keeps as a number.
  XlsBuilder builder;
  builder.format(165, "\"TRUE\";\"TRUE\";\"FALSE\"");
  builder.xf(0);
  const unsigned shownAsBoolean = builder.xf(165);
  AnalysisWorkbook workbook =
      openXls(builder
                  .sheet("analize", biff::formulaNumber(2, 1, 1, shownAsBoolean) +
                                        biff::number(2, 2, 0, shownAsBoolean) +
                                        biff::rk(2, 3, biff::rkInteger(-1), shownAsBoolean))
                  .file());
  // 1 and -1 both become true, since the positive and the negative section show the same word, and
  // 0 becomes false. The rule holds for a formula result, a NUMBER and an RK alike.
  EXPECT_EQ(workbook.cell(2, 1), CellValue::boolean(true));
  EXPECT_EQ(workbook.cell(2, 2), CellValue::boolean(false));
  EXPECT_EQ(workbook.cell(2, 3), CellValue::boolean(true));
  EXPECT_EQ(workbook.cell(2, 2).text(), "FALSE");
}

TEST(XlsWorkbook, SharedStringsGoOnAcrossContinueRecordsSwitchingCharacterWidth) {
  // Pieces of at most 40 bytes: each long text is split, and a piece that holds a č is written
  // as UTF-16 while the others are compressed, so the width changes both ways at CONTINUEs.
  const std::vector<std::string> strings = {
      "short",
      "a long text of plain letters that goes on and on",
      "plain start then čćžšđ in the middle and a plain end again",
      "ČŽŠ first, and a long plain tail after it, long enough",
      "",
      "after the empty one",
  };
  std::string body;
  for (std::size_t i = 0; i < strings.size(); ++i) {
    // Columns count from 1 and shared strings from 0, so string 0 lands in column A. Each string
    // has its own cell, and a string that ends at the wrong byte would also spoil those after it.
    body += biff::labelSst(2, static_cast<int>(i) + 1, static_cast<std::uint32_t>(i));
  }
  const std::string bytes = XlsBuilder().sst(strings, 40).sheet("analize", body).stream();
  // 0x3C is the low byte of the CONTINUE record type 0x003C, and none of the texts contains that
  // character. Without this check the test could pass on a table that fits in one record. It uses
  // stream(), the workbook's bytes before they are wrapped in a compound file.
  ASSERT_GT(std::count(bytes.begin(), bytes.end(), '\x3C'), 3);  // CONTINUE records were written
  AnalysisWorkbook workbook = openXls(XlsBuilder().sst(strings, 40).sheet("analize", body).file());
  for (std::size_t i = 0; i < strings.size(); ++i) {
    EXPECT_EQ(workbook.cell(2, static_cast<int>(i) + 1), CellValue::text(strings[i])) << i;
  }
}

// The table is built by hand: two counts, then for each string its length in characters, a flags
// byte, the number of runs if 0x08 is set, the phonetic size if 0x04 is set, the characters, the
// runs of 4 bytes each and the phonetic bytes. What follows the characters must be skipped by
// exactly its size, or the next string starts in the wrong place.
TEST(XlsWorkbook, RichAndPhoneticSharedStringsGiveTheirTextAlone) {
  // Flags 0x08: two formatting runs after the characters; 0x04: 6 bytes of phonetic data.
  std::string sst = biff::u32(3) + biff::u32(3);
  sst += biff::u16(4) + std::string(1, 0x08) + biff::u16(2) + "bold" + std::string(8, '\x01');
  sst += biff::u16(5) + std::string(1, 0x04) + biff::u32(6) + "kanji" + std::string(6, '\x02');
  // 0x0D sets 0x08, 0x04 and 0x01 together, the last meaning UTF-16. The 2 characters take 4
  // bytes, the single run 4 more and the phonetic data 2. The run count comes before the phonetic
  // size.
  sst += biff::u16(2) + std::string(1, 0x0D) + biff::u16(1) + biff::u32(2) + biff::u16(0x0160) +
         biff::u16(0x0107) + std::string(4, '\x03') + std::string(2, '\x04');
  const std::string file = XlsBuilder()
                               .globalsRecord(biff::record(0x00FC, sst))
                               .sheet("analize", biff::labelSst(1, 1, 0) + biff::labelSst(1, 2, 1) +
                                                     biff::labelSst(1, 3, 2))
                               .file();
  AnalysisWorkbook workbook = openXls(file);
  EXPECT_EQ(workbook.cell(1, 1), CellValue::text("bold"));
  EXPECT_EQ(workbook.cell(1, 2), CellValue::text("kanji"));
  EXPECT_EQ(workbook.cell(1, 3), CellValue::text("Šć"));
}

// The name is matched without case but reported as the file spells it. Both sheets have a value in
// A1, so reading 12 instead of 99 shows that the records come from the sheet that was found.
TEST(XlsWorkbook, TheSheetIsFoundWithoutRegardToCaseAmongOthers) {
  AnalysisWorkbook workbook = openXls(XlsBuilder()
                                          .sheet("Povzetek", biff::number(1, 1, 99))
                                          .sheet("ANALIZE", biff::number(1, 1, 12))
                                          .file());
  EXPECT_EQ(workbook.sheetName(), "ANALIZE");
  EXPECT_EQ(workbook.cell(1, 1), CellValue::number(12));

  const Failure missing =
      failureOf([] { openXls(XlsBuilder().sheet("List1", "").sheet("Podatki", "").file()); });
  EXPECT_EQ(missing.code(), FailureCode::kSheetNotFound);
  EXPECT_EQ(missing.description(),
            "Sheet \"analize\" not found in test.xls (sheets: List1, Podatki)");

  // The third argument is the sheet type, and 2 is a chart. The name matches, yet a chart has no
  // cells to read, so the code is the same as for a missing sheet while the description tells the
  // two apart.
  const Failure chart = failureOf([] { openXls(XlsBuilder().sheet("analize", "", 2).file()); });
  EXPECT_EQ(chart.code(), FailureCode::kSheetNotFound);
  EXPECT_TRUE(contains(chart.description(), "is a chart, not a worksheet")) << chart.description();
}

// The literals are split after "\x8E" because a hex escape takes in every hex digit that follows,
// and the a of "ale" would become part of it. The NUMBER record has the same form in both
// versions, so E12 needs no variant of its own.
TEST(XlsWorkbook, Biff5TextsAreInTheWorkbooksCodePage) {
  // Windows-1250: 0x9A š, 0xE8 č, 0x8E Ž, 0xB5 µ; the sheet name itself is "Analize" with no
  // byte above 0x7F, the texts of LABEL and STRING records are bytes.
  const std::string file =
      XlsBuilder()
          .biff5()
          .codePage(1250)
          .sheet5("Analize", biff::label5(12, 2,
                                          "Vodnjak I\x9A"
                                          "ka loka ") +
                                 biff::label5(12, 3,
                                              "\x8E"
                                              "ale\xE8") +
                                 biff::formulaSpecial(12, 4, 0) + biff::stringResult5("\xB5S/cm") +
                                 biff::number(12, 5, 7.45))
          .file();
  AnalysisWorkbook workbook = openXls(file);
  EXPECT_EQ(workbook.cell(12, 2), CellValue::text("Vodnjak Iška loka "));
  EXPECT_EQ(workbook.cell(12, 3), CellValue::text("Žaleč"));
  EXPECT_EQ(workbook.cell(12, 4), CellValue::text("µS/cm"));
  EXPECT_EQ(workbook.cell(12, 5), CellValue::number(7.45));

  // A sheet name in the code page, and Windows-1252 without a CODEPAGE record.
  AnalysisWorkbook named = AnalysisWorkbook::openNamedSheet(memoryByteSource(XlsBuilder()
                                                                                 .biff5()
                                                                                 .codePage(1250)
                                                                                 .sheet5("\x8E"
                                                                                         "ale\xE8",
                                                                                         "")
                                                                                 .file(),
                                                                             "t.xls"),
                                                            "žaleč");
  // The name asked for starts with a small ž and the stored one with byte 0x8E, a capital. The
  // match therefore works on decoded text and folds case beyond ASCII.
  EXPECT_EQ(named.sheetName(), "Žaleč");
  AnalysisWorkbook western =
      openXls(XlsBuilder().biff5().sheet5("analize", biff::label5(1, 1, "\xE9t\xE9")).file());
  EXPECT_EQ(western.cell(1, 1), CellValue::text("été"));
}

// Two failures are kept apart: 932 is a real code page whose double-byte texts are not decoded, so
// it is an unsupported format, while 4242 is no known code page and makes the workbook malformed.
TEST(XlsWorkbook, CodePagesNotReadFailClearly) {
  const Failure doubleByte = failureOf([] {
    openXls(
        XlsBuilder().biff5().codePage(932).sheet5("analize", biff::label5(1, 1, "\x82\xA0")).file())
        .cell(1, 1);
  });
  EXPECT_EQ(doubleByte.code(), FailureCode::kUnsupportedFormat);
  EXPECT_TRUE(contains(doubleByte.description(), "code page 932")) << doubleByte.description();
  // ASCII texts of such a workbook still read.
  EXPECT_EQ(
      openXls(XlsBuilder().biff5().codePage(932).sheet5("analize", biff::label5(1, 1, "pH")).file())
          .cell(1, 1),
      CellValue::text("pH"));
  // Here opening alone fails, although the sheet is empty and its name is plain ASCII: the number
  // is checked when the CODEPAGE record is read, not when a text needs it.
  const Failure unknown =
      failureOf([] { openXls(XlsBuilder().biff5().codePage(4242).sheet5("analize", "").file()); });
  EXPECT_EQ(unknown.code(), FailureCode::kMalformedWorkbook);
  EXPECT_TRUE(contains(unknown.description(), "CODEPAGE record")) << unknown.description();
}

// Record 0x002F in the globals marks an encrypted workbook. Its presence is enough: the 52 filler
// bytes are no real key data, and the failure comes while opening, before any cell is asked for.
TEST(XlsWorkbook, AnEncryptedWorkbookFailsWith11) {
  const std::string file =
      XlsBuilder()
          .globalsRecord(biff::record(0x002F, biff::u16(1) + std::string(52, 'x')))
          .sheet("analize", "")
          .file();
  const Failure failure = failureOf([&] { openXls(file, "/data/zaklenjen.xls"); });
  EXPECT_EQ(failure.code(), FailureCode::kPasswordProtected);
  EXPECT_EQ(failure.description(),
            "/data/zaklenjen.xls is protected by a password; save it without a password as .xlsx "
            "and try again");
}

TEST(XlsWorkbook, RowsAreReadInAnyOrderAndOutOfOrderRecordsAreFound) {
  // Some writers put cells down in the order a program wrote them: here row 3 before row 2, and
  // row 3 again after it. Every cell is found, and the rows ahead and behind read alike.
  // A cell written twice keeps its last value.
  AnalysisWorkbook workbook =
      openSheet(biff::number(3, 1, 31) + biff::number(2, 2, 22) + biff::number(3, 2, 32) +
                biff::number(7, 1, 70) + biff::number(7, 1, 71) + biff::number(2, 1, 21) +
                biff::formulaSpecial(2, 3, 0) + biff::stringResult("x"));
  // The cells are asked for in an order that goes forward and back, so a row already passed has to
  // be found again, together with the cells written for it later. C2 also needs its STRING record
  // kept with the formula at the very end of the sheet.
  EXPECT_EQ(workbook.cell(3, 1), CellValue::number(31));
  EXPECT_EQ(workbook.cell(3, 2), CellValue::number(32));
  EXPECT_EQ(workbook.cell(2, 1), CellValue::number(21));
  EXPECT_EQ(workbook.cell(2, 2), CellValue::number(22));
  EXPECT_EQ(workbook.cell(7, 1), CellValue::number(71));
  EXPECT_EQ(workbook.cell(2, 3), CellValue::text("x"));
  // The search includes the row it is given and skips rows without cells, so from 4 it finds 7. 0
  // means that no row is left, which is unambiguous because rows count from 1.
  EXPECT_EQ(workbook.nextRowWithCells(4), 7);
  EXPECT_EQ(workbook.nextRowWithCells(8), 0);
}

// The rows ascend here, but inside row 2 column 3 is written twice and column 2 comes after it.
// The last value has to win by its place in the file even when the columns must be put in order.
TEST(XlsWorkbook, ACellWrittenTwiceInOrderedRowsKeepsItsLastValue) {
  AnalysisWorkbook workbook =
      openSheet(biff::number(2, 1, 1) + biff::number(2, 3, 3) + biff::number(2, 3, 4) +
                biff::number(2, 2, 2) + biff::number(3, 1, 5));
  EXPECT_EQ(workbook.cell(2, 1), CellValue::number(1));
  EXPECT_EQ(workbook.cell(2, 2), CellValue::number(2));
  EXPECT_EQ(workbook.cell(2, 3), CellValue::number(4));
  EXPECT_EQ(workbook.cell(3, 1), CellValue::number(5));
}

TEST(XlsWorkbook, ManyRowsInRegularSectorsReadAheadAndBehind) {
  XlsBuilder builder;
  builder.sst({"first", "second"});
  std::string body;
  // The ROW records alone come to 18 bytes each, 54000 in all, far above the 4096 cutoff of the
  // mini stream. Apart from the row number they hold zeros, so the column bounds in them say
  // nothing about the cells that follow. Odd rows name string 1 and even rows string 0.
  for (int row = 1; row <= 3000; ++row) {
    body += biff::record(0x0208, biff::u16(static_cast<unsigned>(row - 1)) + std::string(12, '\0'));
    body += biff::number(row, 1, row) + biff::labelSst(row, 2, row % 2) +
            biff::mulRk(row, 53, {{0, biff::rkCents(row)}, {0, biff::rkInteger(-row)}});
  }
  // A chart embedded in the sheet nests a substream, whose records are not the sheet's cells.
  body += biff::record(0x0809, biff::u16(0x0600) + biff::u16(0x0020) + std::string(12, '\0')) +
          biff::number(1, 1, -1) + biff::record(0x000A, "");
  AnalysisWorkbook workbook = openXls(builder.sheet("analize", body).file());
  // The order jumps back and forth across the sheet. Row 1 is the telling one: the nested
  // substream also writes A1, with -1, and since the last value of a cell wins, taking its records
  // for the sheet's would turn 1 into -1. Column 55 lies just past the two MULRK columns 53 and
  // 54.
  for (const int row : {2999, 12, 3000, 1, 1500}) {
    EXPECT_EQ(workbook.cell(row, 1), CellValue::number(row));
    EXPECT_EQ(workbook.cell(row, 2), CellValue::text(row % 2 == 1 ? "second" : "first"));
    EXPECT_EQ(workbook.cell(row, 53).text(), formatNumber(row / 100.0));
    EXPECT_EQ(workbook.cell(row, 54), CellValue::number(-row));
    EXPECT_EQ(workbook.cell(row, 55), CellValue::empty());
  }
  EXPECT_EQ(workbook.cell(3001, 1), CellValue::empty());
  EXPECT_EQ(workbook.nextRowWithCells(3000), 3000);
  EXPECT_EQ(workbook.nextRowWithCells(3001), 0);
}

TEST(XlsWorkbook, HostileRecordsFailWith14NamingTheRecord) {
  XlsBuilder lying;
  // The table holds two strings while its header claims five; 8224 is the largest size of a
  // record's data. Index 3 used below lies within the claim but beyond what is there, so checking
  // it against the header's count would not be enough.
  lying.sst({"one", "two"}, 8224, 5);
  // Some numbers behind the texts expected: a NUMBER record needs 14 bytes (row, column, XF and an
  // 8-byte double) and gets 9. The MULRK record names columns 2 to 9 counted from 0, which the
  // message gives as 3 to 10; they need 8 numbers and it holds 1. Error code 0x55 is 85 in
  // decimal. The STRING record claims 50 characters and has the 5 of "short".
  const struct {
    const char* name;
    std::string file;
    std::string mention;
  } kCases[] = {
      {"SST count lies", lying.sheet("analize", biff::labelSst(2, 1, 3)).file(),
       "Cell A2 of sheet \"analize\" in test.xls (the LABELSST record at offset"},
      {"SST count lies, holds", XlsBuilder().sst({"one", "two"}, 8224, 5).sheet("analize", biff::labelSst(2, 1, 3)).file(),
       "claims 5 strings, holds only 2"},
      {"index past the SST", XlsBuilder().sst({"one"}).sheet("analize", biff::labelSst(2, 1, 1)).file(),
       "names shared string 1, but the shared strings table holds 1"},
      {"no SST", XlsBuilder().sheet("analize", biff::labelSst(2, 1, 0)).file(),
       "names shared string 0"},
      {"record past the stream", XlsBuilder().sheet("analize", biff::u16(0x0203) + biff::u16(400) + "xx").file(),
       "NUMBER record at offset"},
      {"field past the record", XlsBuilder().sheet("analize", biff::record(0x0203, std::string(9, '\0'))).file(),
       "too short for its fields"},
      {"MULRK columns", XlsBuilder().sheet("analize", biff::record(0x00BD, biff::u16(0) + biff::u16(2) + biff::u16(0) + biff::u32(2) + biff::u16(9))).file(),
       "holds 1 numbers for the columns 3 to 10"},
      {"XF past the table", XlsBuilder().sheet("analize", biff::number(1, 1, 1, 9)).file(),
       "names cell format (XF) 9, but the workbook has 2"},
      {"error code", XlsBuilder().sheet("analize", biff::error(1, 1, 0x55)).file(),
       "error code 85"},
      {"formula result type", XlsBuilder().sheet("analize", biff::formulaSpecial(1, 1, 7)).file(),
       "unknown type 7"},
      {"not a number", XlsBuilder().sheet("analize", biff::number(1, 1, std::nan(""))).file(),
       "not a number"},
      {"text past its STRING", XlsBuilder().sheet("analize", biff::formulaSpecial(1, 1, 0) + biff::record(0x0207, biff::u16(50) + std::string(1, '\0') + "short")).file(),
       "ends inside a text of 50 characters, after 5"},
      {"no EOF in the globals", [] {
         const std::string bof =
             biff::record(0x0809, biff::u16(0x0600) + biff::u16(5) + std::string(12, '\0'));
         // The stream consists of a BOF and a CODEPAGE record and then stops, so the reader runs
         // out of bytes while still inside the globals.
         return CompoundFileBuilder().stream("Workbook", bof + biff::record(0x0042, biff::u16(1200))).bytes();
       }(), "ends before the workbook globals' EOF record"},
      {"no EOF in the sheet", [] {
         std::string stream = XlsBuilder().sheet("analize", biff::number(1, 1, 1)).stream();
         // The last 4 bytes are the sheet's EOF record, a type and a length of 0. Cutting them off
         // leaves every cell whole, and the workbook must still be refused, since the sheet may
         // have lost cells.
         return CompoundFileBuilder().stream("Workbook", stream.substr(0, stream.size() - 4)).bytes();
       }(), "ends without its EOF record"},
      {"sheet offset", [] {
         std::string stream = XlsBuilder().sheet("analize", "").stream();
         // 0x0085 is the type of the record that describes a sheet. The explicit length 2 keeps
         // the zero byte, at which a plain C string would end.
         const std::size_t at = stream.find(std::string("\x85\x00", 2));
         // Past the 4 bytes of type and length, the record starts with the offset of the sheet's
         // BOF. Offset 3 lies inside the very first record of the stream.
         patch32(stream, at + 4, 3);
         return CompoundFileBuilder().stream("Workbook", stream).bytes();
       }(), "where no BOF record lies"},
  };
  // Some cases put their fault in row 2 and others in row 1, so both cells are asked for. Opening
  // stands inside the lambda too, because faults in the globals can show before any cell is read.
  for (const auto& c : kCases) {
    const Failure failure = failureOf([&] {
      AnalysisWorkbook workbook = openXls(c.file);
      workbook.cell(2, 1);
      workbook.cell(1, 1);
    });
    EXPECT_EQ(failure.code(), FailureCode::kMalformedWorkbook)
        << c.name << ": " << failure.description();
    EXPECT_TRUE(contains(failure.description(), c.mention))
        << c.name << ": " << failure.description();
  }
}

// 32767 characters is the most a cell can hold, so the two texts lie on either side of the limit.
// The failure belongs to A1 alone, and A2 reads after it. The size in bytes equals the number of
// characters because the text is ASCII.
TEST(XlsWorkbook, ATextBeyondACellsLimitFailsWith17) {
  AnalysisWorkbook workbook = openSheet(biff::label(1, 1, std::string(32768, 'x')) +
                                        biff::label(2, 1, std::string(32767, 'x')));
  EXPECT_EQ(failureOf([&] { workbook.cell(1, 1); }).code(), FailureCode::kCellTextTooLong);
  EXPECT_EQ(workbook.cell(2, 1).text().size(), 32767u);
}

// Both files are sound compound files with a stream of an expected name, so the refusal rests on
// the first record: a BOF with version 0x0400, or no BOF at all. These count as an unsupported
// format and not as a malformed workbook.
TEST(XlsWorkbook, OtherVersionsAndStreamsAreRefused) {
  const Failure biff4 = failureOf([] {
    openXls(CompoundFileBuilder()
                .stream("Book", biff::record(0x0809, biff::u16(0x0400) + biff::u16(5)) +
                                    biff::record(0x000A, ""))
                .bytes());
  });
  EXPECT_EQ(biff4.code(), FailureCode::kUnsupportedFormat);
  EXPECT_TRUE(contains(biff4.description(), "save it as .xlsx")) << biff4.description();
  const Failure noBof = failureOf(
      [] { openXls(CompoundFileBuilder().stream("Workbook", std::string(100, 'x')).bytes()); });
  EXPECT_EQ(noBof.code(), FailureCode::kUnsupportedFormat);
}

// tests/data/workbooks/libreoffice_kinds.xls, saved by LibreOffice Calc 7.4 (see the README
// there): the values and formula results that a library read as empty must read as they show.
TEST(XlsWorkbook, AWorkbookSavedByLibreOfficeReadsAsItShows) {
  // This test opens a path on disk, where the others hand over bytes in memory. A time alone is a
  // fraction of a day: 0.4375 * 24 = 10.5 hours, or 10:30.
  AnalysisWorkbook workbook = AnalysisWorkbook::open(
      std::filesystem::path(QUENBRAX_TEST_WORKBOOKS) / "libreoffice_kinds.xls");
  EXPECT_EQ(workbook.sheetName(), "Analize");
  const struct {
    int column;
    CellValue value;
  } kCases[] = {
      {1, CellValue::text("V-7")},
      {2, CellValue::number(7.45)},
      {3, CellValue::number(6)},       // =2*3
      {5, CellValue::boolean(true)},   // =A1="V-7": 1 under the format "TRUE";"TRUE";"FALSE"
      {7, CellValue::boolean(false)},  // the constant FALSE
      {8, CellValue::date(45416, DateSystem::k1900)},   // 4.5.2024
      {9, CellValue::date(0.4375, DateSystem::k1900)},  // 10:30
      {10, CellValue::text("")},                        // =""
      {12, CellValue::text("Vodnjak Iška loka ")},
      {14, CellValue::number(-0.012)},
      {15, CellValue::number(1e-20)},
      {16, CellValue::number(463450)},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(workbook.cell(1, c.column), c.value) << "column " << c.column;
  }
  // LibreOffice 7.4 stores the text results of ="text" and =CONCATENATE("Ca";"-HCO3") as the
  // number 0, with no STRING record (so does a recalculation before saving): the reader gives
  // what the file stores.
  EXPECT_EQ(workbook.cell(1, 4), CellValue::number(0));
  EXPECT_EQ(workbook.cell(1, 13), CellValue::number(0));
  // rawCell() is used for the errors because cell() would throw, as the check two lines below
  // confirms for F1.
  EXPECT_EQ(workbook.rawCell(1, 6), CellValue::error("#DIV/0!"));  // =1/0
  EXPECT_EQ(workbook.rawCell(1, 11), CellValue::error("#N/A"));    // =NA()
  EXPECT_EQ(failureOf([&] { workbook.cell(1, 6); }).code(), FailureCode::kCellHoldsError);
  // 349 rows of texts, UTF-16 and compressed by turns, fill a shared strings table that goes on
  // in CONTINUE records.
  for (int row = 2; row <= 350; ++row) {
    // Even rows hold letters outside Latin-1 and need UTF-16, odd rows are plain, so the width
    // changes at every string. The row number makes each text unique, and a string taken from the
    // wrong place in the table cannot pass for the right one.
    const std::string text = row % 2 == 0 ? "Žaleč vzorec " + std::to_string(row) + " čćžšđ"
                                          : "plain sample " + std::to_string(row) + " of the well";
    // ASSERT stops at the first wrong row: once one shared string is misread, those after it would
    // likely fail as well and bury the row where the trouble starts.
    ASSERT_EQ(workbook.cell(row, 1), CellValue::text(text)) << row;
    ASSERT_EQ(workbook.cell(row, 2), CellValue::number(row)) << row;
  }
  EXPECT_EQ(workbook.nextRowWithCells(351), 0);
}

}  // namespace
}  // namespace quenbrax
