// The workbook preview: what it asks of the run's sheet view and makes of the answer (texts, and
// the line that says where reading stopped), the table's headers and texts, and the preview of a
// real workbook opened as the run opens it.
#include "ui/workbook_preview.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <utility>
#include <vector>

#include "fake_sheet_view.h"
#include "workbook/analysis_workbook.h"
#include "xlsx_fixture.h"
#include "zip_builder.h"

namespace quenbrax {
namespace {

using testing::FakeSheetView;

// The line under the table, or null when there is none.
const QLabel* stoppedLine(const WorkbookPreview& preview) {
  return preview.findChild<QLabel*>(QStringLiteral("previewStopped"));
}

TEST(WorkbookPreviewTest, ColumnHeadersCountInBijectiveBase26) {
  const struct {
    int column;
    const char* letters;
  } kCases[] = {{1, "A"},   {2, "B"},    {26, "Z"},   {27, "AA"},   {52, "AZ"},    {53, "BA"},
                {57, "BE"}, {118, "DN"}, {702, "ZZ"}, {703, "AAA"}, {16384, "XFD"}};
  const WorkbookPreviewModel model(PreviewCells{}, 16384);
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.column);
    // A column the conversion reads goes on with what it becomes ("BE: Cl").
    EXPECT_EQ(model.headerData(c.column - 1, Qt::Horizontal).toString().section(u':', 0, 0),
              QString::fromLatin1(c.letters));
  }
}

TEST(WorkbookPreviewTest, LoadsTextFormsOfColumns1To118OfRows1To1000) {
  FakeSheetView sheet;
  sheet.set(1, 1, CellValue::text("Skupina"))
      .set(1, 118, CellValue::text("Hg (ug/l)"))
      .set(3, 13, CellValue::number(7.45))
      .set(4, 2, CellValue::boolean(true))
      .set(5, 57, CellValue::error("#N/A"))  // shown as the sheet shows it, not refused
      .set(6, 3, CellValue::text("vrstica\r\ndve"))
      .set(7, 119, CellValue::text("never shown"));
  const PreviewContent content = loadPreview(sheet);

  EXPECT_EQ(sheet.requests, (std::vector<FakeSheetView::Request>{{1, 1000, 118}}));
  const PreviewCells& cells = content.cells;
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
  EXPECT_TRUE(content.stoppedNote.isEmpty());
}

TEST(WorkbookPreviewTest, LoadsNoMoreThanTheFirst1000Rows) {
  FakeSheetView sheet;
  for (int row = 1; row <= 5000; ++row) sheet.set(row, 1, CellValue::number(row));
  const PreviewContent content = loadPreview(sheet);
  ASSERT_EQ(content.cells.size(), 1000u);
  EXPECT_EQ(content.cells.back()[0], QStringLiteral("1000"));
  ASSERT_EQ(sheet.requests.size(), 1u);
  EXPECT_EQ(sheet.requests.front().last, 1000);
}

TEST(WorkbookPreviewTest, AnEmptySheetLoadsNoRows) {
  FakeSheetView sheet;
  EXPECT_TRUE(loadPreview(sheet).cells.empty());
}

// What the view could not read is left out; a line under the table says from which row on and
// why, in Slovene and in English. A sheet read to the end has no such line.
TEST(WorkbookPreviewTest, SaysWhereTheViewStoppedAndShowsTheRowsBefore) {
  const struct {
    int stopRow;  // 0: never
    std::size_t rowsShown;
    const char* note;
  } kCases[] = {
      {0, 5, nullptr},
      {3, 2,
       "Vrstic od 3 naprej ni mogo\u010De prebrati / Rows from 3 on cannot be read: "
       "bad <c> in \"xl/worksheets/sheet1.xml\""},
      {1, 0,
       "Vrstic od 1 naprej ni mogo\u010De prebrati / Rows from 1 on cannot be read: "
       "bad <c> in \"xl/worksheets/sheet1.xml\""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.stopRow);
    FakeSheetView sheet;
    for (int row = 1; row <= 5; ++row) sheet.set(row, 1, CellValue::number(row));
    if (c.stopRow > 0) sheet.stopAt(c.stopRow, "bad <c> in \"xl/worksheets/sheet1.xml\"");

    const WorkbookPreview preview(sheet);
    EXPECT_EQ(preview.model().rowCount(), static_cast<int>(c.rowsShown));
    const QLabel* line = stoppedLine(preview);
    if (c.note == nullptr) {
      EXPECT_EQ(line, nullptr);
      continue;
    }
    ASSERT_NE(line, nullptr);
    EXPECT_FALSE(line->isHidden());
    EXPECT_EQ(line->text(), QString::fromUtf8(c.note));
    EXPECT_EQ(line->textFormat(), Qt::PlainText);  // the reason is never taken for markup
  }
}

TEST(WorkbookPreviewTest, ModelShowsRowNumbersColumnLettersAndTextsReadOnly) {
  PreviewCells cells(2, std::vector<QString>(118));
  cells[0][0] = QStringLiteral("Skupina");
  cells[1][56] = QStringLiteral("12.5");
  const WorkbookPreviewModel model(std::move(cells));

  EXPECT_EQ(model.rowCount(), 2);
  EXPECT_EQ(model.columnCount(), 118);
  // Row 1's title stands under the heading, so that it stays in sight.
  EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("A: Skupina"));
  const WorkbookPreviewModel titled(
      PreviewCells{{QStringLiteral("Skupina vzorca"), QStringLiteral("Ime")}});
  EXPECT_EQ(titled.headerData(0, Qt::Horizontal).toString(),
            QStringLiteral("A: Skupina\nSkupina vzorca"));
  EXPECT_EQ(titled.headerData(1, Qt::Horizontal).toString(), QStringLiteral("B: Ime"));
  EXPECT_EQ(model.headerData(56, Qt::Horizontal).toString(), QStringLiteral("BE: Cl"));
  EXPECT_EQ(model.headerData(117, Qt::Horizontal).toString(), QStringLiteral("DN: Hg, ug/l"));
  EXPECT_EQ(model.headerData(6, Qt::Horizontal).toString(), QStringLiteral("G"));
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

TEST(WorkbookPreviewTest, ShowsTheSheetAnalizeOfTheRunsOpenWorkbook) {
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

  AnalysisWorkbook book = AnalysisWorkbook::open(workbook);
  const WorkbookPreview preview(book);
  const WorkbookPreviewModel& model = preview.model();
  ASSERT_EQ(model.rowCount(), 12);
  EXPECT_EQ(model.columnCount(), 118);
  // The header row is the sheet's row 1.
  EXPECT_EQ(model.data(model.index(0, 0)).toString(), QStringLiteral("Skupina"));
  EXPECT_EQ(model.data(model.index(0, 12)).toString(), QStringLiteral("pH"));
  EXPECT_EQ(model.headerData(11, Qt::Vertical).toString(), QStringLiteral("12"));
  EXPECT_EQ(model.data(model.index(11, 2)).toString(), QStringLiteral("V-7"));
  EXPECT_EQ(model.data(model.index(11, 12)).toString(), QStringLiteral("7.45"));
  EXPECT_EQ(model.data(model.index(11, 67)).toString(), QStringLiteral("3"));
  // The sheet's name as the workbook spells it.
  EXPECT_EQ(preview.windowTitle(), QStringLiteral("vzorci.xlsx: Analize"));
  EXPECT_EQ(stoppedLine(preview), nullptr);
  EXPECT_EQ(preview.table().model(), &model);
  EXPECT_EQ(preview.table().editTriggers(), QAbstractItemView::NoEditTriggers);
}

// A sheet that breaks at row 3: the preview shows rows 1 and 2 and says that row 3 stopped it.
TEST(WorkbookPreviewTest, ShowsARealSheetAsFarAsItCanBeRead) {
  testing::TempDir dir;
  testing::MinimalWorkbook parts;
  parts.sheetData =
      "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"2\"><c r=\"A2\"><v>2</v></c></row>"
      "<row r=\"3\"><c r=\"A3\"><v>x1</v></c></row><row r=\"4\"><c r=\"A4\"><v>4</v></c></row>";
  testing::minimalWorkbook(parts).save(dir / "vzorci.xlsx");

  AnalysisWorkbook book = AnalysisWorkbook::open(dir / "vzorci.xlsx");
  const WorkbookPreview preview(book);
  EXPECT_EQ(preview.model().rowCount(), 2);
  const QLabel* line = stoppedLine(preview);
  ASSERT_NE(line, nullptr);
  EXPECT_TRUE(line->text().startsWith(QString::fromUtf8(
      "Vrstic od 3 naprej ni mogo\u010De prebrati / Rows from 3 on cannot be read: ")))
      << line->text().toStdString();
  EXPECT_GT(line->text().size(), 80) << "the reason follows";
}

// Each row is judged as a conversion would judge it: a cell with findings is coloured and has
// them as its tooltip, and the column beside the sheet shows each row's ion balance. Another
// choice for values below the limit judges the rows anew.
TEST(WorkbookPreviewTest, MarksCellsWithFindingsAndShowsEachRowsIonBalance) {
  FakeSheetView sheet;
  sheet.set(1, 1, CellValue::text("Skupina"));
  // The six ions a figure needs: Ca, and Cl at 1 meq/l, the others measured as 0.
  const auto majors = [&](int row, double calcium) {
    sheet.set(row, 64, CellValue::number(calcium)).set(row, 57, CellValue::number(35.45));
    for (const int column : {65, 66, 56, 70}) sheet.set(row, column, CellValue::number(0));
  };
  // Row 2: 2 meq/l of Ca2+ against 1 meq/l of Cl-, +33.33 %, and manganese below its limit.
  majors(2, 40.078);
  sheet.set(2, 68, CellValue::text("<3")).set(2, 13, CellValue::text("7,45"));
  // Row 3: balanced, 1 meq/l each way; an error value is left to the run.
  majors(3, 20.039);
  sheet.set(3, 90, CellValue::error("#N/A"));
  WorkbookPreview preview(sheet);
  const WorkbookPreviewModel& model = preview.model();
  ASSERT_EQ(model.rowCount(), 3);
  EXPECT_EQ(model.columnCount(), 118) << "the balance has a table of its own";

  const auto background = [&](int row, int column) {
    return model.data(model.index(row - 1, column - 1), Qt::BackgroundRole);
  };
  const auto tooltip = [&](int row, int column) {
    return model.data(model.index(row - 1, column - 1), Qt::ToolTipRole).toString();
  };
  EXPECT_EQ(background(2, 68).value<QColor>(), findingColour());
  EXPECT_EQ(
      tooltip(2, 68).toStdString(),
      "BP2 \"<3\": PHREEQC stops: \"Concentration data error\"; choose what a value below "
      "the detection limit becomes (the limit, half the limit, zero, or no line), or type the "
      "value as a number");
  EXPECT_EQ(background(2, 13).value<QColor>(), findingColour());
  EXPECT_TRUE(tooltip(2, 13).startsWith(
      QStringLiteral("M2 \"7,45\": the comma is read as a decimal point")));
  // Cells without findings keep their text as the tooltip and no colour.
  EXPECT_FALSE(background(2, 64).isValid());
  EXPECT_EQ(tooltip(2, 64), QStringLiteral("40.078"));
  EXPECT_FALSE(background(3, 90).isValid());
  EXPECT_FALSE(background(1, 1).isValid());

  const QStandardItemModel& balances = preview.balances();
  ASSERT_EQ(balances.rowCount(), 3);
  EXPECT_EQ(balances.columnCount(), 1);
  EXPECT_EQ(balances.headerData(0, Qt::Horizontal).toString(),
            QStringLiteral("Ionska bilanca\nIon balance"));
  EXPECT_EQ(balances.item(0, 0)->text(), QString()) << "the title row has no figure";
  EXPECT_EQ(balances.item(1, 0)->text(), QStringLiteral("+33.33 %"));
  EXPECT_EQ(balances.item(1, 0)->background().color(), findingColour());
  EXPECT_TRUE(balances.item(1, 0)->toolTip().startsWith(
      QStringLiteral("BA2:DN2 \"+33.33 %\": the ion balance is beyond")));
  EXPECT_EQ(balances.item(2, 0)->text(), QStringLiteral("0.00 %"));
  EXPECT_EQ(balances.item(2, 0)->toolTip(), QString());
  const auto* balanceTable = preview.findChild<QTableView*>(QStringLiteral("previewBalances"));
  ASSERT_NE(balanceTable, nullptr);
  EXPECT_EQ(balanceTable->model(), &balances);

  // With half the limit, manganese is written as a number: no finding there any more, and the
  // cell shows the number beside its text.
  preview.judge(BelowLimit::kHalf);
  EXPECT_FALSE(background(2, 68).isValid());
  EXPECT_EQ(tooltip(2, 68), QStringLiteral("<3 → 1.5"));
  EXPECT_EQ(background(2, 13).value<QColor>(), findingColour());
  EXPECT_EQ(preview.balances().item(1, 0)->text(), QStringLiteral("+33.33 %"));
}

// Sheet row 1 holds the columns' titles, which the headings show: texts such as "NH4 (mg/l)" in
// an analyte column are no finding there.
TEST(WorkbookPreviewTest, TheTitleRowIsNotMarkedAsAFinding) {
  FakeSheetView sheet;
  sheet.set(1, 13, CellValue::text("pH")).set(1, 53, CellValue::text("NH4 (mg/l)"));
  sheet.set(1, 68, CellValue::text("<3"));
  sheet.set(2, 53, CellValue::text("n.d.")).set(2, 68, CellValue::text("<3"));
  WorkbookPreview preview(sheet);
  preview.judge(BelowLimit::kHalf);
  const WorkbookPreviewModel& model = preview.model();
  for (const int column : {13, 53, 68}) {
    SCOPED_TRACE(column);
    EXPECT_FALSE(model.data(model.index(0, column - 1), Qt::BackgroundRole).isValid());
  }
  EXPECT_EQ(model.data(model.index(0, 67)).toString(), QStringLiteral("<3")) << "as it stands";
  // Row 2 is judged as ever.
  EXPECT_TRUE(model.data(model.index(1, 52), Qt::BackgroundRole).isValid());
  EXPECT_EQ(model.data(model.index(1, 67)).toString(), QStringLiteral("<3 → 1.5"));
  EXPECT_EQ(preview.balances().item(0, 0)->text(), QString());
}

// Under a choice other than keep, a value below the limit shows beside its text what the line
// holds in its place, and follows the choice.
TEST(WorkbookPreviewTest, AValueBelowTheLimitShowsWhatIsWrittenInItsPlace) {
  FakeSheetView sheet;
  sheet.set(1, 1, CellValue::text("Skupina"));
  sheet.set(2, 57, CellValue::text("<0.01")).set(2, 68, CellValue::text("<3"));
  sheet.set(2, 13, CellValue::text("<7"));  // a pH has no detection limit: never replaced
  WorkbookPreview preview(sheet);
  const WorkbookPreviewModel& model = preview.model();
  const auto shown = [&](int column, int role = Qt::DisplayRole) {
    return model.data(model.index(1, column - 1), role).toString();
  };
  const struct {
    BelowLimit choice;
    const char* chloride;
    const char* manganese;
  } kCases[] = {
      {BelowLimit::kKeep, "<0.01", "<3"},
      {BelowLimit::kLimit, "<0.01 → 0.01", "<3 → 3"},
      {BelowLimit::kHalf, "<0.01 → 0.005", "<3 → 1.5"},
      {BelowLimit::kZero, "<0.01 → 0", "<3 → 0"},
      {BelowLimit::kOmit, "<0.01 → —", "<3 → —"},
      {BelowLimit::kKeep, "<0.01", "<3"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(belowLimitName(c.choice)));
    preview.judge(c.choice);
    EXPECT_EQ(shown(57), QString::fromUtf8(c.chloride));
    EXPECT_EQ(shown(68), QString::fromUtf8(c.manganese));
    EXPECT_EQ(shown(13), QStringLiteral("<7"));
  }
  preview.judge(BelowLimit::kOmit);
  EXPECT_EQ(shown(68, Qt::ToolTipRole),
            QStringLiteral("<3 → brez vrstice za to snov / no line for that analyte"));
}

// Each column is as wide as its heading and texts, within bounds; what is cut shows whole in the
// heading's or the cell's tooltip.
TEST(WorkbookPreviewTest, ColumnsAreSizedToTheirContentsWithinABound) {
  FakeSheetView sheet;
  sheet.set(1, 3, CellValue::text("ID"));
  sheet.set(1, 53, CellValue::text("NH4 (mg/l)"));
  const std::string longName(200, 'x');
  sheet.set(2, 2, CellValue::text(longName)).set(2, 3, CellValue::text("V-7"));
  WorkbookPreview preview(sheet);
  const QTableView& table = preview.table();
  const QHeaderView& headings = *table.horizontalHeader();
  const QFontMetrics metrics(headings.font());
  // "BA: N(-3), as NH4" whole, as wide as the widest of its lines at the least.
  const QString heading = columnHeading(53);
  EXPECT_GE(headings.sectionSize(52), metrics.horizontalAdvance(heading));
  EXPECT_LE(headings.sectionSize(52), kPreviewWidestColumn);
  // The long name is cut at the bound; its tooltip holds it whole.
  EXPECT_EQ(headings.sectionSize(1), kPreviewWidestColumn);
  EXPECT_EQ(preview.model().data(preview.model().index(1, 1), Qt::ToolTipRole).toString(),
            QString::fromStdString(longName));
  // A column of no use to the conversion and without texts is narrow.
  EXPECT_EQ(headings.sectionSize(6), kPreviewNarrowestColumn);
  // A heading's tooltip holds it whole, with row 1's title.
  EXPECT_EQ(preview.model().headerData(52, Qt::Horizontal, Qt::ToolTipRole).toString(),
            heading + QStringLiteral("\nNH4 (mg/l)"));
}

}  // namespace
}  // namespace quenbrax

namespace quenbrax {
namespace {

TEST(WorkbookPreviewPicking, PickedRowsAreWrittenAsTheRowPromptTakesThem) {
  const struct {
    std::vector<int> rows;
    const char* text;
  } kCases[] = {
      {{}, ""}, {{12}, "12"}, {{2, 3, 4, 5, 9}, "2-5, 9"}, {{9, 2}, "2, 9"}, {{7, 7}, "7"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(pickedRowsText(c.rows), QString::fromLatin1(c.text)) << c.text;
  }
}

TEST(WorkbookPreviewPicking, HeadingsSayWhatAColumnBecomesInBoldForTheColumnsRead) {
  const struct {
    int column;
    const char* heading;
    bool bold;
  } kCases[] = {
      {1, "A: Skupina", true},
      {6, "F: Datum", true},
      {7, "G", false},
      {8, "H: temp", true},
      {13, "M: pH", true},
      {52, "AZ", false},
      {53, "BA: N(-3), as NH4", true},
      {57, "BE: Cl", true},
      {62, "BJ", false},
      {68, "BP: Mn, ug/l", true},
      {94, "CP: Cu, mg/l", true},
      {118, "DN: Hg, ug/l", true},
  };
  const WorkbookPreviewModel model(PreviewCells{});
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.heading);
    EXPECT_EQ(columnHeading(c.column), QString::fromLatin1(c.heading));
    EXPECT_EQ(model.headerData(c.column - 1, Qt::Horizontal).toString(),
              QString::fromLatin1(c.heading));
    const QVariant font = model.headerData(c.column - 1, Qt::Horizontal, Qt::FontRole);
    EXPECT_EQ(font.isValid() && font.value<QFont>().bold(), c.bold);
  }
}

// Clicks on a row's number or one of its cells, Ctrl and Shift, pick rows; a double-click (on a
// cell or a number) or Return takes them.
TEST(WorkbookPreviewPicking, ClicksPickRowsAndADoubleClickOrReturnTakesThem) {
  FakeSheetView sheet;
  for (int row = 1; row <= 30; ++row) sheet.set(row, 3, CellValue::text("S" + std::to_string(row)));
  WorkbookPreview preview(sheet);
  preview.resize(900, 900);
  preview.show();
  QTableView& table = preview.table();
  std::vector<QString> picked;
  int accepted = 0;
  QObject::connect(&preview, &WorkbookPreview::rowsPicked,
                   [&](const QString& rows) { picked.push_back(rows); });
  QObject::connect(&preview, &WorkbookPreview::pickAccepted, [&] { ++accepted; });

  const auto cellCentre = [&](int row, int column) {
    return table.visualRect(table.model()->index(row - 1, column - 1)).center();
  };
  const auto numberCentre = [&](int row) {
    QHeaderView* numbers = table.verticalHeader();
    return QPoint(numbers->width() / 2,
                  numbers->sectionViewportPosition(row - 1) + numbers->sectionSize(row - 1) / 2);
  };
  QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, cellCentre(12, 57));
  ASSERT_FALSE(picked.empty());
  EXPECT_EQ(picked.back(), QStringLiteral("12"));
  QTest::mouseClick(table.verticalHeader()->viewport(), Qt::LeftButton, {}, numberCentre(2));
  QTest::mouseClick(table.verticalHeader()->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                    numberCentre(5));
  QTest::mouseClick(table.viewport(), Qt::LeftButton, Qt::ControlModifier, cellCentre(9, 1));
  EXPECT_EQ(picked.back(), QStringLiteral("2-5, 9"));
  EXPECT_EQ(accepted, 0);

  QTest::keyClick(&table, Qt::Key_Return);
  EXPECT_EQ(accepted, 1);
  // A double-click is a press and release, then the second press.
  QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, cellCentre(20, 3));
  QTest::mouseDClick(table.viewport(), Qt::LeftButton, {}, cellCentre(20, 3));
  EXPECT_EQ(accepted, 2);
  EXPECT_EQ(picked.back(), QStringLiteral("20"));
  // On a row's number too.
  QTest::mouseClick(table.verticalHeader()->viewport(), Qt::LeftButton, {}, numberCentre(7));
  QTest::mouseDClick(table.verticalHeader()->viewport(), Qt::LeftButton, {}, numberCentre(7));
  EXPECT_EQ(accepted, 3);
  EXPECT_EQ(picked.back(), QStringLiteral("7"));
}

TEST(WorkbookPreviewPicking, APreviewOfAThousandRowsSaysItEndsThere) {
  for (const int rows : {999, 1000}) {
    FakeSheetView sheet;
    for (int row = 1; row <= rows; ++row) sheet.set(row, 1, CellValue::number(row));
    const WorkbookPreview preview(sheet);
    const auto* ends = preview.findChild<QLabel*>(QStringLiteral("previewEnds"));
    EXPECT_EQ(ends != nullptr, rows == 1000) << rows;
    if (ends != nullptr) EXPECT_TRUE(ends->text().contains(QStringLiteral("rows 1 to 1000")));
  }
}

}  // namespace
}  // namespace quenbrax
