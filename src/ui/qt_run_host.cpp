#include "ui/qt_run_host.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>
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

QString findingsMessage(const std::vector<RowCheck>& checks) {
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
  return text;
}

void exitEventLoop(int exitStatus) { QCoreApplication::exit(exitStatus); }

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

void QtRunHost::hideWorkbook() { preview_.reset(); }

void QtRunHost::bringToFront() {
  window_.show();
  window_.raise();
  window_.activateWindow();
}

RowAnswer QtRunHost::askRow(const RowPrompt& prompt) {
  RowPromptDialog dialog(&window_, QString::fromStdString(prompt.title),
                         QString::fromStdString(prompt.prompt), rememberedBelowLimit());
  if (preview_) {
    preview_->judge(dialog.belowLimit());
    QObject::connect(&dialog, &RowPromptDialog::belowLimitChanged, preview_.get(),
                     &WorkbookPreview::judge);
  }
  if (dialog.exec() != QDialog::Accepted) return {};
  rememberBelowLimit(dialog.belowLimit());
  return {dialog.textValue().toStdString(), dialog.belowLimit()};
}

void QtRunHost::showFindings(const std::vector<RowCheck>& checks) {
  QDialog dialog(&window_);
  dialog.setObjectName(QStringLiteral("findings"));
  dialog.setModal(true);
  dialog.setWindowTitle(QString::fromUtf8(kWindowTitle));
  auto* text = new QPlainTextEdit(&dialog);
  text->setObjectName(QStringLiteral("findingsText"));
  text->setReadOnly(true);
  text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  // Plain text: the findings quote cell texts, which must never be taken for markup.
  text->setPlainText(findingsMessage(checks));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(text);
  layout->addWidget(buttons);
  buttons->button(QDialogButtonBox::Ok)->setFocus();
  dialog.resize(640, 360);
  dialog.exec();
}

void QtRunHost::reportFailure(const Failure& failure) {
  QMessageBox box(QMessageBox::Critical, QString::fromUtf8(kWindowTitle), failureMessage(failure),
                  QMessageBox::Ok, &window_);
  // Descriptions quote file names and cell texts, which must never be taken for markup.
  box.setTextFormat(Qt::PlainText);
  box.exec();
  failureReported_ = true;
}

void QtRunHost::endProgram() {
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
