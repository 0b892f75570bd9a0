// The desktop program's host of a conversion run: the RunHost over the main window. The file
// dialog, the row prompt, the closing message and the failure report are modal dialogs owned by
// the window; the workbook is shown in a read-only preview window that the host owns while the row
// is asked. The closing message and the failure report let the user ask for another run, which
// the program's load action then starts (runConversion). Ending the program closes the window and
// leaves the event loop with exit status 0 after a success and 1 after a failure report or a stop.
#pragma once

#include <QElapsedTimer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "run/run_host.h"
#include "ui/closing_dialog.h"
#include "ui/file_manager.h"
#include "ui/qt_paths.h"

class QProgressDialog;

namespace quenbrax {

class FileSystem;
class MainWindow;
class RowPromptDialog;
class WorkbookPreview;

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitAfterFailure = 1;

// Qt's name filters for the request, one per entry: the description when it already ends in the
// pattern in parentheses ("Workbooks (*.xlsx *.xlsm *.xls *.ods)"), otherwise
// "description (pattern)".
QStringList fileDialogFilters(const FileDialogRequest& request);

// The file dialog's size: 800 x 500, so that file names are not cut, or as much of it as the
// screen's available area allows.
QSize fileDialogSize(const QSize& available);

// The failure report's text: the failure's number, then its description.
QString failureMessage(const Failure& failure);

// The failure report's second button, beside OK: a new run.
inline constexpr const char* kTryAgainButtonText = "&Poskusi znova / Try again";

// Leaves the application's event loop with `exitStatus` (QCoreApplication::exit).
void exitEventLoop(int exitStatus);

class QtRunHost : public RunHost {
 public:
  // Ends the program with an exit status once the window is closed.
  using ProgramEnd = std::function<void(int exitStatus)>;

  using ShowInFolder = ClosingDialog::ShowInFolder;

  // `givenWorkbook`, when not empty, is the workbook the program was started with (a file
  // manager's "Open with"): it answers the first run's file dialog, which is then not shown.
  // `showInFolder` serves the closing message's "Open folder".
  explicit QtRunHost(MainWindow& window, ProgramEnd end = exitEventLoop,
                     std::filesystem::path givenWorkbook = {},
                     ShowInFolder showInFolder = showInFileManager);
  ~QtRunHost() override;
  QtRunHost(const QtRunHost&) = delete;
  QtRunHost& operator=(const QtRunHost&) = delete;

  // The given workbook, for the first run, when there is one. Otherwise QFileDialog, modal, in
  // the folder of the last workbook chosen (remembered between program starts, see
  // program_settings.h) or, with none, in request.initialFolder, with the request's filters, the
  // default title and fileDialogSize. Return on a typed path that names an existing file answers
  // with that path, whatever the dialog's view shows. A typed name of a file that does not exist
  // is accepted; the run refuses it. Empty after Cancel. The folder of the answer is remembered.
  std::filesystem::path chooseWorkbook(const FileDialogRequest& request) override;
  // Shows the preview of the run's sheet, without taking the focus, beside the main window and
  // clear of the row prompt (see previewGeometry); what the sheet's view could not read is left
  // out of it (see WorkbookPreview).
  void showWorkbook(SheetView& sheet) override;
  void hideWorkbook() override;
  // Shows, raises and activates the main window, in front of the preview.
  void bringToFront() override;
  // RowPromptDialog, modal to the main window only, with the prompt's title and text, an empty
  // default and the choice remembered from the last accepted prompt, so that the preview stays
  // live: rows picked there are written into the prompt, and a double-click or Return there
  // accepts it. The typed text as UTF-8 and the choice, which is remembered; after Cancel an
  // empty row, and nothing is remembered. The preview judges its rows anew as the choice changes.
  RowAnswer askRow(const RowPrompt& prompt) override;
  // A QProgressDialog modal to the main window, shown once a list takes longer than a moment,
  // with Cancel; false once Cancel was pressed.
  bool showProgress(std::int64_t rowsDone, std::int64_t rowsAsked) override;
  // A QProgressDialog modal to the main window that says PHREEQC is running, shown after a
  // moment, with Cancel; false once Cancel was pressed.
  bool showPhreeqcProgress(const std::filesystem::path& input,
                           std::chrono::milliseconds elapsed) override;
  // PhreeqcResultsWindow, modal; returns when the user has closed it.
  void showPhreeqcResults(const PhreeqcRun& run, const std::map<int, double>& ionBalances) override;
  // The file's comment line says it; nothing is shown.
  void noteRowsLeftOut(const std::string& text) override;
  // QMessageBox, modal, titled "Quenbrax"; the program then ends with kExitAfterFailure, since
  // the rows asked were not all converted.
  void reportStopped(const std::string& text) override;
  // The ClosingDialog: the files written and the findings in a scrollable text, "Open folder",
  // "Convert another" and "Close"; returns when the user has closed it, with the choice.
  AfterRun reportDone(const RunDone& done) override;
  // QMessageBox, modal, titled "Quenbrax", with OK (the default, as Return and Escape) and "Try
  // again"; kConvertAnother when "Try again" was pressed.
  AfterRun reportFailure(const Failure& failure) override;
  // Takes the preview away, closes the main window and ends the program: kExitAfterFailure
  // when the last run ended with a failure report or a stop, kExitSuccess otherwise.
  void endProgram() override;

  // The preview now shown, or null.
  const WorkbookPreview* preview() const { return preview_.get(); }

 private:
  // Rows picked in the preview go into the open prompt; a double-click or Return accepts it.
  static void connectPicking(WorkbookPreview& preview, RowPromptDialog& dialog);

  MainWindow& window_;
  ProgramEnd end_;
  std::filesystem::path givenWorkbook_;  // emptied once it has answered
  ShowInFolder showInFolder_;
  std::unique_ptr<WorkbookPreview> preview_;
  std::unique_ptr<QProgressDialog> progress_;
  std::unique_ptr<QProgressDialog> phreeqcProgress_;
  QElapsedTimer sinceProgressShown_;
  bool lastRunFailed_ = false;  // the last run ended with a failure report or a stop
};

// ConversionRuns over `host` on `fileSystem`, one after the other for as long as the user asks for
// another at the end of each, each with PHREEQC where the remembered settings say at its start.
// Each run is a conversion of its own, from the file dialog on.
void runConversions(QtRunHost& host, FileSystem& fileSystem);

// The program's load action for the main window: runConversions on the platform's file system
// with a QtRunHost over the window; the first file dialog is answered with `givenWorkbook` when it
// is not empty.
void runConversion(MainWindow& window, const std::filesystem::path& givenWorkbook = {});

}  // namespace quenbrax
