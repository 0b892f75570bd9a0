/*
 * Loads the first rows of a sheet, judges them under a choice for values below the detection
 * limit, and shows them in a window that reports the rows the user picks. The constructor reads
 * the sheet once, keeps the values for judging and moves their texts into the table model. Each
 * judge() works on the kept values, fills the ion balance table and hands notes and replacements
 * to the model, which looks them up by cell when the view asks. Sheet rows and columns count from
 * 1; model indexes and map keys count from 0.
 */
#include "ui/workbook_preview.h"

#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>
#include <utility>

#include "rows/row_list.h"
#include "ui/main_window.h"
#include "ui/qt_paths.h"
#include "values/below_limit.h"
#include "values/column_map.h"
#include "workbook/cell_reference.h"
#include "workbook/cell_source.h"

namespace quenbrax {
namespace {

// The loaded rows as cells to judge; what was not loaded is empty.
class LoadedCells : public CellSource {
 public:
  // Keeps a reference, so the SheetRows must outlive this object; judgePreview() needs it for one
  // call only.
  explicit LoadedCells(const SheetRows& rows) : rows_(rows) {}
  const CellValue& cell(int row, int column) override {
    // Signed, so that a row before the first loaded one gives a negative index, caught before the
    // cast to an unsigned type. With first = 1, row 3 is index 2.
    const long index = static_cast<long>(row) - rows_.first;
    if (index < 0 || index >= static_cast<long>(rows_.cells.size()) || column < 1) {
      return CellValue::sharedEmpty();
    }
    const std::vector<CellValue>& cells = rows_.cells[static_cast<std::size_t>(index)];
    const auto at = static_cast<std::size_t>(column - 1);
    // Loaded rows may differ in length; a column past the end of its row reads as empty.
    return at < cells.size() ? cells[at] : CellValue::sharedEmpty();
  }

 private:
  const SheetRows& rows_;
};

}  // namespace

// One colour for a finding in a cell and one in the ion balance, so both tables mark them alike.
QColor findingColour() { return QColor(255, 214, 153); }

// Adds exactly one RowCheck for each loaded row, so that rows[i] belongs to values.cells[i];
// judge() relies on this to put each balance beside its row.
PreviewFindings judgePreview(const SheetRows& values, BelowLimit choice) {
  LoadedCells cells(values);
  PreviewFindings found;
  for (std::size_t i = 0; i < values.cells.size(); ++i) {
    const int rowIndex = static_cast<int>(i);
    const int row = values.first + rowIndex;
    // Sheet row 1 holds titles and is not judged. Its entry, with nothing but the row number set,
    // keeps the later rows in their places.
    if (row == 1) {
      RowCheck titles;
      titles.row = row;
      found.rows.push_back(std::move(titles));
      continue;
    }
    for (const ColumnGroup group : {ColumnGroup::kPhysicalParameters, ColumnGroup::kAnalytes}) {
      for (const ColumnMapEntry& entry : ColumnMap::group(group)) {
        const std::optional<std::string> replacement =
            replacementOf(cells.cell(row, entry.column), group, choice);
        // Tests whether there is a replacement, not whether it has text: an empty one is recorded
        // too, and data() shows it as a line left out.
        if (replacement) {
          // The key is 0-based in both parts: with first = 1, sheet row 5 and column 3 become {4,
          // 2}, the model's index of that cell.
          found.replacements[{rowIndex, entry.column - 1}] = QString::fromStdString(*replacement);
        }
      }
    }
    RowCheck check = checkRow(cells, row, choice);
    for (const Finding& finding : check.findings) {
      if (finding.column < 1) continue;  // the ion balance, the row's own
      // The first finding of a cell creates its empty note here; further ones are added on lines
      // of their own, so a cell keeps all its findings.
      QString& note = found.cellNotes[{rowIndex, finding.column - 1}];
      if (!note.isEmpty()) note += QLatin1Char('\n');
      note += QString::fromStdString(describe(finding));
    }
    found.rows.push_back(std::move(check));
  }
  return found;
}

PreviewContent loadPreview(SheetView& sheet, int maxRows, int columns) {
  // Starts at sheet row 1, because headerData() and selectionChanged() take model row i for sheet
  // row i + 1.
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
  // The values are kept beside their texts because judging needs the CellValue itself, and a new
  // choice can then be judged without reading the sheet again.
  content.values = rows;
  return content;
}

QString replacedText(const QString& text, const QString& replacement) {
  // "<0,01" with the replacement "0.005" becomes "<0,01 → 0.005"; with an empty one it becomes
  // "<0,01 → —".
  return text + QStringLiteral(" → ") + (replacement.isEmpty() ? QStringLiteral("—") : replacement);
}

QString stoppedNote(int row, const std::string& reason) {
  // The first arg() fills both places of %1. The reason goes in last, so a percent sign with a
  // digit inside it is not taken for a place to fill.
  return QStringLiteral(
             "Vrstic od %1 naprej ni mogoče prebrati / Rows from %1 on cannot be read: %2")
      .arg(row)
      .arg(QString::fromStdString(reason));
}

QString columnHeading(int column) {
  const QString letters = QString::fromStdString(columnLetters(column));
  const ColumnMapEntry* entry = ColumnMap::find(column);
  // A column that ColumnMap does not know is headed by its letters alone.
  if (entry == nullptr) return letters;
  return letters + QStringLiteral(": ") + QString::fromStdString(columnMeaning(*entry));
}

QString pickedRowsText(const std::vector<int>& rows) {
  std::vector<RowRange> ranges;
  ranges.reserve(rows.size());
  // Each row goes in as a range of its own, row 4 as {4, 4}; RowList makes the text of them.
  for (int row : rows) ranges.push_back({row, row});
  return QString::fromStdString(RowList::of(std::move(ranges)).text());
}

// The column count is given apart from the cells because a row may hold fewer; data() shows the
// rest as blank.
WorkbookPreviewModel::WorkbookPreviewModel(PreviewCells cells, int columns, QObject* parent)
    : QAbstractTableModel(parent), cells_(std::move(cells)), columns_(columns) {}

int WorkbookPreviewModel::rowCount(const QModelIndex& parent) const {
  // Qt asks a table model for 0 rows under a valid parent, since its cells have no children.
  return parent.isValid() ? 0 : static_cast<int>(cells_.size());
}

int WorkbookPreviewModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : columns_;
}

QVariant WorkbookPreviewModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
  const PreviewCell cell{index.row(), index.column()};
  const auto note = notes_.find(cell);
  // Only a note colours a cell; a replacement without a finding changes the text but not the
  // background.
  if (role == Qt::BackgroundRole) {
    return note != notes_.end() ? QVariant(findingColour()) : QVariant();
  }
  // A finding's note comes before the cell's text in the tooltip. Without a note the tooltip falls
  // through to the text below, which helps where the column is too narrow to show it whole.
  if (role == Qt::ToolTipRole && note != notes_.end()) return note->second;
  if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
  const auto& row = cells_[static_cast<std::size_t>(index.row())];
  const auto column = static_cast<std::size_t>(index.column());
  const QString text = column < row.size() ? row[column] : QString();
  const auto replacement = replacements_.find(cell);
  if (replacement == replacements_.end()) return text;
  // The cell itself shows only a dash for an empty replacement, so the tooltip says in words what
  // it means.
  if (role == Qt::ToolTipRole && replacement->second.isEmpty()) {
    return text + QStringLiteral(" → brez vrstice za to snov / no line for that analyte");
  }
  return replacedText(text, replacement->second);
}

QVariant WorkbookPreviewModel::headerData(int section, Qt::Orientation orientation,
                                          int role) const {
  if (section < 0) return {};
  // Sections are 0-based; the sheet counts rows and columns from 1.
  if (orientation == Qt::Vertical) {
    return role == Qt::DisplayRole ? QVariant(QString::number(section + 1)) : QVariant();
  }
  if (role == Qt::FontRole) {
    // Bold sets the columns known to ColumnMap apart from the others.
    if (ColumnMap::find(section + 1) == nullptr) return {};
    QFont bold;
    bold.setBold(true);
    return bold;
  }
  if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
  const QString heading = columnHeading(section + 1);
  const auto column = static_cast<std::size_t>(section);
  // No title can be added when no row was loaded or row 1 ends before this column.
  if (cells_.empty() || column >= cells_.front().size()) return heading;
  // Row 1's title beneath, unless it says no more than the heading ("A: Skupina" over "Skupina").
  const QString& title = cells_.front()[column];
  if (title.isEmpty() || heading.endsWith(QStringLiteral(": ") + title)) return heading;
  return heading + QLatin1Char('\n') + title;
}

void WorkbookPreviewModel::setJudgement(std::map<PreviewCell, QString> notes,
                                        std::map<PreviewCell, QString> replacements) {
  // Both maps are replaced whole, so nothing of an earlier choice stays behind.
  notes_ = std::move(notes);
  replacements_ = std::move(replacements);
  // An empty model has no valid corner indexes to report. Otherwise the whole table is announced,
  // since a cell that lost its note must be repainted as well as one that gained it.
  if (rowCount() > 0 && columnCount() > 0) {
    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                     {Qt::DisplayRole, Qt::BackgroundRole, Qt::ToolTipRole});
  }
}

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

  // Only the values and the cells are moved out of content; its stoppedNote is still read further
  // down.
  values_ = std::move(content.values);
  model_ = new WorkbookPreviewModel(std::move(content.cells), kPreviewColumns, this);
  table_ = new QTableView(this);
  table_->setObjectName(QStringLiteral("previewTable"));
  table_->setModel(model_);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setWordWrap(false);
  const int lineHeight = table_->fontMetrics().height();
  // Takes the font's line height plus 6 pixels when that exceeds the fixed height, so a large font
  // is not cut off: a line of 30 gives at least 36.
  table_->verticalHeader()->setDefaultSectionSize(std::max(kPreviewRowHeight, lineHeight + 6));
  // Rows are picked whole, by their numbers or any of their cells, one or many.
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // Connected after setModel(), which gives the view a new selection model; a connection made
  // earlier would be to the old one.
  connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &WorkbookPreview::selectionChanged);
  connect(table_, &QTableView::doubleClicked, this, &WorkbookPreview::pickAccepted);
  // A double-click on a row's number picks it (its first click did) and takes it, as on a cell.
  connect(table_->verticalHeader(), &QHeaderView::sectionDoubleClicked, this,
          &WorkbookPreview::pickAccepted);
  // Lets eventFilter() see the table's key presses before the table handles them.
  table_->installEventFilter(this);

  // The ion balance in a narrow table of its own at the right, always in view, scrolled with the
  // sheet row by row.
  balances_ = new QStandardItemModel(static_cast<int>(values_.cells.size()), 1, this);
  balances_->setHorizontalHeaderLabels({QStringLiteral("Ionska bilanca\nIon balance")});
  balanceTable_ = new QTableView(this);
  balanceTable_->setObjectName(QStringLiteral("previewBalances"));
  balanceTable_->setModel(balances_);
  balanceTable_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Keeps the keyboard with the sheet's table, the one whose Enter key eventFilter() watches.
  balanceTable_->setFocusPolicy(Qt::NoFocus);
  balanceTable_->verticalHeader()->hide();
  // Equal row heights, together with the equal headers below, keep each balance level with its
  // row.
  balanceTable_->verticalHeader()->setDefaultSectionSize(
      table_->verticalHeader()->defaultSectionSize());
  balanceTable_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // As tall a viewport as the sheet's, whose horizontal scroll bar is there too.
  balanceTable_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  balanceTable_->setFixedWidth(
      balanceTable_->fontMetrics().horizontalAdvance(QStringLiteral("Ionska bilanca")) + 24);
  // Both headers as tall as the taller one, so that the rows of the two tables line up; the
  // headings hold two lines.
  const int headerHeight = std::max({kPreviewHeadingHeight, 2 * lineHeight + 8,
                                     table_->horizontalHeader()->sizeHint().height(),
                                     balanceTable_->horizontalHeader()->sizeHint().height()});
  table_->horizontalHeader()->setFixedHeight(headerHeight);
  balanceTable_->horizontalHeader()->setFixedHeight(headerHeight);
  // The two connections keep the tables together whichever one is scrolled. They do not loop
  // without end, because setValue() emits nothing when the bar already has that value.
  connect(table_->verticalScrollBar(), &QScrollBar::valueChanged,
          balanceTable_->verticalScrollBar(), &QScrollBar::setValue);
  connect(balanceTable_->verticalScrollBar(), &QScrollBar::valueChanged,
          table_->verticalScrollBar(), &QScrollBar::setValue);
  // Widths are measured here on the texts as loaded; judge() does not measure again, so a longer
  // replaced text does not widen its column.
  sizeColumns();
  // Needs model_ and balances_ to exist, so it comes after both are made. Until judge() is called
  // with another choice, the window shows the findings for kKeep.
  judge(BelowLimit::kKeep);

  auto* tables = new QHBoxLayout;
  tables->setSpacing(0);
  tables->addWidget(table_);
  tables->addWidget(balanceTable_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(tables);
  // At most one note is shown, and the reason for a stopped read goes before the note on the row
  // limit.
  if (!content.stoppedNote.isEmpty()) {
    auto* note = new QLabel(this);
    note->setObjectName(QStringLiteral("previewStopped"));
    // The reason quotes cell texts and part names, which must never be taken for markup.
    note->setTextFormat(Qt::PlainText);
    note->setText(content.stoppedNote);
    note->setWordWrap(true);
    note->setContentsMargins(6, 4, 6, 4);
    layout->addWidget(note);
  } else if (model_->rowCount() == kPreviewMaxRows) {
    // The preview holds no more rows; the sheet may well have them, and they convert all the same.
    auto* note = new QLabel(this);
    note->setObjectName(QStringLiteral("previewEnds"));
    note->setText(QStringLiteral("Predogled kaže le vrstice 1 do %1 / The preview shows rows 1 to "
                                 "%1 only; later rows are converted all the same")
                      .arg(kPreviewMaxRows));
    note->setContentsMargins(6, 4, 6, 4);
    layout->addWidget(note);
  }
  resize(800, 480);
}

// The tables, models and notes are children of this window, so Qt deletes them with it.
WorkbookPreview::~WorkbookPreview() = default;

void WorkbookPreview::sizeColumns() {
  QHeaderView* headings = table_->horizontalHeader();
  // Limits how many rows are measured, which keeps a long sheet quick to open; a wider text
  // further down may not count.
  headings->setResizeContentsPrecision(kPreviewRowsMeasured);
  headings->setMinimumSectionSize(kPreviewNarrowestColumn);
  table_->resizeColumnsToContents();
  for (int column = 0; column < model_->columnCount(); ++column) {
    // Caps the starting width only: one long text does not push the other columns out of view, and
    // the user can still drag the column wider.
    if (headings->sectionSize(column) > kPreviewWidestColumn) {
      headings->resizeSection(column, kPreviewWidestColumn);
    }
  }
}

void WorkbookPreview::selectionChanged() {
  std::vector<int> rows;
  // selectedRows() gives one index for each wholly selected row, which SelectRows ensures, so a
  // row is not counted once per cell. Model row 4 is reported as sheet row 5. A cleared selection
  // is reported too, from an empty list.
  for (const QModelIndex& index : table_->selectionModel()->selectedRows()) {
    rows.push_back(index.row() + 1);
  }
  emit rowsPicked(pickedRowsText(rows));
}

bool WorkbookPreview::eventFilter(QObject* watched, QEvent* event) {
  if (watched == table_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      emit pickAccepted();
      // The key ends here and does not reach the table; other keys go on to it as usual.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void WorkbookPreview::judge(BelowLimit choice) {
  PreviewFindings found = judgePreview(values_, choice);
  // found.rows has as many entries as balances_ has rows, since both follow values_.cells.
  for (std::size_t i = 0; i < found.rows.size(); ++i) {
    const RowCheck& check = found.rows[i];
    auto* item = new QStandardItem(QString::fromStdString(balanceColumnText(check)));
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (const Finding& finding : check.findings) {
      // Findings with a column of 1 or more belong to cells and reach the sheet's table through
      // cellNotes.
      if (finding.column != 0) continue;  // the row's own: the balance, or no analysis at all
      item->setBackground(findingColour());
      item->setToolTip(QString::fromStdString(describe(finding)));
    }
    // The model takes ownership of the item and deletes the one it replaces, so the earlier
    // balance, colour and tooltip go together.
    balances_->setItem(static_cast<int>(i), 0, item);
  }
  model_->setJudgement(std::move(found.cellNotes), std::move(found.replacements));
}

}  // namespace quenbrax
