// A read-only view of the sheet "analize" that stands in for the spreadsheet application's window
// while the row is asked: sheet row numbers down the side, column letters across, each cell's
// text form. The preview reads the run's own open workbook through its SheetView once, when it is
// made, and never opens the file: sheet rows 1 to kPreviewMaxRows of columns 1 to
// kPreviewColumns, so it stays quick on a sheet of any length. What the view could not read is
// left out, and a line under the table says from which row on and why. The preview owns the
// loaded texts; whoever shows it owns the window.
#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <QWidget>
#include <string>
#include <vector>

#include "workbook/sheet_view.h"

class QLabel;
class QTableView;

namespace quenbrax {

// The most rows the preview loads: sheet rows 1 to 1,000.
inline constexpr int kPreviewMaxRows = 1000;
// The columns the preview shows: 1 (A) to 118 (DN), the columns the conversion reads from.
inline constexpr int kPreviewColumns = 118;

// The loaded texts: cells[rowIndex][columnIndex] is the text form of sheet row rowIndex + 1,
// column columnIndex + 1.
using PreviewCells = std::vector<std::vector<QString>>;

// What the preview shows: the texts, and the line that says where reading stopped (empty when
// every row asked was read).
struct PreviewContent {
  PreviewCells cells;
  QString stoppedNote;
};

// Reads sheet rows 1 to maxRows, columns 1 to columns of `sheet` as their text forms; the view
// leaves out the rows after the last one that has a filled cell. Never throws a Failure.
PreviewContent loadPreview(SheetView& sheet, int maxRows = kPreviewMaxRows,
                           int columns = kPreviewColumns);

// The line shown when the view could not read sheet row `row` (1-based) and those after it,
// for `reason`, in Slovene and in English.
QString stoppedNote(int row, const std::string& reason);

// The table behind the preview: one row per loaded sheet row, one column per sheet column,
// headed by row numbers and column letters. Not editable.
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

 private:
  PreviewCells cells_;
  int columns_;
};

class WorkbookPreview : public QWidget {
  Q_OBJECT

 public:
  // Loads `sheet` (see loadPreview) under the title "<file name>: <sheet name>". `sheet` is not
  // kept. The window is not shown yet; shown, it does not take the focus.
  explicit WorkbookPreview(SheetView& sheet);
  ~WorkbookPreview() override;

  const WorkbookPreviewModel& model() const { return *model_; }
  const QTableView& table() const { return *table_; }

 private:
  WorkbookPreviewModel* model_ = nullptr;
  QTableView* table_ = nullptr;
};

}  // namespace quenbrax
