// What a conversion run needs from the program that hosts it: the window in the desktop
// program, the command line in quenbrax-convert, a scripted fake in tests. The run calls these
// in the order of its steps; every call is synchronous and modal where a person answers.
#pragma once

#include <filesystem>
#include <string>

#include "failure.h"

namespace quenbrax {

// Step 1's file-open dialog: one filter entry, an initial folder, the default title.
struct FileDialogRequest {
  std::filesystem::path initialFolder;  // "."
  std::string filterDescription;        // "Odpri Excelovo datoteko (*.xlsx)"
  std::string filterPattern;            // "*.xlsx"
};

// Step 7's modal prompt, with an empty default answer at the default position.
struct RowPrompt {
  std::string title;   // "Vnesi št. vrstice / Input line number"
  std::string prompt;  // "Vnesi vrstico / Input line number of the analysis: "
};

class RunHost {
 public:
  virtual ~RunHost() = default;

  // Step 1: the chosen workbook's full path; empty after Cancel.
  virtual std::filesystem::path chooseWorkbook(const FileDialogRequest& request) = 0;
  // After step 3: shows the workbook to the user while the row is asked. Must not fail the run:
  // a host that cannot show it goes on without.
  virtual void showWorkbook(const std::filesystem::path& workbook) = 0;
  // Step 10, when the workbook is closed: takes the shown workbook away again.
  virtual void hideWorkbook() = 0;
  // Step 5 stores the first output path here; step 11 reads it back.
  virtual void setFirstOutputPath(const std::filesystem::path& path) = 0;
  virtual std::filesystem::path firstOutputPath() const = 0;
  // Step 6: shows and activates the host window, in front of the shown workbook.
  virtual void bringToFront() = 0;
  // Step 7: the typed answer; empty after Cancel.
  virtual std::string askRow(const RowPrompt& prompt) = 0;
  // The one failure report: modal, titled "Quenbrax", with the number and the description;
  // returns when the user has dismissed it.
  virtual void reportFailure(const Failure& failure) = 0;
  // Step 12 (and after a failure report): ends the program.
  virtual void endProgram() = 0;
};

}  // namespace quenbrax
