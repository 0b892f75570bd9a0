/*
 * Turns the results of one PHREEQC run into a coloured table with a message list and buttons that
 * open the run's files. The constructor copies the results and ion balances, derives the two phase
 * lists from them, builds the widgets once and ends with the first fill(). After that the check
 * box drives the window: its signal reaches showAllPhases(), which sets allShown_ and has fill()
 * rebuild the whole table from the copies. The helpers at the top make the cells and texts, and
 * saturationColour() serves both the table and the legend, so their colours agree.
 */
#include "ui/phreeqc_results_window.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <string>
#include <utility>

#include "phreeqc/si_table.h"
#include "ui/qt_paths.h"
#include "values/findings.h"

namespace quenbrax {
namespace {

QString text(const std::string& value) { return QString::fromStdString(value); }

QStandardItem* cell(const QString& value, Qt::Alignment alignment = Qt::AlignLeft) {
  auto* item = new QStandardItem(value);
  item->setEditable(false);
  item->setTextAlignment(alignment | Qt::AlignVCenter);
  return item;
}

// The figure is shown in its printed text, not formatted again from a number, so its digits stay
// as printed. A missing figure gives an empty cell, which still holds its place in the row.
QStandardItem* numberCell(const std::optional<PrintedNumber>& number) {
  return cell(number ? text(number->text) : QString(), Qt::AlignRight);
}

// QString::arg replaces both "%1" marks with the same number: solution 3 of row 12 becomes
// "Raztopina 3 / Solution 3 (vrstica / row 12)". Row 0 stands for no sheet row and leaves the
// bracket out.
QString solutionName(const SolutionResult& solution) {
  QString name = QStringLiteral("Raztopina %1 / Solution %1").arg(solution.number);
  if (solution.row != 0) name += QStringLiteral(" (vrstica / row %1)").arg(solution.row);
  return name;
}

QString messageLine(const PhreeqcMessage& message) {
  return (message.kind == PhreeqcMessage::Kind::kError ? QStringLiteral("ERROR: ")
                                                       : QStringLiteral("WARNING: ")) +
         text(message.text);
}

QLabel* legendSwatch(QWidget* parent, Saturation saturation, const QString& words) {
  auto* label = new QLabel(words, parent);
  QPalette palette = label->palette();
  palette.setColor(QPalette::Window, saturationColour(saturation));
  label->setPalette(palette);
  // A child label does not paint its palette's Window colour by itself; without this the swatch
  // would show no colour.
  label->setAutoFillBackground(true);
  label->setMargin(3);
  return label;
}

}  // namespace

QColor saturationColour(Saturation saturation) {
  switch (saturation) {
    case Saturation::kUnder:
      return QColor(198, 219, 255);  // blue: it would dissolve
    case Saturation::kNear:
      return QColor(211, 240, 204);  // green: near equilibrium
    case Saturation::kOver:
      return QColor(255, 205, 190);  // red: it may precipitate
  }
  // Reached only by a value outside the three readings; the result is then an invalid colour.
  return {};
}

// The members are initialised in the order the class declares them: allPhases_ has to stay
// declared before groundwaterPhases_, which is computed from it. An empty `opener` is replaced by
// the desktop's handler, so the buttons can call opener_ without testing it.
PhreeqcResultsWindow::PhreeqcResultsWindow(const PhreeqcRun& run,
                                           const std::map<int, double>& ionBalances,
                                           QWidget* parent, Opener opener)
    : QDialog(parent),
      results_(run.results),
      ionBalances_(ionBalances),
      allPhases_(siTablePhases(run.results)),
      groundwaterPhases_(groundwaterPhases(allPhases_)),
      opener_(opener ? std::move(opener)
                     : Opener([](const QUrl& url) { QDesktopServices::openUrl(url); })) {
  setObjectName(QStringLiteral("phreeqcResults"));
  setWindowTitle(pathToQString(run.input.filename()) + QStringLiteral(": PHREEQC"));
  // Where no phase of the short list is there (another database), all are shown.
  allShown_ = groundwaterPhases_.empty();

  auto* heading = new QLabel(
      QStringLiteral("Nasičenostni indeksi, ki jih je izračunal PHREEQC / Saturation indices "
                     "computed by PHREEQC: %1")
          .arg(pathToQString(run.output)),
      this);
  heading->setTextFormat(Qt::PlainText);
  heading->setWordWrap(true);

  model_ = new QStandardItemModel(this);
  table_ = new QTableView(this);
  table_->setObjectName(QStringLiteral("phreeqcTable"));
  table_->setModel(model_);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->verticalHeader()->hide();
  // Rows as tight as the preview's: a line of text and a little room.
  table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
  QFont bold = table_->horizontalHeader()->font();
  bold.setBold(true);
  table_->horizontalHeader()->setFont(bold);
  table_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);

  allPhasesChoice_ = new QCheckBox(QStringLiteral("Vse faze / All phases"), this);
  allPhasesChoice_->setObjectName(QStringLiteral("allPhases"));
  allPhasesChoice_->setChecked(allShown_);
  // Connected after the box got its first state, so that setChecked() above does not fill the
  // table early; the constructor's one fill comes at its end.
  connect(allPhasesChoice_, &QCheckBox::toggled, this, &PhreeqcResultsWindow::showAllPhases);

  auto* legend = new QHBoxLayout;
  legend->addWidget(allPhasesChoice_);
  legend->addStretch();
  legend->addWidget(legendSwatch(this, Saturation::kUnder,
                                 QStringLiteral("SI < -0,5 nenasičeno / undersaturated")));
  legend->addWidget(legendSwatch(this, Saturation::kNear,
                                 QStringLiteral("|SI| ≤ 0,5 ravnotežje / near equilibrium")));
  legend->addWidget(legendSwatch(this, Saturation::kOver,
                                 QStringLiteral("SI > 0,5 prenasičeno / supersaturated")));

  // PHREEQC's errors and warnings, each with its solution where the output ties it to one.
  QStringList messages;
  for (const SolutionResult& solution : results_.solutions) {
    for (const PhreeqcMessage& message : solution.messages) {
      messages << solutionName(solution) + QStringLiteral(": ") + messageLine(message);
    }
  }
  for (const PhreeqcMessage& message : results_.runMessages) messages << messageLine(message);
  // Stays null when there is nothing to report, and the layout below then gets no empty box.
  QPlainTextEdit* messageText = nullptr;
  if (!messages.isEmpty()) {
    messageText = new QPlainTextEdit(this);
    messageText->setObjectName(QStringLiteral("phreeqcMessages"));
    messageText->setReadOnly(true);
    messageText->setPlainText(messages.join(QLatin1Char('\n')));
    messageText->setMaximumHeight(110);
  }

  auto* buttons = new QHBoxLayout;
  const auto addOpen = [&](const char* name, const QString& caption,
                           const std::filesystem::path& path) {
    auto* button = new QPushButton(caption, this);
    button->setObjectName(QLatin1String(name));
    // The lambda holds its own copy of the path, because `run` may be gone by the time the button
    // is pressed.
    connect(button, &QPushButton::clicked, this,
            [this, path] { opener_(QUrl::fromLocalFile(pathToQString(path))); });
    buttons->addWidget(button);
  };
  addOpen("openOut", QStringLiteral("Odpri .out / Open .out"), run.output);
  addOpen("openTable", QStringLiteral("Odpri .tsv / Open .tsv"), run.table);
  addOpen("openFolder", QStringLiteral("Odpri mapo / Open folder"), run.output.parent_path());
  buttons->addStretch();
  auto* close = new QPushButton(QStringLiteral("Zapri / Close"), this);
  close->setObjectName(QStringLiteral("closeResults"));
  close->setDefault(true);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  buttons->addWidget(close);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(heading);
  // The stretch of 1 gives the table the height that is left over when the window grows.
  layout->addWidget(table_, 1);
  layout->addLayout(legend);
  if (messageText) layout->addWidget(messageText);
  layout->addLayout(buttons);
  fill();
  resize(1180, 600);
}

// Works from the check box and from a direct call alike. When the box differs, setChecked() emits
// toggled, which calls this method again; that inner call finds the box already matching and goes
// no deeper.
void PhreeqcResultsWindow::showAllPhases(bool all) {
  allShown_ = all;
  if (allPhasesChoice_->isChecked() != all) allPhasesChoice_->setChecked(all);
  fill();
}

// Rebuilds the table from nothing for the phase list in force. A row's items are appended in the
// order of the headings, seven fixed columns and then the phases, so each branch below must add
// the same number of items or the later figures slide under wrong headings.
void PhreeqcResultsWindow::fill() {
  const std::vector<std::string>& phases = allShown_ ? allPhases_ : groundwaterPhases_;
  // clear() drops the headings and the column count along with the rows, which is why both are set
  // again below. Spans belong to the view, not the model, and are cleared separately so that none
  // is carried over from the fill before.
  model_->clear();
  table_->clearSpans();
  QStringList headings = {QStringLiteral("Vrstica\nRow"),
                          QStringLiteral("ID"),
                          QStringLiteral("Ime\nName"),
                          QStringLiteral("pH"),
                          QStringLiteral("I\n(mol/kgw)"),
                          QStringLiteral("PHREEQC\nnapaka / error %"),
                          QStringLiteral("Quenbrax\nbilanca / balance %")};
  for (const std::string& phase : phases) headings << text(phase);
  model_->setColumnCount(static_cast<int>(headings.size()));
  model_->setHorizontalHeaderLabels(headings);

  for (const SolutionResult& solution : results_.solutions) {
    QList<QStandardItem*> items;
    items << cell(solution.row != 0 ? QString::number(solution.row) : QString(), Qt::AlignRight)
          << cell(text(solution.identifier)) << cell(text(solution.name));
    // The balances are keyed by sheet row. The cell is made before the branch because a refused
    // solution shows its balance too; a row without one gets an empty cell.
    const auto balance = ionBalances_.find(solution.row);
    QStandardItem* balanceCell =
        cell(balance != ionBalances_.end() ? text(balanceText(balance->second)) : QString(),
             Qt::AlignRight);
    if (!solution.calculated) {
      const std::vector<std::string> errors = results_.errorsOf(solution);
      QStringList errorTexts;
      for (const std::string& error : errors) errorTexts << text(error);
      // The errors take column 3 and two empty cells fill columns 4 and 5, so the balance stays in
      // column 6 as in a calculated row. The tooltip gives the errors one to a line, for when the
      // cell is too narrow.
      QStandardItem* refused =
          cell(QStringLiteral("PHREEQC: ") + errorTexts.join(QLatin1Char(' ')));
      refused->setToolTip(errorTexts.join(QLatin1Char('\n')));
      refused->setForeground(QColor(160, 0, 0));
      items << refused << cell(QString()) << cell(QString()) << balanceCell;
    } else {
      items << numberCell(solution.pH) << numberCell(solution.ionicStrength)
            << numberCell(solution.percentError) << balanceCell;
    }
    for (const std::string& phase : phases) {
      const auto found =
          std::find_if(solution.phases.begin(), solution.phases.end(),
                       [&](const SaturationIndex& index) { return index.phase == phase; });
      // A phase this solution does not have still gets a cell, empty and uncoloured. With the
      // phases A, B and C and a solution holding A and C, columns 7 and 9 are filled and column 8
      // is blank.
      if (found == solution.phases.end()) {
        items << cell(QString());
        continue;
      }
      QStandardItem* si = cell(text(found->si.text), Qt::AlignRight);
      // The colour follows the numeric value, while the cell shows the printed text.
      si->setBackground(saturationColour(saturationOf(found->si.value)));
      items << si;
    }
    // The model takes ownership of the items here and deletes them at the next clear().
    model_->appendRow(items);
  }
  table_->resizeColumnsToContents();
  for (int column = 0; column < model_->columnCount(); ++column) {
    // Caps a column without widening a narrow one: names (column 2) at 170 pixels, the rest at
    // 240. A name column measured at 300 becomes 170, one at 90 stays 90. Long error texts in
    // column 3 would otherwise push the figures out of view.
    table_->setColumnWidth(column, std::min(table_->columnWidth(column), column == 2 ? 170 : 240));
  }
  // The refused solution's errors run across the columns of its figures.
  for (int row = 0; row < model_->rowCount(); ++row) {
    // The row number serves as index into the solutions because the loop above appends one row per
    // solution in their order; skipping or sorting rows would break this. The span covers columns
    // 3 to 5 and leaves the balance visible.
    if (!results_.solutions[static_cast<std::size_t>(row)].calculated) {
      table_->setSpan(row, 3, 1, 3);
    }
  }
}

}  // namespace quenbrax
