#include "ui/qt_run_host.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>
#include <utility>

#include "conversion/conversion_run.h"
#include "conversion/file_system.h"
#include "ui/main_window.h"
#include "ui/row_prompt_dialog.h"
#include "ui/workbook_preview.h"

namespace quenbrax {

QString fileDialogFilter(const FileDialogRequest& request) {
  const QString description = QString::fromStdString(request.filterDescription);
  const QString pattern = QString::fromStdString(request.filterPattern);
  const QString inParentheses = QLatin1Char('(') + pattern + QLatin1Char(')');
  if (pattern.isEmpty() || description.endsWith(inParentheses)) return description;
  if (description.isEmpty()) return inParentheses;
  return description + QLatin1Char(' ') + inParentheses;
}

QString failureMessage(const Failure& failure) {
  return QStringLiteral("Napaka / Error %1\n\n%2")
      .arg(failure.number())
      .arg(QString::fromStdString(failure.description()));
}

QString findingsMessage(const std::vector<RowCheck>& checks, std::int64_t rowsNotShown) {
  QString text = QStringLiteral(
      "Datoteka je zapisana. Tako bo PHREEQC ravnal z nekaterimi vrednostmi / The file is "
      "written. This is what PHREEQC will do with some of its values:\n");
  for (const RowCheck& check : checks) {
    text += QStringLiteral("\nVrstica %1 / Row %1").arg(check.row);
    if (check.ionBalance) {
      text += QStringLiteral(", ionska bilanca / ion balance %1")
                  .arg(QString::fromStdString(balanceText(*check.ionBalance)));
    }
    text += QStringLiteral(":\n");
    for (const Finding& finding : check.findings) {
      text += QString::fromStdString(describe(finding)) + QLatin1Char('\n');
    }
  }
  if (rowsNotShown > 0) {
    text += QStringLiteral(
                "\n%1 vrstic z ugotovitvami ni prikazanih / %1 more rows with findings are not "
                "shown; quenbrax-convert --check lists them all.\n")
                .arg(rowsNotShown);
  }
  return text;
}

void exitEventLoop(int exitStatus) { QCoreApplication::exit(exitStatus); }

namespace {

// A list shows its progress once it has taken this long, and the dialog is brought up to date
// this often: short enough to look alive, long enough to cost nothing beside the rows.
constexpr int kProgressAfterMs = 500;
constexpr int kProgressStepMs = 50;

}  // namespace

QtRunHost::QtRunHost(MainWindow& window, ProgramEnd end, std::filesystem::path givenWorkbook)
    : window_(window), end_(std::move(end)), givenWorkbook_(std::move(givenWorkbook)) {}

QtRunHost::~QtRunHost() = default;

std::filesystem::path QtRunHost::chooseWorkbook(const FileDialogRequest& request) {
  if (!givenWorkbook_.empty()) return givenWorkbook_;
  // An empty caption gives the dialog its default title.
  QFileDialog dialog(&window_, QString(), pathToQString(request.initialFolder),
                     fileDialogFilter(request));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::AnyFile);
  if (dialog.exec() != QDialog::Accepted) return {};
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty()) return {};
  return qStringToPath(chosen.front());
}

void QtRunHost::showWorkbook(SheetView& sheet) {
  preview_.reset();
  preview_ = std::make_unique<WorkbookPreview>(sheet);
  preview_->show();
}

void QtRunHost::hideWorkbook() {
  // The run gives the workbook back once every row is written: the progress is over too.
  progress_.reset();
  preview_.reset();
}

void QtRunHost::bringToFront() {
  window_.show();
  window_.raise();
  window_.activateWindow();
}

RowAnswer QtRunHost::askRow(const RowPrompt& prompt) {
  RowPromptDialog dialog(&window_, QString::fromStdString(prompt.title),
                         QString::fromStdString(prompt.prompt), rememberedBelowLimit());
  // Modal to the main window only: the preview, a window of its own, stays live.
  dialog.setWindowModality(Qt::WindowModal);
  if (preview_) {
    preview_->judge(dialog.belowLimit());
    QObject::connect(&dialog, &RowPromptDialog::belowLimitChanged, preview_.get(),
                     &WorkbookPreview::judge);
    connectPicking(*preview_, dialog);
  }
  if (dialog.exec() != QDialog::Accepted) return {};
  rememberBelowLimit(dialog.belowLimit());
  return {dialog.textValue().toStdString(), dialog.belowLimit()};
}

void QtRunHost::showFindings(const std::vector<RowCheck>& checks, std::int64_t rowsNotShown) {
  QDialog dialog(&window_);
  dialog.setObjectName(QStringLiteral("findings"));
  dialog.setModal(true);
  dialog.setWindowTitle(QString::fromUtf8(kWindowTitle));
  auto* text = new QPlainTextEdit(&dialog);
  text->setObjectName(QStringLiteral("findingsText"));
  text->setReadOnly(true);
  text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  // Plain text: the findings quote cell texts, which must never be taken for markup.
  text->setPlainText(findingsMessage(checks, rowsNotShown));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(text);
  layout->addWidget(buttons);
  buttons->button(QDialogButtonBox::Ok)->setFocus();
  dialog.resize(640, 360);
  dialog.exec();
}

void QtRunHost::connectPicking(WorkbookPreview& preview, RowPromptDialog& dialog) {
  QObject::connect(&preview, &WorkbookPreview::rowsPicked, &dialog, [&dialog](const QString& rows) {
    dialog.setTextValue(rows);
    // The keyboard stays with the prompt: typing goes on there after a pick.
    dialog.activateWindow();
    if (auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("rowAnswer"))) edit->setFocus();
  });
  QObject::connect(&preview, &WorkbookPreview::pickAccepted, &dialog, &QDialog::accept);
}

bool QtRunHost::showProgress(std::int64_t rowsDone, std::int64_t rowsAsked) {
  if (!progress_) {
    progress_ = std::make_unique<QProgressDialog>(&window_);
    progress_->setWindowTitle(QString::fromUtf8(kWindowTitle));
    progress_->setWindowModality(Qt::WindowModal);
    progress_->setMinimumDuration(kProgressAfterMs);
    progress_->setAutoClose(false);
    progress_->setAutoReset(false);
    sinceProgressShown_.start();
  }
  // Events are handled now and then, not after every row: the dialog shows itself after a
  // moment, repaints, and sees Cancel.
  const bool last = rowsAsked > 0 && rowsDone >= rowsAsked;
  if (sinceProgressShown_.elapsed() < kProgressStepMs && !last) {
    return !progress_->wasCanceled();
  }
  sinceProgressShown_.restart();
  // A list with an open range does not know its length: the bar then only shows it is busy.
  const auto clamp = [](std::int64_t value) {
    return static_cast<int>(std::min<std::int64_t>(value, std::numeric_limits<int>::max()));
  };
  progress_->setMaximum(clamp(rowsAsked));
  progress_->setLabelText(
      rowsAsked > 0 ? QStringLiteral("Vrstice / Rows: %1 / %2").arg(rowsDone).arg(rowsAsked)
                    : QStringLiteral("Vrstice / Rows: %1").arg(rowsDone));
  progress_->setValue(rowsAsked > 0 ? clamp(rowsDone) : 0);
  QCoreApplication::processEvents();
  return !progress_->wasCanceled();
}

void QtRunHost::noteEmptyRows(const std::string&) {}

void QtRunHost::reportStopped(const std::string& text) {
  progress_.reset();
  QMessageBox box(QMessageBox::Information, QString::fromUtf8(kWindowTitle),
                  QString::fromStdString(text), QMessageBox::Ok, &window_);
  box.setTextFormat(Qt::PlainText);
  box.exec();
  failureReported_ = true;
}

void QtRunHost::reportFailure(const Failure& failure) {
  progress_.reset();
  QMessageBox box(QMessageBox::Critical, QString::fromUtf8(kWindowTitle), failureMessage(failure),
                  QMessageBox::Ok, &window_);
  // Descriptions quote file names and cell texts, which must never be taken for markup.
  box.setTextFormat(Qt::PlainText);
  box.exec();
  failureReported_ = true;
}

void QtRunHost::endProgram() {
  progress_.reset();
  preview_.reset();
  // The exit status is this host's to give: the quit that Qt posts when the last window closes
  // would end the event loop with 0 instead.
  QGuiApplication::setQuitOnLastWindowClosed(false);
  window_.close();
  if (end_) end_(failureReported_ ? kExitAfterFailure : kExitSuccess);
}

void runConversion(MainWindow& window, const std::filesystem::path& givenWorkbook) {
  QtRunHost host(window, exitEventLoop, givenWorkbook);
  ConversionRun(platformFileSystem()).run(host);
}

}  // namespace quenbrax
