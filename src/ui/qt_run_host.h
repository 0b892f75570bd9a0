// The desktop program's host of a conversion run: the RunHost over the main window. The file
// dialog, the row prompt and the failure report are Qt's own modal dialogs owned by the window;
// the workbook is shown in a read-only preview window that the host owns while the row is asked.
// Ending the program closes the window and leaves the event loop with exit status 0 after a
// success and 1 after a failure report.
#pragma once

#include <QString>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "conversion/run_host.h"
#include "ui/qt_paths.h"

namespace quenbrax {

class MainWindow;
class WorkbookPreview;

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitAfterFailure = 1;

// Qt's name filter for the request: the description when it already ends in the pattern in
// parentheses ("Odpri Excelovo datoteko (*.xlsx)"), otherwise "description (pattern)".
QString fileDialogFilter(const FileDialogRequest& request);

// The failure report's text: the failure's number, then its description.
QString failureMessage(const Failure& failure);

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
  // with the one filter and the default title. A typed name of a file that does not exist is
  // accepted; the run refuses it. Empty after Cancel.
  std::filesystem::path chooseWorkbook(const FileDialogRequest& request) override;
  // Shows the preview of the run's sheet, without taking the focus; what the sheet's view could
  // not read is left out of it (see WorkbookPreview).
  void showWorkbook(SheetView& sheet) override;
  void hideWorkbook() override;
  // Shows, raises and activates the main window, in front of the preview.
  void bringToFront() override;
  // QInputDialog, modal, with the prompt's title and text and an empty default. The typed text
  // as UTF-8; empty after Cancel.
  std::string askRow(const RowPrompt& prompt) override;
  // QMessageBox, modal, titled "Quenbrax"; returns when the user has dismissed it.
  void reportFailure(const Failure& failure) override;
  // Takes the preview away, closes the main window and ends the program: kExitAfterFailure
  // after a failure report, kExitSuccess otherwise.
  void endProgram() override;

  // The preview now shown, or null.
  const WorkbookPreview* preview() const { return preview_.get(); }

 private:
  MainWindow& window_;
  ProgramEnd end_;
  std::filesystem::path givenWorkbook_;
  std::unique_ptr<WorkbookPreview> preview_;
  bool failureReported_ = false;
};

// The program's load action for the main window: one ConversionRun on the platform's file
// system with a QtRunHost over the window, answering the file dialog with `givenWorkbook` when it
// is not empty.
void runConversion(MainWindow& window, const std::filesystem::path& givenWorkbook = {});

}  // namespace quenbrax
