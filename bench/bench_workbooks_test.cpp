// The benchmark workbooks are only worth timing when they hold what the model says and when the
// real reader and writer convert them correctly: these tests write the 1,000-row workbook (and a
// shared-strings variant of the same size, and an .ods of the same cells), read rows across it
// back through AnalysisWorkbook and convert row 12.
#include "bench_workbooks.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "phreeqc/line_sink.h"
#include "phreeqc/solution_input_writer.h"
#include "values/column_map.h"
#include "workbook/analysis_workbook.h"
#include "xlsx_fixture.h"

namespace quenbrax::bench {
namespace {

using testing::TempDir;

const BenchWorkbookShape kInline = benchWorkbooks().front();  // the 1,000-row reference workbook
const BenchWorkbookShape kShared{"analize_1k_sst.xlsx", 1000, true};
// The padded benchmark sheet's shape with less padding: 5000 blanks between rows.
const BenchWorkbookShape kPadded{"analize_padded_small.xlsx", 16, false, 5000};
// The .xls benchmark workbook's shape with 1,000 analyses.
const BenchWorkbookShape kXls{"analize_1k.xls", 1000, true, 0, BenchFormat::kXls};
const BenchWorkbookShape kOds{"analize_1k.ods", 1000, false, 0, BenchFormat::kOds};

class CollectingSink : public LineSink {
 public:
  void writeLine(std::string_view line) override { lines.emplace_back(line); }
  std::vector<std::string> lines;
};

// The decompressed content of one entry of a package ("" when there is no such entry).
std::string entryText(const std::filesystem::path& path, const char* entry) {
  int error = 0;
  zip_t* archive = zip_open(path.string().c_str(), ZIP_RDONLY, &error);
  if (archive == nullptr) throw std::runtime_error("cannot open " + path.string());
  std::string text;
  if (zip_file_t* file = zip_fopen(archive, entry, 0)) {
    char buffer[65536];
    zip_int64_t got;
    while ((got = zip_fread(file, buffer, sizeof buffer)) > 0) text.append(buffer, got);
    zip_fclose(file);
    if (got < 0) throw std::runtime_error(std::string("cannot read ") + entry);
  }
  zip_discard(archive);
  return text;
}

class BenchWorkbookTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new TempDir();
    writeBenchWorkbook(kInline, *folder_ / kInline.fileName);
    writeBenchWorkbook(kShared, *folder_ / kShared.fileName);
    writeBenchWorkbook(kPadded, *folder_ / kPadded.fileName);
    writeBenchWorkbook(kOds, *folder_ / kOds.fileName);
    writeBenchWorkbook(kXls, *folder_ / kXls.fileName);
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }
  static std::filesystem::path pathOf(const BenchWorkbookShape& shape) {
    return *folder_ / shape.fileName;
  }
  static TempDir* folder_;
};

TempDir* BenchWorkbookTest::folder_ = nullptr;

TEST_F(BenchWorkbookTest, ModelHoldsEveryKindOfCellTheBenchmarkClaims) {
  // Over the whole 1,000-row sheet: the header titles, distinct identifiers, real dates and date
  // texts in column 6, empty analyte cells and below-limit texts, numbers elsewhere.
  int dates = 0, dateTexts = 0, emptyAnalytes = 0, belowLimit = 0, analyteNumbers = 0;
  std::set<std::string> identifiers;
  EXPECT_EQ(benchCell(kInline, 1, 3), CellValue::text("ID"));
  EXPECT_EQ(benchCell(kInline, 1, 13), CellValue::text("pH"));
  for (int row = 2; row <= kInline.lastRow(); ++row) {
    identifiers.insert(benchCell(kInline, row, 3).rawText());
    const CellValue date = benchCell(kInline, row, 6);
    dates += date.kind() == CellValue::Kind::kDate;
    dateTexts += date.kind() == CellValue::Kind::kText;
    EXPECT_NE(benchCell(kInline, row, 13).kind(), CellValue::Kind::kText) << row;
    for (int column = 53; column <= kBenchColumns; ++column) {
      const CellValue value = benchCell(kInline, row, column);
      emptyAnalytes += value.kind() == CellValue::Kind::kEmpty;
      belowLimit += value.kind() == CellValue::Kind::kText && value.rawText().starts_with("<");
      analyteNumbers += value.kind() == CellValue::Kind::kNumber;
    }
  }
  EXPECT_EQ(identifiers.size(), 1000u);
  EXPECT_GT(dates, 800);
  EXPECT_GT(dateTexts, 20);
  EXPECT_GT(emptyAnalytes, 1000);
  EXPECT_GT(belowLimit, 1000);
  EXPECT_GT(analyteNumbers, 50000);
  // Outside the sheet's rows and columns the model is empty.
  EXPECT_EQ(benchCell(kInline, kInline.lastRow() + 1, 3), CellValue());
  EXPECT_EQ(benchCell(kInline, 2, kBenchColumns + 1), CellValue());
}

TEST_F(BenchWorkbookTest, WritersModeDecidesWhereTheTextsGo) {
  // Constant-memory mode writes inline strings and no shared-strings table worth the name; the
  // normal mode puts every text into the table: 2 distinct ones per row, plus repeated ones.
  const std::string inlineSheet = entryText(pathOf(kInline), "xl/worksheets/sheet1.xml");
  EXPECT_NE(inlineSheet.find("t=\"inlineStr\""), std::string::npos);
  EXPECT_EQ(inlineSheet.find("t=\"s\""), std::string::npos);

  const std::string sharedSheet = entryText(pathOf(kShared), "xl/worksheets/sheet1.xml");
  EXPECT_EQ(sharedSheet.find("t=\"inlineStr\""), std::string::npos);
  const std::string strings = entryText(pathOf(kShared), "xl/sharedStrings.xml");
  const std::size_t at = strings.find("uniqueCount=\"");
  ASSERT_NE(at, std::string::npos);
  EXPECT_GE(std::stoi(strings.substr(at + 13)), 2 * kShared.dataRows);
}

TEST_F(BenchWorkbookTest, PaddedSheetHasTheBlanksBetweenEveryTwoRowsAndNowhereElse) {
  const std::string padded = entryText(pathOf(kPadded), "xl/worksheets/sheet1.xml");
  const std::string blanks(kPadded.blanksBetweenRows, ' ');
  std::string unpadded = padded;
  std::size_t gaps = 0;
  for (std::size_t at; (at = unpadded.find("</row>" + blanks + "<row")) != std::string::npos;) {
    unpadded.erase(at + 6, blanks.size());
    ++gaps;
  }
  EXPECT_EQ(gaps, 16u);  // rows 1 to 17
  EXPECT_EQ(unpadded.find("  "), std::string::npos);
  const BenchWorkbookShape plain{kPadded.fileName, kPadded.dataRows, false};
  const auto plainPath = *folder_ / "plain.xlsx";
  writeBenchWorkbook(plain, plainPath);
  EXPECT_EQ(unpadded, entryText(plainPath, "xl/worksheets/sheet1.xml"));
}

TEST_F(BenchWorkbookTest, ReaderGivesTheModelsCellsAcrossTheSheet) {
  // Rows read in order and out of order (the last row, then row 12 again), on both variants.
  for (const BenchWorkbookShape* shape : {&kInline, &kShared, &kPadded, &kOds, &kXls}) {
    SCOPED_TRACE(shape->fileName);
    const int lastRow = shape->lastRow();
    const std::vector<int> rows = {1, 2, 12, std::min(500, lastRow - 1), lastRow, 12, lastRow + 1};
    auto workbook = AnalysisWorkbook::open(pathOf(*shape));
    for (const int row : rows) {
      for (int column = 1; column <= kBenchColumns + 1; ++column) {
        const CellValue& value = workbook.cell(row, column);
        const CellValue expected = benchCell(*shape, row, column);
        if (expected.kind() == CellValue::Kind::kDate && shape->format == BenchFormat::kOds) {
          // A time of day is written as hours, minutes and seconds: the same second, whatever
          // the last bit of its fraction of a day.
          ASSERT_EQ(value.kind(), expected.kind()) << cellReference(row, column);
          ASSERT_EQ(value.text(), expected.text()) << cellReference(row, column);
          continue;
        }
        ASSERT_EQ(value, expected) << cellReference(row, column);
      }
    }
    workbook.close();
  }
}

TEST_F(BenchWorkbookTest, Row12ConvertsToTheLinesOfItsFilledMappedCells) {
  for (const BenchWorkbookShape* shape : {&kInline, &kShared, &kPadded, &kOds, &kXls}) {
    SCOPED_TRACE(shape->fileName);
    auto workbook = AnalysisWorkbook::open(pathOf(*shape));
    CollectingSink sink;
    SolutionInputWriter::write(sink, workbook, 12);
    workbook.close();

    auto mappedLines = [&](ColumnGroup group) {
      std::vector<std::string> lines;
      for (const ColumnMapEntry& entry : ColumnMap::group(group)) {
        const CellValue value = benchCell(*shape, 12, entry.column);
        if (value.isFilled()) {
          lines.push_back(std::string(entry.prefix) + value.text() + std::string(entry.suffix));
        }
      }
      return lines;
    };
    std::vector<std::string> expected = {"Database minteq.v4.dat", "Solution 1", "units mg/l", ""};
    for (const auto& line : mappedLines(ColumnGroup::kSampleComments)) expected.push_back(line);
    expected.push_back("# Vrsta v Excelovi tabeli: 12");
    expected.push_back("#   Generirano s programom Quenbrax / Generated by program Quenbrax");
    const std::size_t creditsAt = expected.size();
    expected.insert(expected.end(), 4, "");  // the credit lines' wording is the writer's own
    expected.push_back("");
    for (const auto& line : mappedLines(ColumnGroup::kPhysicalParameters)) expected.push_back(line);
    expected.push_back("");
    for (const auto& line : mappedLines(ColumnGroup::kAnalytes)) expected.push_back(line);

    ASSERT_EQ(sink.lines.size(), expected.size());
    for (std::size_t i = creditsAt; i < creditsAt + 4; ++i) {
      EXPECT_TRUE(sink.lines[i].starts_with("#   ")) << sink.lines[i];
      expected[i] = sink.lines[i];
    }
    EXPECT_EQ(sink.lines, expected);
  }
}

}  // namespace
}  // namespace quenbrax::bench
