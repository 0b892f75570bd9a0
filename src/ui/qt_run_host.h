// The desktop program's host of a conversion run: the RunHost over the main window. The file
// dialog, the row prompt and the failure report are Qt's own modal dialogs owned by the window;
// the workbook is shown in a read-only preview window that the host owns while the row is asked.
// Ending the program closes the window and leaves the event loop with exit status 0 after a
// success and 1 after a failure report.
#pragma once

#include <QElapsedTimer>
#include <QString>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "run/run_host.h"
#include "ui/qt_paths.h"

class QProgressDialog;

namespace quenbrax {

class MainWindow;
class RowPromptDialog;
class WorkbookPreview;

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitAfterFailure = 1;

// Qt's name filter for the request: the description when it already ends in the pattern in
// parentheses ("Odpri Excelovo datoteko (*.xlsx)"), otherwise "description (pattern)".
QString fileDialogFilter(const FileDialogRequest& request);

// The failure report's text: the failure's number, then its description.
QString failureMessage(const Failure& failure);

// The findings message's text: a line that says the file is written, then for each row a heading
// (with its ion balance when it has one) and one line per finding.
QString findingsMessage(const std::vector<RowCheck>& checks, std::int64_t rowsNotShown = 0);

// Leaves the application's event loop with `exitStatus` (QCoreApplication::exit).
void exitEventLoop(int exitStatus);

class QtRunHost : public RunHost {
 public:
  // Ends the program with an exit status once the window is closed.
  using ProgramEnd = std::function<void(int exitStatus)>;

  // `givenWorkbook`, when not empty, is the workbook the program was started with (a file
  // manager's "Open with"): it answers the file dialog, which is then not shown.
  explicit QtRunHost(MainWindow& window, ProgramEnd end = exitEventLoop,
                     std::filesystem::path givenWorkbook = {});
  ~QtRunHost() override;
  QtRunHost(const QtRunHost&) = delete;
  QtRunHost& operator=(const QtRunHost&) = delete;

  // The given workbook when there is one. Otherwise QFileDialog, modal, in request.initialFolder
  // with the one filter and the default title. Return on a typed path that names an existing
  // file answers with that path, whatever the dialog's view shows. A typed name of a file that
  // does not exist is accepted; the run refuses it. Empty after Cancel.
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
  void noteEmptyRows(const std::string& text) override;
  // QMessageBox, modal, titled "Quenbrax"; the program then ends with kExitAfterFailure, since
  // the rows asked were not all converted.
  void reportStopped(const std::string& text) override;
  // One modal message titled "Quenbrax" with the findings in a scrollable text (findingsMessage)
  // and an OK button; returns when the user has dismissed it.
  void showFindings(const std::vector<RowCheck>& checks, std::int64_t rowsNotShown) override;
  // QMessageBox, modal, titled "Quenbrax"; returns when the user has dismissed it.
  void reportFailure(const Failure& failure) override;
  // Takes the preview away, closes the main window and ends the program: kExitAfterFailure
  // after a failure report, kExitSuccess otherwise.
  void endProgram() override;

  // The preview now shown, or null.
  const WorkbookPreview* preview() const { return preview_.get(); }

 private:
  // Rows picked in the preview go into the open prompt; a double-click or Return accepts it.
  static void connectPicking(WorkbookPreview& preview, RowPromptDialog& dialog);

  MainWindow& window_;
  ProgramEnd end_;
  std::filesystem::path givenWorkbook_;
  std::unique_ptr<WorkbookPreview> preview_;
  std::unique_ptr<QProgressDialog> progress_;
  std::unique_ptr<QProgressDialog> phreeqcProgress_;
  QElapsedTimer sinceProgressShown_;
  bool failureReported_ = false;
};

// The program's load action for the main window: one ConversionRun on the platform's file
// system with a QtRunHost over the window, answering the file dialog with `givenWorkbook` when it
// is not empty, and PHREEQC where the remembered settings say.
void runConversion(MainWindow& window, const std::filesystem::path& givenWorkbook = {});

}  // namespace quenbrax
