// The run on examples/vzorci.ods and examples/vzorci.xls, as the desktop program runs it: the rows
// it converts and the sheet it shows are those of examples/vzorci.xlsx, from which LibreOffice
// saved both.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "run/conversion_run.h"
#include "scripted_host.h"
#include "xlsx_fixture.h"

namespace quenbrax {
namespace {

using testing::readFile;
using testing::ScriptedHost;
using testing::TempDir;

// What a run leaves, held as plain values so that two runs can be compared after their folders and
// hosts are gone. An empty failure means the host was told of none; an empty output means no file
// was left, or an empty one.
struct RunResult {
  std::string output;
  SheetRows shown;
  std::string failure;
};

// Each call works on a copy in its own folder, so the files of one run never meet those of
// another. The output is read before returning, while that folder is still in scope.
RunResult runOn(const std::string& workbook, const std::string& answer) {
  TempDir dir;
  std::filesystem::copy_file(std::filesystem::path(QUENBRAX_EXAMPLES_DIR) / workbook,
                             dir / workbook);
  ScriptedHost host(dir / workbook, answer);
  host.rowsToShow = 1000;
  ConversionRun run;
  run.run(host);
  RunResult result;
  if (host.failure) result.failure = host.failure->description();
  if (run.outputLeft()) result.output = readFile(*run.outputLeft());
  result.shown = host.shownRows;
  return result;
}

TEST(ConversionRunOnOtherFormats, TheOdsAndXlsExamplesGiveTheXlsxExamplesFilesAndView) {
  for (const char* workbook : {"vzorci.ods", "vzorci.xls"})
    for (const char* answer : {"12", "2", "24", "2-24"}) {
      SCOPED_TRACE(std::string(workbook) + " " + answer);
      const RunResult other = runOn(workbook, answer);
      const RunResult xlsx = runOn("vzorci.xlsx", answer);
      // Two runs that failed alike would also compare equal, so failures and an empty output are
      // ruled out first.
      EXPECT_EQ(other.failure, "");
      EXPECT_EQ(xlsx.failure, "");
      EXPECT_FALSE(other.output.empty());
      EXPECT_EQ(other.output, xlsx.output);
      // Fatal on a mismatch, because the loop below indexes both views with one row number.
      ASSERT_EQ(other.shown.cells.size(), xlsx.shown.cells.size());
      EXPECT_EQ(other.shown.cells.size(), 24u);
      for (std::size_t row = 0; row < other.shown.cells.size(); ++row) {
        // Index 0 is sheet row 1, so index 23 is reported as row 24.
        EXPECT_EQ(other.shown.cells[row], xlsx.shown.cells[row]) << "sheet row " << row + 1;
      }
      EXPECT_EQ(other.shown.stoppedBecause, "");
    }
}

}  // namespace
}  // namespace quenbrax
