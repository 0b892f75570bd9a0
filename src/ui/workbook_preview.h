// A read-only view of the sheet "analize" that stands in for the spreadsheet application's window
// while the row is asked: sheet row numbers down the side, column letters across, each cell's
// text form. The preview reads the run's own open workbook through its SheetView once, when it is
// made, and never opens the file: sheet rows 1 to kPreviewMaxRows of columns 1 to
// kPreviewColumns, so it stays quick on a sheet of any length. What the view could not read is
// left out, and a line under the table says from which row on and why. Each loaded row is
// judged as a conversion would judge it (checkRow): a cell with findings is coloured, with the
// findings as its tooltip, and a column of its own beside the sheet shows each row's ion
// balance. The preview owns the loaded values; whoever shows it owns the window.
#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QString>
#include <QWidget>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "values/below_limit.h"
#include "values/findings.h"
#include "workbook/sheet_view.h"

class QLabel;
class QStandardItemModel;
class QTableView;

namespace quenbrax {

// The most rows the preview loads: sheet rows 1 to 1,000.
inline constexpr int kPreviewMaxRows = 1000;
// The columns the preview shows: 1 (A) to 118 (DN), the columns the conversion reads from.
inline constexpr int kPreviewColumns = 118;
// The height of a row and of the column headings (two lines: what the column becomes, and the
// sheet's own title in row 1), in pixels, at the least: fixed so that rows sit at known places
// for a person and for the end-to-end test alike; a larger font makes them taller.
inline constexpr int kPreviewRowHeight = 22;
inline constexpr int kPreviewHeadingHeight = 40;
// A column is as wide as its heading and the texts of its first kPreviewRowsMeasured rows, within
// these widths in pixels; a text cut at the widest shows whole in its tooltip.
inline constexpr int kPreviewNarrowestColumn = 40;
inline constexpr int kPreviewWidestColumn = 220;
inline constexpr int kPreviewRowsMeasured = 200;

// The loaded texts: cells[rowIndex][columnIndex] is the text form of sheet row rowIndex + 1,
// column columnIndex + 1.
using PreviewCells = std::vector<std::vector<QString>>;

// What the preview shows: the texts, and the line that says where reading stopped (empty when
// every row asked was read); and the values as read, which the checks judge.
struct PreviewContent {
  PreviewCells cells;
  QString stoppedNote;
  SheetRows values;
};

// A cell of the table by its 0-based row and column index.
using PreviewCell = std::pair<int, int>;

// What the checks found in the loaded rows: the findings of each cell, each row's check, and what
// the line holds in place of a cell's text (a value below the detection limit, a decimal comma).
struct PreviewFindings {
  std::map<PreviewCell, QString> cellNotes;  // one line per finding (describe)
  std::vector<RowCheck> rows;                // rows[rowIndex], sheet row rowIndex + 1
  // replacementOf each mapped cell that has one: "0.005", or empty for no line.
  std::map<PreviewCell, QString> replacements;
};

// Judges every row of `values` under `choice`, but for sheet row 1, whose texts are the columns'
// titles (the headings show them): it gets an empty check. Error values are left alone, as the
// run refuses them itself.
PreviewFindings judgePreview(const SheetRows& values, BelowLimit choice);

// A cell's text with what the line holds in its place: "<0.01 → 0.005", "7,35 → 7.35",
// "<0.01 → —" for no line.
QString replacedText(const QString& text, const QString& replacement);

// The colour of a cell with findings.
QColor findingColour();

// Reads sheet rows 1 to maxRows, columns 1 to columns of `sheet` as their text forms; the view
// leaves out the rows after the last one that has a filled cell. Never throws a Failure.
PreviewContent loadPreview(SheetView& sheet, int maxRows = kPreviewMaxRows,
                           int columns = kPreviewColumns);

// The line shown when the view could not read sheet row `row` (1-based) and those after it,
// for `reason`, in Slovene and in English.
QString stoppedNote(int row, const std::string& reason);

// A column's heading: its letters, and for a column the conversion reads what it becomes
// ("BE: Cl", "BP: Mn, ug/l", "A: Skupina").
QString columnHeading(int column);

// The rows picked in the preview, as the row prompt takes them: "12", "2-5, 9".
QString pickedRowsText(const std::vector<int>& rows);

// The table behind the preview: one row per loaded sheet row, one column per sheet column,
// headed by row numbers and by column headings with row 1's title beneath, so that the titles
// stay in sight while the rows scroll, each heading whole in its tooltip; the columns the
// conversion reads are headed in bold. A cell whose text the line does not hold as it is (a value
// below the detection limit under the prompt's choice, a decimal comma) shows beside its text what
// the line holds in its place. Not editable.
class WorkbookPreviewModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit WorkbookPreviewModel(PreviewCells cells, int columns = kPreviewColumns,
                                QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // Marks the cells that have notes: findingColour() behind them, the notes as their tooltip; and
  // shows each replacement beside its cell's text (replacedText).
  void setJudgement(std::map<PreviewCell, QString> notes,
                    std::map<PreviewCell, QString> replacements = {});

 private:
  PreviewCells cells_;
  int columns_;
  std::map<PreviewCell, QString> notes_;
  std::map<PreviewCell, QString> replacements_;
};

class WorkbookPreview : public QWidget {
  Q_OBJECT

 signals:
  // The user picked rows (a click on a row's number or any of its cells, Ctrl, Shift, dragging):
  // the rows as the prompt takes them; empty when none is picked any more.
  void rowsPicked(const QString& rows);
  // A double-click on a row's cell or its number, or Return in the preview: take the picked rows.
  void pickAccepted();

 public:
  // Loads `sheet` (see loadPreview) under the title "<file name>: <sheet name>". `sheet` is not
  // kept. The window is not shown yet; shown, it does not take the focus.
  explicit WorkbookPreview(SheetView& sheet);
  ~WorkbookPreview() override;

  const WorkbookPreviewModel& model() const { return *model_; }
  const QTableView& table() const { return *table_; }
  QTableView& table() { return *table_; }
  // The ion balance beside the sheet: one row per table row, "+0.02 %" or empty when the row
  // has no figure, coloured with the finding as its tooltip when beyond the limit.
  const QStandardItemModel& balances() const { return *balances_; }

  // Judges the loaded rows anew, as a conversion under `choice` would (the row prompt's choice).
  // The preview is first judged under kKeep.
  void judge(quenbrax::BelowLimit choice);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void selectionChanged();
  // Each column as wide as its contents, within kPreviewNarrowestColumn and kPreviewWidestColumn.
  void sizeColumns();

  SheetRows values_;
  WorkbookPreviewModel* model_ = nullptr;
  QTableView* table_ = nullptr;
  QStandardItemModel* balances_ = nullptr;
  QTableView* balanceTable_ = nullptr;
};

}  // namespace quenbrax
