#include "ui/qt_run_host.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QStringList>
#include <algorithm>
#include <limits>
#include <utility>

#include "files/file_system.h"
#include "run/conversion_run.h"
#include "ui/main_window.h"
#include "ui/phreeqc_results_window.h"
#include "ui/phreeqc_settings.h"
#include "ui/preview_placement.h"
#include "ui/program_settings.h"
#include "ui/row_prompt_dialog.h"
#include "ui/workbook_preview.h"

namespace quenbrax {

QStringList fileDialogFilters(const FileDialogRequest& request) {
  QStringList filters;
  for (const FileFilter& filter : request.filters) {
    const QString description = QString::fromStdString(filter.description);
    const QString pattern = QString::fromStdString(filter.pattern);
    const QString inParentheses = QLatin1Char('(') + pattern + QLatin1Char(')');
    if (pattern.isEmpty() || description.endsWith(inParentheses)) {
      filters.push_back(description);
    } else if (description.isEmpty()) {
      filters.push_back(inParentheses);
    } else {
      filters.push_back(description + QLatin1Char(' ') + inParentheses);
    }
  }
  return filters;
}

QSize fileDialogSize(const QSize& available) { return QSize(800, 500).boundedTo(available); }

// The description goes in last: a "%1" inside a quoted file name would otherwise be taken for a
// marker by the next arg().
QString failureMessage(const Failure& failure) {
  return QStringLiteral("Napaka / Error %1\n\n%2")
      .arg(failure.number())
      .arg(QString::fromStdString(failure.description()));
}

// QCoreApplication::exit returns to its caller; the loop ends only once control is back in it.
void exitEventLoop(int exitStatus) { QCoreApplication::exit(exitStatus); }

namespace {

// A list shows its progress once it has taken this long, and the dialog is brought up to date
// this often: short enough to look alive, long enough to cost nothing beside the rows.
constexpr int kProgressAfterMs = 500;
constexpr int kProgressStepMs = 50;

// Return in the file name field of Qt's own file dialog answers with the path typed there when it
// names an existing file, whatever the dialog's view shows.
//
// The dialog takes its answer from the selection of its view, not from the field: each text typed
// selects the item it names (every folder along an absolute path, then the file), and items that
// an earlier text selected are deselected again only while the field has the keyboard focus. Where
// the keys reach the dialog without giving it the focus (an X display whose keyboard follows the
// pointer, as it does without a window manager), the folders along the path stay selected; the
// dialog then also replaces the text with the selected file's bare name, its Open button goes by
// the first folder, and Return enters that folder instead of opening the file.
class TypedPathOnReturn : public QObject {
 public:
  explicit TypedPathOnReturn(QFileDialog& dialog)
      : dialog_(dialog), field_(dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
    // A platform's native dialog has no such field, and answers on its own.
    if (field_ == nullptr) return;
    connect(field_, &QLineEdit::textEdited, this, [this](const QString& text) { typed_ = text; });
    // Installed after the completer's, so this filter sees the keys first: those typed into the
    // field, and those that reach the completer's list of names while it is shown (it hands them
    // to the field past the field's filters).
    field_->installEventFilter(this);
    if (QCompleter* completer = field_->completer()) {
      popup_ = completer->popup();
      popup_->installEventFilter(this);
    }
  }

  // The path that Return accepted; empty when the dialog was answered otherwise.
  const QString& accepted() const { return accepted_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if ((watched != field_ && watched != popup_) || event->type() != QEvent::KeyPress) {
      return false;
    }
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    const QFileInfo typed(QDir(dialog_.directory()).absoluteFilePath(typedText()));
    if (!typed.isFile()) return false;  // folders, new names and the rest: the dialog's own way
    accepted_ = typed.absoluteFilePath();
    if (popup_ != nullptr) popup_->hide();
    static_cast<QDialog&>(dialog_).done(QDialog::Accepted);  // QFileDialog::done is protected
    return true;
  }

 private:
  // What the user typed, unless the text has been changed since in another way than the dialog's
  // replacing it with the bare file name.
  QString typedText() const {
    const QString text = field_->text();
    if (!typed_.isEmpty() && (text == typed_ || text == QFileInfo(typed_).fileName())) {
      return typed_;
    }
    return text;
  }

  QFileDialog& dialog_;
  QLineEdit* field_;
  QAbstractItemView* popup_ = nullptr;
  QString typed_;
  QString accepted_;
};

// Gives the preview the room beside the main window that the screen has (see previewRoom) and puts
// it there, clear of the row prompt (see previewGeometry). Neither
// the preview's frame nor the prompt is known before it is shown: both are taken to have the main
// window's frame margins, and the prompt the size Qt gives the row prompt with the run's texts.
void placePreview(const QWidget& mainWindow, QWidget& preview) {
  const QScreen* screen = mainWindow.screen();
  if (screen == nullptr) return;
  const QRect mainFrame = mainWindow.frameGeometry();
  const QSize margins = mainFrame.size() - mainWindow.size();
  const RowPromptDialog prompt(nullptr, QString::fromUtf8(kRowPromptTitle),
                               QString::fromUtf8(kRowPromptText), BelowLimit::kKeep);
  const QRect available = screen->availableGeometry();
  const QSize promptFrame = prompt.sizeHint() + margins;
  const QSize size = previewRoom(available, mainFrame, promptFrame, preview.size() + margins);
  const QRect frame = previewGeometry(available, mainFrame, size, promptFrame);
  preview.resize(frame.size() - margins);
  preview.move(frame.topLeft());
}

}  // namespace

QtRunHost::QtRunHost(MainWindow& window, ProgramEnd end, std::filesystem::path givenWorkbook,
                     ShowInFolder showInFolder)
    : window_(window),
      end_(std::move(end)),
      givenWorkbook_(std::move(givenWorkbook)),
      showInFolder_(std::move(showInFolder)) {}

QtRunHost::~QtRunHost() = default;

std::filesystem::path QtRunHost::chooseWorkbook(const FileDialogRequest& request) {
  if (!givenWorkbook_.empty()) {
    // It answers once: a further run asks in the dialog, in the given workbook's folder.
    const std::filesystem::path given = std::exchange(givenWorkbook_, {});
    rememberWorkbookFolder(given);
    return given;
  }
  const std::filesystem::path remembered = rememberedWorkbookFolder();
  const std::filesystem::path folder = remembered.empty() ? request.initialFolder : remembered;
  // An empty caption gives the dialog its default title.
  QFileDialog dialog(&window_, QString(), pathToQString(folder));
  dialog.setNameFilters(fileDialogFilters(request));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::AnyFile);
  if (const QScreen* screen = window_.screen()) {
    dialog.resize(fileDialogSize(screen->availableGeometry().size()));
  }
  const TypedPathOnReturn typedPath(dialog);
  if (dialog.exec() != QDialog::Accepted) return {};
  std::filesystem::path chosen;
  if (!typedPath.accepted().isEmpty()) {
    chosen = qStringToPath(typedPath.accepted());
  } else if (const QStringList selected = dialog.selectedFiles(); !selected.isEmpty()) {
    chosen = qStringToPath(selected.front());
  }
  if (!chosen.empty()) rememberWorkbookFolder(chosen);
  return chosen;
}

void QtRunHost::showWorkbook(SheetView& sheet) {
  preview_.reset();
  preview_ = std::make_unique<WorkbookPreview>(sheet);
  placePreview(window_, *preview_);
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
                         QString::fromStdString(prompt.prompt), rememberedBelowLimit(),
                         rememberedRunPhreeqc());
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
  rememberRunPhreeqc(dialog.runPhreeqc());
  return {dialog.textValue().toStdString(), dialog.belowLimit(), dialog.runPhreeqc()};
}

AfterRun QtRunHost::reportDone(const RunDone& done) {
  progress_.reset();
  lastRunFailed_ = false;
  ClosingDialog dialog(&window_, done, showInFolder_);
  dialog.exec();
  return dialog.choice();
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

bool QtRunHost::showPhreeqcProgress(const std::filesystem::path& input, std::chrono::milliseconds) {
  if (!phreeqcProgress_) {
    progress_.reset();
    phreeqcProgress_ = std::make_unique<QProgressDialog>(&window_);
    phreeqcProgress_->setObjectName(QStringLiteral("phreeqcProgress"));
    phreeqcProgress_->setWindowTitle(QString::fromUtf8(kWindowTitle));
    phreeqcProgress_->setWindowModality(Qt::WindowModal);
    phreeqcProgress_->setMinimumDuration(kProgressAfterMs);
    phreeqcProgress_->setAutoClose(false);
    phreeqcProgress_->setAutoReset(false);
    // No length is known: the bar only shows that PHREEQC is busy.
    phreeqcProgress_->setRange(0, 0);
    phreeqcProgress_->setValue(0);
  }
  phreeqcProgress_->setLabelText(QStringLiteral("PHREEQC računa / PHREEQC is running: %1")
                                     .arg(pathToQString(input.filename())));
  QCoreApplication::processEvents();
  return !phreeqcProgress_->wasCanceled();
}

void QtRunHost::showPhreeqcResults(const PhreeqcRun& run,
                                   const std::map<int, double>& ionBalances) {
  phreeqcProgress_.reset();
  PhreeqcResultsWindow results(run, ionBalances, &window_);
  results.setModal(true);
  results.exec();
}

void QtRunHost::noteRowsLeftOut(const std::string&) {}

void QtRunHost::reportStopped(const std::string& text) {
  progress_.reset();
  phreeqcProgress_.reset();
  QMessageBox box(QMessageBox::Information, QString::fromUtf8(kWindowTitle),
                  QString::fromStdString(text), QMessageBox::Ok, &window_);
  box.setTextFormat(Qt::PlainText);
  box.exec();
  lastRunFailed_ = true;
}

AfterRun QtRunHost::reportFailure(const Failure& failure) {
  progress_.reset();
  lastRunFailed_ = true;
  phreeqcProgress_.reset();
  QMessageBox box(QMessageBox::Critical, QString::fromUtf8(kWindowTitle), failureMessage(failure),
                  QMessageBox::Ok, &window_);
  // Descriptions quote file names and cell texts, which must never be taken for markup. The
  // text can be selected and copied, for a note or a question about it.
  box.setTextFormat(Qt::PlainText);
  box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  QPushButton* again =
      box.addButton(QString::fromUtf8(kTryAgainButtonText), QMessageBox::ActionRole);
  again->setObjectName(QStringLiteral("tryAgain"));
  box.setDefaultButton(QMessageBox::Ok);
  box.setEscapeButton(QMessageBox::Ok);
  box.exec();
  if (box.clickedButton() != again) return AfterRun::kEnd;
  // The next run starts afresh: the workbook of this one, shown while the user read the report,
  // goes.
  preview_.reset();
  return AfterRun::kConvertAnother;
}

void QtRunHost::endProgram() {
  progress_.reset();
  phreeqcProgress_.reset();
  preview_.reset();
  // The exit status is this host's to give: the quit that Qt posts when the last window closes
  // would end the event loop with 0 instead.
  QGuiApplication::setQuitOnLastWindowClosed(false);
  window_.close();
  if (end_) end_(lastRunFailed_ ? kExitAfterFailure : kExitSuccess);
}

void runConversions(QtRunHost& host, FileSystem& fileSystem) {
  AfterRun next = AfterRun::kConvertAnother;
  while (next == AfterRun::kConvertAnother) {
    ConversionRun run(fileSystem);
    // The settings as they are now: the window may have changed them since the last run.
    run.setPhreeqc(rememberedPhreeqcSettings());
    next = run.run(host);
  }
}

void runConversion(MainWindow& window, const std::filesystem::path& givenWorkbook) {
  QtRunHost host(window, exitEventLoop, givenWorkbook);
  runConversions(host, platformFileSystem());
}

}  // namespace quenbrax
