// Legacy .xls workbooks built to cost memory or time: a sheet of 65,536 rows whose cells come
// column by column instead of row by row, read as a list of every row; a shared strings table of
// 200,000 strings that claims four billion; a sector chain that loops. quenbrax-convert runs on
// each in a child process, which must end as the table says, in bounded memory and time.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "child_process.h"
#include "xls_builder.h"
#include "xlsx_fixture.h"

namespace quenbrax {
namespace {

using testing::TempDir;
namespace biff = testing::biff;

// What a run may take beyond the floor: the peak of a run that reads no workbook, from the same
// state of this process (a child's peak counts what the parent held when it forked).
constexpr long long kPeakRssBoundKiB = 64 * 1024;

// AddressSanitizer keeps freed blocks in a quarantine of up to 256 MiB, so a run that reads many
// rows peaks by that much whatever the reader holds: the bound says nothing in such a build.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPeakMeasuresTheReader = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPeakMeasuresTheReader = false;
#else
constexpr bool kPeakMeasuresTheReader = true;
#endif
#else
constexpr bool kPeakMeasuresTheReader = true;
#endif

// 65,535 analyses in columns 1 to 8, written column by column: the identifier in column 3 (a
// shared string), numbers elsewhere.
std::string columnByColumn() {
  testing::XlsBuilder builder;
  std::vector<std::string> identifiers;
  for (int row = 2; row <= 65536; ++row) identifiers.push_back("V-" + std::to_string(row));
  builder.sst(identifiers);
  std::string body;
  for (int column = 1; column <= 8; ++column) {
    for (int row = 2; row <= 65536; ++row) {
      body += column == 3 ? biff::labelSst(row, 3, static_cast<std::uint32_t>(row - 2))
                          : biff::number(row, column, row + column / 100.0);
    }
  }
  return builder.sheet("analize", body).file();
}

// 200,000 strings under a claim of 4,294,967,295; row 2 names the last one, row 3 one the
// table lacks.
std::string lyingStrings() {
  std::vector<std::string> strings;
  for (int i = 0; i < 200000; ++i) strings.push_back("s" + std::to_string(i));
  testing::XlsBuilder builder;
  builder.sst(strings, 8224, 0xFFFFFFFF - 0);
  return builder
      .sheet("analize", biff::labelSst(2, 3, 199999) + biff::number(2, 13, 7.45) +
                            biff::labelSst(3, 3, 250000))
      .file();
}

// The chain of the workbook stream loops back to its own first sector.
std::string loopingChain() {
  std::string stream = testing::XlsBuilder().sheet("analize", biff::number(2, 13, 7)).stream();
  stream.resize(stream.size() + 20000, '\0');  // regular sectors, not the mini stream
  testing::CompoundFileBuilder builder;
  builder.stream("Workbook", stream);
  testing::CompoundFileBuilder::Layout layout = builder.build();
  const std::vector<std::uint32_t>& chain = layout.sectors.at("Workbook");
  testing::patch32(layout.bytes, layout.fatOffset + 4 * chain[20], chain[0]);
  return layout.bytes;
}

TEST(XlsBounds, HostileAndLargeWorkbooksEndInBoundedMemoryAndTime) {
  const struct {
    const char* name;
    std::string (*bytes)();  // made for the run alone, so that the children's peak is their own
    std::string row;
    int exitCode;
    int number;            // the failure number when exitCode is 1
    std::string fileLeft;  // the output file the run leaves
  } kCases[] = {
      {"65,536 rows column by column, every row", columnByColumn, "2-", 0, 0,
       "w_rows_2-65536.phrq"},
      {"65,536 rows column by column, the last row", columnByColumn, "65536", 0, 0,
       "ID_V-65536-row_65536.phrq"},
      {"strings that claim four billion, the last one", lyingStrings, "2", 0, 0,
       "ID_s199999-row_2.phrq"},
      // The first name: the path without its last five characters ("w.xls"), then .phrq.
      {"strings that claim four billion, one past them", lyingStrings, "3", 1, 14, ".phrq"},
      {"a sector chain that loops", loopingChain, "2", 1, 14, ""},
  };
  for (const auto& c : kCases) {
    TempDir work;
    TempDir scratch;
    std::size_t size = 0;
    {
      const std::string bytes = c.bytes();
      size = bytes.size();
      testing::writeFile(work / "w.xls", bytes);
    }
    testing::ChildLimits limits;
    limits.killAfterSeconds = 120;
    const long long floorKiB =
        testing::runChild(QUENBRAX_CONVERT_PATH, {"--version"}, work.path(), scratch.path())
            .peakRssKiB;
    const testing::ChildOutcome outcome = testing::runChild(QUENBRAX_CONVERT_PATH, {"w.xls", c.row},
                                                            work.path(), scratch.path(), limits);
    EXPECT_EQ(outcome.signal, 0) << c.name;
    EXPECT_EQ(outcome.exitCode, c.exitCode) << c.name << ": " << outcome.err;
    if (c.exitCode == 1) {
      EXPECT_EQ(testing::reportedFailureNumber(outcome.err), c.number) << c.name << outcome.err;
    }
    if (!c.fileLeft.empty()) {
      EXPECT_TRUE(std::filesystem::exists(work / c.fileLeft)) << c.name << ": " << outcome.out;
    }
    if (kPeakMeasuresTheReader)
      EXPECT_LT(outcome.peakRssKiB - floorKiB, kPeakRssBoundKiB) << c.name;
    std::cout << "[ figures  ] " << c.name << ": peak " << outcome.peakRssKiB / 1024
              << " MiB (floor " << floorKiB / 1024 << " MiB), " << size / 1024 << " KiB file\n";
  }
}

}  // namespace
}  // namespace quenbrax
