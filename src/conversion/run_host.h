// What a conversion run needs from the program that hosts it: the window in the desktop
// program, the command line in quenbrax-convert, a scripted fake in tests. A host keeps no state
// of the run: it asks the user and shows things, and the run keeps every answer and every path.
// The run calls these in the order it works; every call is synchronous and modal where a person
// answers.
#pragma once

#include <filesystem>
#include <string>

#include "failure.h"
#include "workbook/sheet_view.h"

namespace quenbrax {

// The file-open dialog that chooses the workbook: one filter entry, an initial folder, the
// default title.
struct FileDialogRequest {
  std::filesystem::path initialFolder;  // "."
  std::string filterDescription;        // "Odpri Excelovo datoteko (*.xlsx)"
  std::string filterPattern;            // "*.xlsx"
};

// The modal prompt that asks the row, with an empty default answer at the default position.
struct RowPrompt {
  std::string title;   // "Vnesi št. vrstice / Input line number"
  std::string prompt;  // "Vnesi vrstico / Input line number of the analysis: "
};

class RunHost {
 public:
  virtual ~RunHost() = default;

  // The chosen workbook's full path; empty after Cancel.
  virtual std::filesystem::path chooseWorkbook(const FileDialogRequest& request) = 0;
  // Shows the run's open sheet to the user while the row is asked. `sheet` belongs to the run
  // and may be read only during this call. Must not fail the run: what the view cannot read is
  // left out, and a host that cannot show it goes on without.
  virtual void showWorkbook(SheetView& sheet) = 0;
  // Takes the shown workbook away again, once the run has closed it.
  virtual void hideWorkbook() = 0;
  // Shows and activates the host window, in front of the shown workbook, before the row is asked.
  virtual void bringToFront() = 0;
  // The typed answer to the row prompt; empty after Cancel.
  virtual std::string askRow(const RowPrompt& prompt) = 0;
  // The one failure report: modal, titled "Quenbrax", with the number and the description;
  // returns when the user has dismissed it.
  virtual void reportFailure(const Failure& failure) = 0;
  // Ends the program, after a success or after the failure report.
  virtual void endProgram() = 0;
};

}  // namespace quenbrax
