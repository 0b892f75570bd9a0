// A read-only view of the sheet "analize" that stands in for the spreadsheet application's window
// while the row is asked: sheet row numbers down the side, column letters across, each cell's
// text form. The preview opens the workbook on its own (the run has its own AnalysisWorkbook),
// loads the first kPreviewMaxRows rows of columns 1 to kPreviewColumns once, and closes it again,
// so it stays quick on a sheet of any length. The preview owns the loaded texts; whoever shows it
// owns the window.
#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "workbook/cell_value.h"

class QTableView;

namespace quenbrax {

// The most rows the preview loads: sheet rows 1 to 1,000.
inline constexpr int kPreviewMaxRows = 1000;
// The columns the preview shows: 1 (A) to 118 (DN), the columns the conversion reads from.
inline constexpr int kPreviewColumns = 118;

// The loaded texts: cells[rowIndex][columnIndex] is the text form of sheet row rowIndex + 1,
// column columnIndex + 1. Every row has the same number of columns.
using PreviewCells = std::vector<std::vector<QString>>;

// Reads sheet rows 1 to maxRows, columns 1 to columns, through `rawCell`, and leaves out the
// rows after the last one that has a filled cell. A Failure of `rawCell` propagates.
PreviewCells loadPreviewCells(const std::function<CellValue(int row, int column)>& rawCell,
                              int maxRows = kPreviewMaxRows, int columns = kPreviewColumns);

// The letters of a 1-based column: 1 "A", 26 "Z", 27 "AA", 118 "DN", 16384 "XFD".
QString columnLetters(int column);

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
  // Opens the workbook at `workbook` for the preview and loads it (see loadPreviewCells). Fails
  // as AnalysisWorkbook::open and rawCell fail. The window is not shown yet.
  static std::unique_ptr<WorkbookPreview> open(const std::filesystem::path& workbook);

  // A preview of loaded texts under a window title. Shown, it does not take the focus.
  WorkbookPreview(PreviewCells cells, const QString& title);
  ~WorkbookPreview() override;

  const WorkbookPreviewModel& model() const { return *model_; }
  const QTableView& table() const { return *table_; }

 private:
  WorkbookPreviewModel* model_ = nullptr;
  QTableView* table_ = nullptr;
};

}  // namespace quenbrax
