/*
 * Carries out the steps of a conversion run with Qt windows over the main window. The dialogs live
 * only for the length of a call and hand their answers back as plain paths and strings, where an
 * empty answer means that the user gave none. Two things outlast a call: the preview, which exists
 * from showWorkbook() until it is hidden, replaced or the program ends, and the flag that a
 * failure was reported, which endProgram() turns into the exit status.
 */
#include "ui/qt_run_host.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QStringList>
#include <utility>

#include "conversion/conversion_run.h"
#include "conversion/file_system.h"
#include "ui/main_window.h"
#include "ui/workbook_preview.h"

namespace quenbrax {

// A request with description "Excel" and pattern "*.xlsx" gives "Excel (*.xlsx)". An empty pattern
// leaves the description alone, so that no empty parentheses are added.
QString fileDialogFilter(const FileDialogRequest& request) {
  const QString description = QString::fromStdString(request.filterDescription);
  const QString pattern = QString::fromStdString(request.filterPattern);
  const QString inParentheses = QLatin1Char('(') + pattern + QLatin1Char(')');
  if (pattern.isEmpty() || description.endsWith(inParentheses)) return description;
  if (description.isEmpty()) return inParentheses;
  return description + QLatin1Char(' ') + inParentheses;
}

// The description goes in last: a "%1" inside a quoted file name would otherwise be taken for a
// marker by the next arg().
QString failureMessage(const Failure& failure) {
  return QStringLiteral("Napaka / Error %1\n\n%2")
      .arg(failure.number())
      .arg(QString::fromStdString(failure.description()));
}

// QCoreApplication::exit returns to its caller; the loop ends only once control is back in it.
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
  // The old preview goes before the new one is built; assignment alone would have both alive for a
  // moment.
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

std::string QtRunHost::askRow(const RowPrompt& prompt) {
  QInputDialog dialog(&window_);
  dialog.setInputMode(QInputDialog::TextInput);
  dialog.setWindowTitle(QString::fromStdString(prompt.title));
  dialog.setLabelText(QString::fromStdString(prompt.prompt));
  dialog.setTextValue(QString());
  // Cancel and an accepted empty line both come back as an empty string, so the caller cannot tell
  // them apart.
  if (dialog.exec() != QDialog::Accepted) return {};
  return dialog.textValue().toStdString();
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
  // An empty end_ is allowed: the window is then closed without ending the event loop.
  if (end_) end_(failureReported_ ? kExitAfterFailure : kExitSuccess);
}

void runConversion(MainWindow& window, const std::filesystem::path& givenWorkbook) {
  // The host lives only as long as the run, and a preview still shown goes with it.
  QtRunHost host(window, exitEventLoop, givenWorkbook);
  ConversionRun(platformFileSystem()).run(host);
}

}  // namespace quenbrax
