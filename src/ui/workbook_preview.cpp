#include "ui/workbook_preview.h"

#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "ui/main_window.h"
#include "ui/qt_run_host.h"
#include "workbook/analysis_workbook.h"

namespace quenbrax {

PreviewCells loadPreviewCells(const std::function<CellValue(int row, int column)>& rawCell,
                              int maxRows, int columns) {
  PreviewCells cells;
  std::size_t filledRows = 0;  // rows up to the last one with a filled cell
  for (int row = 1; row <= maxRows; ++row) {
    std::vector<QString> texts;
    texts.reserve(static_cast<std::size_t>(std::max(columns, 0)));
    bool filled = false;
    for (int column = 1; column <= columns; ++column) {
      const std::string text = rawCell(row, column).text();
      filled = filled || !text.empty();
      texts.push_back(QString::fromStdString(text));
    }
    cells.push_back(std::move(texts));
    if (filled) filledRows = cells.size();
  }
  cells.resize(filledRows);
  return cells;
}

QString columnLetters(int column) {
  QString letters;
  while (column > 0) {
    const int digit = (column - 1) % 26;  // bijective base 26: A..Z, no zero
    letters.prepend(QChar(u'A' + digit));
    column = (column - 1) / 26;
  }
  return letters;
}

WorkbookPreviewModel::WorkbookPreviewModel(PreviewCells cells, int columns, QObject* parent)
    : QAbstractTableModel(parent), cells_(std::move(cells)), columns_(columns) {}

int WorkbookPreviewModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(cells_.size());
}

int WorkbookPreviewModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : columns_;
}

QVariant WorkbookPreviewModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
  if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
  const auto& row = cells_[static_cast<std::size_t>(index.row())];
  const auto column = static_cast<std::size_t>(index.column());
  return column < row.size() ? row[column] : QString();
}

QVariant WorkbookPreviewModel::headerData(int section, Qt::Orientation orientation,
                                          int role) const {
  if (role != Qt::DisplayRole || section < 0) return {};
  // Sections are 0-based; the sheet counts rows and columns from 1.
  if (orientation == Qt::Horizontal) return columnLetters(section + 1);
  return QString::number(section + 1);
}

Qt::ItemFlags WorkbookPreviewModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

std::unique_ptr<WorkbookPreview> WorkbookPreview::open(const std::filesystem::path& workbook) {
  AnalysisWorkbook book = AnalysisWorkbook::open(workbook);
  PreviewCells cells =
      loadPreviewCells([&book](int row, int column) { return book.rawCell(row, column); });
  book.close();
  const QString title =
      pathToQString(workbook.filename()) + QStringLiteral(": ") + QString::fromLatin1(kSheetName);
  return std::make_unique<WorkbookPreview>(std::move(cells), title);
}

WorkbookPreview::WorkbookPreview(PreviewCells cells, const QString& title) {
  setObjectName(QStringLiteral("workbookPreview"));
  setWindowTitle(title);
  setWindowIcon(programIcon());
  // The main window keeps the focus: the row prompt follows it.
  setAttribute(Qt::WA_ShowWithoutActivating);

  model_ = new WorkbookPreviewModel(std::move(cells), kPreviewColumns, this);
  table_ = new QTableView(this);
  table_->setObjectName(QStringLiteral("previewTable"));
  table_->setModel(model_);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setWordWrap(false);
  table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(table_);
  resize(800, 480);
}

WorkbookPreview::~WorkbookPreview() = default;

}  // namespace quenbrax
