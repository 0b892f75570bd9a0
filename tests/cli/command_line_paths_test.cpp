// quenbrax-convert given paths through folders whose names are not ASCII: the arguments reach the
// run as the system passed them (on Windows the UTF-16 command line, which the ANSI code page
// would narrow: "č" to "c"), and the paths it prints reach a file as UTF-8.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "child_process.h"
#include "files/path_text.h"
#include "xlsx_fixture.h"

namespace quenbrax {
namespace {

using testing::filesIn;
using testing::reportedFailureNumber;
using testing::runChild;
using testing::TempDir;
using testing::XlsxFixture;

const std::string kFolder = "vzorci \xC4\x8D\xC5\xA1\xC5\xBE";  // "vzorci čšž"
// Standard output is text: on Windows its line ends are CR LF.
#if defined(_WIN32)
const std::string kLineEnd = "\r\n";
#else
const std::string kLineEnd = "\n";
#endif

class CommandLinePaths : public ::testing::Test {
 protected:
  CommandLinePaths() : folder_(work_ / kFolder) {
    std::filesystem::create_directory(folder_);
    XlsxFixture fixture(folder_ / std::u8string(u8"anali\u017Ee.xlsx"));
    fixture.sheet("analize").text(12, 3, "V-7").number(12, 13, 7.45).number(12, 53, 0.12);
    fixture.save();
  }

  TempDir work_;     // the folder of the workbook
  TempDir scratch_;  // the captured output streams
  std::filesystem::path folder_;
};

TEST_F(CommandLinePaths, AnAbsolutePathThroughTheFolderConvertsAndPrintsTheOutputAsUtf8) {
  const std::string workbook = pathText(folder_ / std::u8string(u8"anali\u017Ee.xlsx"));
  const testing::ChildOutcome outcome =
      runChild(QUENBRAX_CONVERT_PATH, {workbook, "12"}, scratch_.path(), scratch_.path());
  ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
  EXPECT_EQ(outcome.out, pathText(folder_ / "ID_V-7-row_12.phrq") + kLineEnd);
  EXPECT_EQ(filesIn(folder_), (std::set<std::string>{"anali\xC5\xBE"
                                                     "e.xlsx",
                                                     "ID_V-7-row_12.phrq"}));
}

TEST_F(CommandLinePaths, ARelativePathFromTheFolderConverts) {
  const testing::ChildOutcome outcome = runChild(QUENBRAX_CONVERT_PATH,
                                                 {"anali\xC5\xBE"
                                                  "e.xlsx",
                                                  "12"},
                                                 folder_, scratch_.path());
  ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
  EXPECT_EQ(outcome.out, pathText(folder_ / "ID_V-7-row_12.phrq") + kLineEnd);
}

// The failure's description names the path as given, in UTF-8.
TEST_F(CommandLinePaths, AFailureNamesThePathInUtf8) {
  const std::string missing = pathText(folder_ / std::u8string(u8"\u0161e ni.xlsx"));
  const testing::ChildOutcome outcome =
      runChild(QUENBRAX_CONVERT_PATH, {missing, "12"}, scratch_.path(), scratch_.path());
  EXPECT_EQ(outcome.exitCode, 1);
  EXPECT_EQ(reportedFailureNumber(outcome.err), 2) << outcome.err;
  EXPECT_NE(outcome.err.find(missing), std::string::npos) << outcome.err;
}

}  // namespace
}  // namespace quenbrax
