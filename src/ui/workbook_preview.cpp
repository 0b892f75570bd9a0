/*
 * Loads the top left part of a sheet as plain texts and shows it in a read-only table window. The
 * constructor calls loadPreview() once, moves the texts into the model and puts a note under the
 * table if reading stopped early. From then on the table asks only the model, so scrolling never
 * touches the workbook. Model, table and note are children of the window and are deleted with it.
 */
#include "ui/workbook_preview.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>
#include <utility>

#include "ui/main_window.h"
#include "ui/qt_paths.h"
#include "workbook/xlsx/cell_reference.h"

namespace quenbrax {

// Copies the text form of each value, so the result does not depend on the sheet afterwards. When
// the view stops early, the rows before the stop are still shown and the note is filled in.
PreviewContent loadPreview(SheetView& sheet, int maxRows, int columns) {
  const SheetRows rows = sheet.rows(1, maxRows, columns);
  PreviewContent content;
  content.cells.reserve(rows.cells.size());
  for (const std::vector<CellValue>& values : rows.cells) {
    std::vector<QString> texts;
    texts.reserve(values.size());
    for (const CellValue& value : values) texts.push_back(QString::fromStdString(value.text()));
    content.cells.push_back(std::move(texts));
  }
  if (!rows.stoppedBecause.empty()) {
    content.stoppedNote = stoppedNote(rows.stoppedAtRow, rows.stoppedBecause);
  }
  return content;
}

// The reason is inserted last, so a percent sign followed by a digit in a quoted cell text is not
// taken for a marker.
QString stoppedNote(int row, const std::string& reason) {
  return QStringLiteral(
             "Vrstic od %1 naprej ni mogoče prebrati / Rows from %1 on cannot be read: %2")
      .arg(row)
      .arg(QString::fromStdString(reason));
}

WorkbookPreviewModel::WorkbookPreviewModel(PreviewCells cells, int columns, QObject* parent)
    : QAbstractTableModel(parent), cells_(std::move(cells)), columns_(columns) {}

int WorkbookPreviewModel::rowCount(const QModelIndex& parent) const {
  // Qt asks this for cells too, as possible parents; a table's cells have no children, hence 0.
  return parent.isValid() ? 0 : static_cast<int>(cells_.size());
}

int WorkbookPreviewModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : columns_;
}

QVariant WorkbookPreviewModel::data(const QModelIndex& index, int role) const {
  // An index beyond the table gives an empty QVariant and never reaches cells_.
  if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
  // The tooltip carries the same text, which lets the user read a cell whose column is too narrow.
  if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
  const auto& row = cells_[static_cast<std::size_t>(index.row())];
  const auto column = static_cast<std::size_t>(index.column());
  // A loaded row may hold fewer values than columns_; the missing ones show as empty text.
  return column < row.size() ? row[column] : QString();
}

QVariant WorkbookPreviewModel::headerData(int section, Qt::Orientation orientation,
                                          int role) const {
  if (role != Qt::DisplayRole || section < 0) return {};
  // Sections are 0-based; the sheet counts rows and columns from 1.
  if (orientation == Qt::Horizontal) {
    // Section 0 is headed A and section 117, the last of the default 118 columns, DN.
    return QString::fromStdString(xlsx::columnLetters(section + 1));
  }
  return QString::number(section + 1);
}

// Without ItemIsEditable no cell can be edited, whatever the edit triggers of the view are.
Qt::ItemFlags WorkbookPreviewModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

WorkbookPreview::WorkbookPreview(SheetView& sheet) {
  PreviewContent content = loadPreview(sheet);
  setObjectName(QStringLiteral("workbookPreview"));
  setWindowTitle(pathToQString(sheet.path().filename()) + QStringLiteral(": ") +
                 QString::fromStdString(sheet.sheetName()));
  setWindowIcon(programIcon());
  // The main window keeps the focus: the row prompt follows it.
  setAttribute(Qt::WA_ShowWithoutActivating);

  // Only the cells are moved out; content.stoppedNote is still needed below.
  model_ = new WorkbookPreviewModel(std::move(content.cells), kPreviewColumns, this);
  table_ = new QTableView(this);
  table_->setObjectName(QStringLiteral("previewTable"));
  table_->setModel(model_);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setWordWrap(false);
  // One fixed height for the rows, from the font's height, spares the table measuring their
  // contents.
  table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(table_);
  if (!content.stoppedNote.isEmpty()) {
    auto* note = new QLabel(this);
    note->setObjectName(QStringLiteral("previewStopped"));
    // The reason quotes cell texts and part names, which must never be taken for markup.
    note->setTextFormat(Qt::PlainText);
    note->setText(content.stoppedNote);
    note->setWordWrap(true);
    note->setContentsMargins(6, 4, 6, 4);
    layout->addWidget(note);
  }
  resize(800, 480);
}

WorkbookPreview::~WorkbookPreview() = default;

}  // namespace quenbrax
