// The workbook preview: column letters, what is loaded (and what is not), the table's headers
// and texts, and the preview of a real workbook file.
#include "ui/workbook_preview.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTableView>
#include <algorithm>
#include <map>
#include <utility>

#include "workbook/analysis_workbook.h"
#include "failure.h"
#include "xlsx_fixture.h"

namespace quenbrax {
namespace {

TEST(WorkbookPreviewTest, ColumnLettersCountInBijectiveBase26) {
  const struct {
    int column;
    const char* letters;
  } kCases[] = {{1, "A"},   {2, "B"},    {26, "Z"},   {27, "AA"},   {52, "AZ"},    {53, "BA"},
                {57, "BE"}, {118, "DN"}, {702, "ZZ"}, {703, "AAA"}, {16384, "XFD"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.column);
    EXPECT_EQ(columnLetters(c.column), QString::fromLatin1(c.letters));
  }
}

// A sheet held in memory that records which cells were asked for.
class FakeSheet {
 public:
  FakeSheet& set(int row, int column, CellValue value) {
    cells_[{row, column}] = std::move(value);
    return *this;
  }
  CellValue operator()(int row, int column) {
    highestRowRead = std::max(highestRowRead, row);
    highestColumnRead = std::max(highestColumnRead, column);
    const auto found = cells_.find({row, column});
    return found == cells_.end() ? CellValue::empty() : found->second;
  }
  int highestRowRead = 0;
  int highestColumnRead = 0;

 private:
  std::map<std::pair<int, int>, CellValue> cells_;
};

PreviewCells load(FakeSheet& sheet, int maxRows = kPreviewMaxRows, int columns = kPreviewColumns) {
  return loadPreviewCells([&sheet](int row, int column) { return sheet(row, column); }, maxRows,
                          columns);
}

TEST(WorkbookPreviewTest, LoadsTextFormsOfColumns1To118AndStopsAtTheLastFilledRow) {
  FakeSheet sheet;
  sheet.set(1, 1, CellValue::text("Skupina"))
      .set(1, 118, CellValue::text("Hg (ug/l)"))
      .set(3, 13, CellValue::number(7.45))
      .set(4, 2, CellValue::boolean(true))
      .set(5, 57, CellValue::error("#N/A"))  // shown as the sheet shows it, not refused
      .set(6, 3, CellValue::text("vrstica\r\ndve"))
      .set(7, 119, CellValue::text("never shown"));
  const PreviewCells cells = load(sheet);

  ASSERT_EQ(cells.size(), 6u);  // row 7 has nothing in columns 1 to 118
  for (const auto& row : cells) EXPECT_EQ(row.size(), 118u);
  EXPECT_EQ(cells[0][0], QStringLiteral("Skupina"));
  EXPECT_EQ(cells[0][117], QStringLiteral("Hg (ug/l)"));
  EXPECT_TRUE(std::all_of(cells[1].begin(), cells[1].end(),
                          [](const QString& text) { return text.isEmpty(); }));  // kept
  EXPECT_EQ(cells[2][12], QStringLiteral("7.45"));
  EXPECT_EQ(cells[3][1], QStringLiteral("TRUE"));
  EXPECT_EQ(cells[4][56], QStringLiteral("#N/A"));
  EXPECT_EQ(cells[5][2], QStringLiteral("vrstica dve"));
  EXPECT_EQ(sheet.highestColumnRead, 118);
}

TEST(WorkbookPreviewTest, LoadsNoMoreThanTheFirst1000Rows) {
  FakeSheet sheet;
  for (int row = 1; row <= 5000; ++row) sheet.set(row, 1, CellValue::number(row));
  const PreviewCells cells = load(sheet);
  ASSERT_EQ(cells.size(), 1000u);
  EXPECT_EQ(cells.back()[0], QStringLiteral("1000"));
  EXPECT_EQ(sheet.highestRowRead, 1000);
}

TEST(WorkbookPreviewTest, AnEmptySheetLoadsNoRows) {
  FakeSheet sheet;
  EXPECT_TRUE(load(sheet).empty());
}

TEST(WorkbookPreviewTest, AFailingReadPropagates) {
  const auto failing = [](int row, int) -> CellValue {
    if (row == 3) throw Failure(FailureCode::kMalformedWorkbook, "bad sheet XML at row 3");
    return CellValue::text("x");
  };
  try {
    loadPreviewCells(failing);
    FAIL() << "no failure";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.code(), FailureCode::kMalformedWorkbook);
  }
}

TEST(WorkbookPreviewTest, ModelShowsRowNumbersColumnLettersAndTextsReadOnly) {
  PreviewCells cells(2, std::vector<QString>(118));
  cells[0][0] = QStringLiteral("Skupina");
  cells[1][56] = QStringLiteral("12.5");
  const WorkbookPreviewModel model(std::move(cells));

  EXPECT_EQ(model.rowCount(), 2);
  EXPECT_EQ(model.columnCount(), 118);
  EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("A"));
  EXPECT_EQ(model.headerData(56, Qt::Horizontal).toString(), QStringLiteral("BE"));
  EXPECT_EQ(model.headerData(117, Qt::Horizontal).toString(), QStringLiteral("DN"));
  EXPECT_EQ(model.headerData(0, Qt::Vertical).toString(), QStringLiteral("1"));
  EXPECT_EQ(model.headerData(1, Qt::Vertical).toString(), QStringLiteral("2"));
  EXPECT_EQ(model.data(model.index(0, 0)).toString(), QStringLiteral("Skupina"));
  EXPECT_EQ(model.data(model.index(1, 56)).toString(), QStringLiteral("12.5"));
  EXPECT_EQ(model.data(model.index(1, 0)).toString(), QString());
  EXPECT_FALSE(model.flags(model.index(1, 56)).testFlag(Qt::ItemIsEditable));
  EXPECT_FALSE(model.index(2, 0).isValid());
  // A table has no children.
  EXPECT_EQ(model.rowCount(model.index(0, 0)), 0);
  EXPECT_EQ(model.columnCount(model.index(0, 0)), 0);
}

TEST(WorkbookPreviewTest, OpensTheSheetAnalizeOfAWorkbookFile) {
  testing::TempDir dir;
  const std::filesystem::path workbook = dir / "vzorci.xlsx";
  testing::XlsxFixture(workbook)
      .sheet("Naslovnica")
      .text(1, 1, "not this sheet")
      .sheet("Analize")  // matched without regard to case
      .text(1, 1, "Skupina")
      .text(1, 3, "ID")
      .text(1, 13, "pH")
      .text(12, 3, "V-7")
      .number(12, 13, 7.45)
      .number(12, 68, 3)
      .save();

  const auto preview = WorkbookPreview::open(workbook);
  ASSERT_NE(preview, nullptr);
  const WorkbookPreviewModel& model = preview->model();
  ASSERT_EQ(model.rowCount(), 12);
  EXPECT_EQ(model.columnCount(), 118);
  // The header row is the sheet's row 1.
  EXPECT_EQ(model.data(model.index(0, 0)).toString(), QStringLiteral("Skupina"));
  EXPECT_EQ(model.data(model.index(0, 12)).toString(), QStringLiteral("pH"));
  EXPECT_EQ(model.headerData(11, Qt::Vertical).toString(), QStringLiteral("12"));
  EXPECT_EQ(model.data(model.index(11, 2)).toString(), QStringLiteral("V-7"));
  EXPECT_EQ(model.data(model.index(11, 12)).toString(), QStringLiteral("7.45"));
  EXPECT_EQ(model.data(model.index(11, 67)).toString(), QStringLiteral("3"));
  EXPECT_TRUE(preview->windowTitle().contains(QStringLiteral("vzorci.xlsx")));
  EXPECT_EQ(preview->table().model(), &model);
  EXPECT_EQ(preview->table().editTriggers(), QAbstractItemView::NoEditTriggers);
}

TEST(WorkbookPreviewTest, AWorkbookWithoutTheSheetFailsAsTheReaderDoes) {
  testing::TempDir dir;
  const std::filesystem::path workbook = dir / "drugi.xlsx";
  testing::XlsxFixture(workbook).sheet("Podatki").text(1, 1, "x").save();
  try {
    WorkbookPreview::open(workbook);
    FAIL() << "no failure";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.code(), FailureCode::kSheetNotFound);
  }
}

}  // namespace
}  // namespace quenbrax
