// The real workbooks in the shared samples folder, saved by Excel, LibreOffice, Numbers, Google
// Sheets, WPS, openpyxl, Apache POI and others: each opens and gives the text forms the XML and
// the samples' README call for. Skipped when the folder is absent.
#include <gtest/gtest.h>

#include <clocale>
#include <optional>
#include <string>

#include "failure.h"
#include "scoped_locale.h"
#include "workbook/analysis_workbook.h"
#include "xlsx_fixture.h"

namespace quenbrax {
namespace {

using Kind = CellValue::Kind;

// GoogleTest builds a new fixture object for each test, so the folder is looked up and the time
// locale set afresh every time, and neither outlives the test that needed it.
class SampleWorkbooks : public ::testing::Test {
 protected:
  // GTEST_SKIP returns from SetUp at once and keeps the test body from running. On that path
  // cTime_ stays empty, and no test sees an empty dir_.
  void SetUp() override {
    dir_ = testing::samplesDir();
    if (dir_.empty()) GTEST_SKIP() << "no samples folder";
    cTime_.emplace(LC_TIME, "C");  // date texts as %x %X give them in the C locale
  }
  // Only joins the name to the folder. It does not check that the file exists, so a missing sample
  // shows up when the workbook is opened.
  std::filesystem::path sample(const char* name) const { return dir_ / name; }

  std::filesystem::path dir_;
  // Optional so that the locale is changed in SetUp, after the skip check, and not when the
  // fixture is constructed.
  std::optional<testing::ScopedLocale> cTime_;
};

// Kind and text are both compared because the text alone can be ambiguous: A2 of types.xlsx is
// kEmpty and A3 of 59746_NoRowNums.xlsx is kText, yet both give "". The sheet "asia" is found
// although the workbook spells it "Asia", so the lookup ignores case.
TEST_F(SampleWorkbooks, GiveTheTextFormsOfTheirCells) {
  const struct {
    const char* file;
    const char* sheet;
    // Used only in the trace message. The read goes by row and column, both counted from 1, so the
    // three must be kept in step by hand: G3 is row 3, column 7.
    const char* cell;
    int row;
    int column;
    Kind kind;
    // Expected numbers here have at most 15 significant digits, as in 18.6767045785292. Non-ASCII
    // text is written as UTF-8 bytes, and a \x escape swallows every hex digit after it, so a
    // literal going on with a letter from a to f would have to be split.
    const char* text;
  } kCases[] = {
      {"TestDoublePrecision.xlsx", "Precision", "B3", 3, 2, Kind::kNumber, "3.14159265358979"},
      {"TestDoublePrecision.xlsx", "Precision", "B4", 4, 2, Kind::kNumber, "-3.14159265358979"},
      {"TestDoublePrecision.xlsx", "Precision", "B5", 5, 2, Kind::kNumber, "3.14159265358979E-300"},
      {"TestDoublePrecision.xlsx", "Precision", "B8", 8, 2, Kind::kNumber,
       "-3.14159265358979E+300"},
      {"Test_Issue_DateFormatButNotDate.xlsx", "Sheet1", "D2", 2, 4, Kind::kDate, "12/10/13"},
      {"Test_Issue_DateFormatButNotDate.xlsx", "Sheet1", "C2", 2, 3, Kind::kNumber, "3"},
      {"Test_Issue_DateFormatButNotDate.xlsx", "Sheet1", "E2", 2, 5, Kind::kText, "red"},
      {"has_x000D_.xlsx", "Sheet1", "A1", 1, 1, Kind::kText, "ABC DEF"},
      {"phonetic_text.xlsx", "Sheet1", "A1", 1, 1, Kind::kText, "\xE6\xBC\xA2\xE5\xAD\x97"},
      {"phonetic_text.xlsx", "Sheet1", "A2", 2, 1, Kind::kText,
       "\xE6\xBC\xA2\xE5\xAD\x97withColor"},
      {"whitespace-xlsx.xlsx", "whitespace", "A1", 1, 1, Kind::kText, " <-space, space-> "},
      {"whitespace-xlsx.xlsx", "whitespace", "A4", 4, 1, Kind::kText, "\t   \t"},
      {"whitespace-xlsx.xlsx", "whitespace", "A7", 7, 1, Kind::kText, "tab->\t"},
      {"Test_git_issue_385_backslash.xlsx", "Sheet1", "A2", 2, 1, Kind::kText, "10x10"},
      {"Test_git_issue_385_backslash.xlsx", "Sheet1", "G3", 3, 7, Kind::kText, "10x17"},
      {"sheet-xml-lookup.xlsx", "Africa", "A2", 2, 1, Kind::kText, "Algeria"},
      {"sheet-xml-lookup.xlsx", "Oceania", "A2", 2, 1, Kind::kText, "Australia"},
      {"sheet-xml-lookup.xlsx", "asia", "B2", 2, 2, Kind::kText, "Asia"},
      {"date_1904.xlsx", "Sheet1", "A1", 1, 1, Kind::kDate, "01/01/21"},
      {"date_1904.xlsx", "Sheet1", "B1", 1, 2, Kind::kNumber, "15"},
      {"date_iso.xlsx", "Sheet", "A2", 2, 1, Kind::kDate, "01/01/21 10:10:10"},
      {"date_iso.xlsx", "Sheet", "A3", 3, 1, Kind::kDate, "10:10:10"},
      {"dates-leap-year-1900-xlsx.xlsx", "for_testing", "A4", 4, 1, Kind::kDate,
       "02/28/00 08:00:00"},
      {"dates-leap-year-1900-xlsx.xlsx", "for_testing", "C2", 2, 3, Kind::kBoolean, "TRUE"},
      {"color-date-xlsx.xlsx", "Sheet1", "A1", 1, 1, Kind::kNumber, "0"},
      {"types.xlsx", "guess_me", "B2", 2, 2, Kind::kBoolean, "TRUE"},
      {"types.xlsx", "guess_me", "C2", 2, 3, Kind::kDate, "02/27/17"},
      {"types.xlsx", "guess_me", "A2", 2, 1, Kind::kEmpty, ""},
      {"write.xlsx", "Sheet1", "D3", 3, 4, Kind::kNumber, "0.3"},
      {"write.xlsx", "Sheet1", "C3", 3, 3, Kind::kDate, "02/19/14"},
      {"write.xlsx", "Sheet1", "B2", 2, 2, Kind::kBoolean, "FALSE"},
      {"Test_googlesourced.xlsx", "Sheet 1", "A2", 2, 1, Kind::kNumber, "9583638582"},
      {"Test_googlesourced.xlsx", "Sheet 1", "E2", 2, 5, Kind::kText, "April 1st 2013"},
      {"numbers-export.xlsx", "Sheet 1", "A1", 1, 1, Kind::kText, "Sheet 1"},
      {"numbers-export.xlsx", "Sheet 2", "B2", 2, 2, Kind::kText, "Sheet 2"},
      {"NoDimensionOrCellReferenceAttribute.xlsx", "Continent", "B2", 2, 2, Kind::kText,
       "GPR 250 EUR"},
      {"NoDimensionOrCellReferenceAttribute.xlsx", "Continent", "H2", 2, 8, Kind::kNumber,
       "18.6767045785292"},
      {"59746_NoRowNums.xlsx", "Features", "A2", 2, 1, Kind::kBoolean, "TRUE"},
      {"59746_NoRowNums.xlsx", "Features", "I2", 2, 9, Kind::kNumber, "259103.248642121"},
      {"59746_NoRowNums.xlsx", "Features", "A3", 3, 1, Kind::kText, ""},
      {"no-styles-or-sharedStrings-parts.xlsx", "Sheet1", "C2", 2, 3, Kind::kNumber, "0.143292665"},
      {"nonstandard-xml-ns-prefix.xlsx", "Sheet1", "B3", 3, 2, Kind::kNumber, "4"},
      {"Test255x10.xlsx", "Sheet1", "C2", 2, 3, Kind::kNumber, "1"},
      {"Test_num_double_date_bool_string.xlsx", "Sheet1", "F1", 1, 6, Kind::kDate,
       "05/07/09 11:01:02"},
      {"Test_git_issue_694_TimeSpan.xlsx", "Feuilles de temps et activit\xC3\xA9s", "B2", 2, 2,
       Kind::kText, "-13:57"},
  };
  for (const auto& c : kCases) {
    // Names the file and cell in any failure below, since all cases share the same two
    // expectations.
    SCOPED_TRACE(std::string(c.file) + " " + c.cell);
    // Opened anew for each case, so no case depends on cells read by an earlier one.
    AnalysisWorkbook workbook =
        AnalysisWorkbook::openNamedSheet(fileByteSource(sample(c.file)), c.sheet);
    const CellValue value = workbook.cell(c.row, c.column);
    EXPECT_EQ(value.kind(), c.kind);
    EXPECT_EQ(value.text(), c.text);
  }
}

// The two readers differ on error cells: cell() throws a Failure, while rawCell() hands back the
// error as a value.
TEST_F(SampleWorkbooks, ErrorValuesFailTheRead) {
  AnalysisWorkbook workbook =
      AnalysisWorkbook::openNamedSheet(fileByteSource(sample("errors.xlsx")), "Feuil1");
  // Listed in sheet order, so row 1 holds the first code and row 3 holds kCodes[2], "#VALUE!".
  const char* kCodes[] = {"#DIV/0!", "#NAME?", "#VALUE!", "#NULL!", "#REF!", "#NUM!", "#N/A"};
  for (int row = 1; row <= 7; ++row) {
    try {
      workbook.cell(row, 1);
      // Records the failure without leaving the loop, so the remaining rows are still checked.
      ADD_FAILURE() << "row " << row << " gave a value";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.code(), FailureCode::kCellHoldsError);
      // The trailing space ends the reference, so that "Cell A1 " cannot match a message about
      // A10.
      EXPECT_NE(failure.description().find("Cell A" + std::to_string(row) + " "),
                std::string::npos);
      EXPECT_NE(failure.description().find(kCodes[row - 1]), std::string::npos);
    }
    // Runs after the exception was caught, which also shows that the workbook can still be read
    // after a failed cell.
    EXPECT_EQ(workbook.rawCell(row, 1), CellValue::error(kCodes[row - 1]));
  }
}

TEST_F(SampleWorkbooks, TheEncryptedWorkbookIsRefused) {
  try {
    AnalysisWorkbook::open(sample("6_encrypted_libre.xlsx"));
    ADD_FAILURE() << "it opened";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.code(), FailureCode::kPasswordProtected);
  }
}

// This open() takes no sheet name, unlike openNamedSheet(), which finds Africa in the same
// workbook. The message must list the names in exactly this order and spelling.
TEST_F(SampleWorkbooks, NoneHasASheetAnalizeAndTheFailureListsTheirSheets) {
  try {
    AnalysisWorkbook::open(sample("sheet-xml-lookup.xlsx"));
    ADD_FAILURE() << "it opened";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.code(), FailureCode::kSheetNotFound);
    EXPECT_NE(failure.description().find("(sheets: Africa, Americas, Asia, Europe, Oceania)"),
              std::string::npos)
        << failure.description();
  }
}

TEST_F(SampleWorkbooks, StrictAndTransitionalTwinsGiveEqualRows) {
  AnalysisWorkbook transitional = AnalysisWorkbook::openNamedSheet(
      fileByteSource(sample("Test_num_double_date_bool_string.xlsx")), "Sheet1");
  AnalysisWorkbook strict = AnalysisWorkbook::openNamedSheet(
      fileByteSource(sample("strict-Test_num_double_date_bool_string.xlsx")), "Sheet1");
  // Guards against an empty pass: two readers that returned nothing would agree on all 224 cells.
  // One side is enough to count, since the kinds and texts are compared as well.
  int filled = 0;
  for (int row = 1; row <= 32; ++row) {
    for (int column = 1; column <= 7; ++column) {
      const CellValue a = transitional.cell(row, column);
      const CellValue b = strict.cell(row, column);
      EXPECT_EQ(a.kind(), b.kind()) << cellReference(row, column);
      EXPECT_EQ(a.text(), b.text()) << cellReference(row, column);
      if (a.isFilled()) ++filled;
    }
  }
  EXPECT_GT(filled, 100);
}

TEST_F(SampleWorkbooks, FillEveryProgramColumn) {
  AnalysisWorkbook workbook =
      AnalysisWorkbook::openNamedSheet(fileByteSource(sample("Test255x10.xlsx")), "Sheet1");
  // Columns 53 to 118 are BA to DN, both ends included, so 66 cells of row 2 must be filled.
  for (int column = 53; column <= 118; ++column) {
    EXPECT_TRUE(workbook.cell(2, column).isFilled()) << column;
  }
  // Column 255 is IU, and its heading shows that wide rows are not cut off or shifted.
  EXPECT_EQ(workbook.cell(1, 255).text(), "col255");
}

TEST_F(SampleWorkbooks, RowsWithoutNumbersCountOnToTheLast) {
  AnalysisWorkbook workbook =
      AnalysisWorkbook::openNamedSheet(fileByteSource(sample("59746_NoRowNums.xlsx")), "features");
  // Rows are visited in rising order, so the last assignment leaves the highest row with content,
  // or 0 if there is none.
  int lastFilled = 0;
  for (int row = 1; row <= 80; ++row) {
    for (int column = 1; column <= 11; ++column) {
      // Tests the kind and not the text, so a cell holding an empty text still counts.
      if (workbook.rawCell(row, column).kind() != Kind::kEmpty) lastFilled = row;
    }
  }
  // The loop runs nine rows past 71, so a row counted too far, up to row 80, fails here just as a
  // lost one does.
  EXPECT_EQ(lastFilled, 71);
}

}  // namespace
}  // namespace quenbrax
