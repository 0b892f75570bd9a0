// What a conversion run needs from the program that hosts it: the window in the desktop
// program, the command line in quenbrax-convert, a scripted fake in tests. A host keeps no state
// of the run: it asks the user and shows things, and the run keeps every answer and every path.
// The run calls these in the order it works; every call is synchronous and modal where a person
// answers.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "failure.h"
#include "phreeqc/phreeqc_runner.h"
#include "values/below_limit.h"
#include "values/findings.h"
#include "workbook/sheet_view.h"

namespace quenbrax {

// One entry of the file dialog's filter: what the user reads and the names it shows.
struct FileFilter {
  std::string description;  // "Workbooks (*.xlsx *.xlsm *.xls *.ods)"
  std::string pattern;      // "*.xlsx *.xlsm *.xls *.ods": patterns separated by blanks
};

// The file-open dialog that chooses the workbook: its filter entries, the first chosen; the
// folder it opens in unless the host knows a better one (the last workbook's); the default title.
struct FileDialogRequest {
  std::filesystem::path initialFolder;  // "."
  std::vector<FileFilter> filters;      // the workbooks, then all files
};

// The modal prompt that asks the row, with an empty default answer at the default position.
struct RowPrompt {
  std::string title;   // "Vnesi št. vrstice / Input line number"
  std::string prompt;  // "Vnesi vrstico / Input line number of the analysis: "
};

// The answer to the row prompt: the typed text, and what a value below the detection limit
// becomes in the output.
struct RowAnswer {
  std::string row;  // as typed; empty after Cancel
  BelowLimit belowLimit = BelowLimit::kKeep;
  // Run PHREEQC on the written file once the conversion is done.
  bool runPhreeqc = false;
};

// The most rows with findings a run keeps to show: a list of many rows keeps no more in memory,
// and a person reads no more in one message; `quenbrax-convert --check` lists them all.
inline constexpr std::size_t kMostRowsWithFindingsShown = 100;

// What a run that ended well did: the files it wrote and what the checks found in the rows.
struct RunDone {
  // Every file written, in the order written, each under the name it has now.
  std::vector<std::filesystem::path> files;
  // Only rows with findings, at most kMostRowsWithFindingsShown of them; `rowsNotShown` more had
  // findings too.
  std::vector<RowCheck> findings;
  std::int64_t rowsNotShown = 0;
};

// What the user asks for once a run's closing message is read: the end of the program, or a new
// run (its file dialog where the last workbook was).
enum class AfterRun { kEnd, kConvertAnother };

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
  // The answer to the row prompt; after Cancel an empty row (the choice then does not matter).
  virtual RowAnswer askRow(const RowPrompt& prompt) = 0;
  // While a list of rows is written, after each row: rows done (written or left out) of rows
  // asked, 0 asked when an open range leaves the number unknown until the sheet ends. Returns
  // false when the user asks to stop; the run then stops after the current row.
  virtual bool showProgress(std::int64_t rowsDone, std::int64_t rowsAsked) = 0;
  // After a list is written: which of its rows were left out, in words, once for the empty rows
  // ("Prazne vrstice / Empty rows left out: 25-30") and once for the rows with an error value
  // ("Vrstice z napako / Rows with an error value left out: 10 (#N/A in BO10)"), each only when
  // there are such rows. A host may show it or let the file and the findings say it.
  virtual void noteRowsLeftOut(const std::string& text) = 0;
  // After the user stopped a list: what was kept, in words; returns when the user has read it.
  virtual void reportStopped(const std::string& text) = 0;
  // What the checks found in the rows written (only rows with findings, at most
  // kMostRowsWithFindingsShown of them; `rowsNotShown` more had findings too), as soon as the
  // files are written and named, before PHREEQC runs on them. Never called when nothing was
  // found. A host that says things as they come (the command line) says them here; the closing
  // message holds them again (RunDone), for a host that shows everything at the end.
  virtual void noteFindings(const std::vector<RowCheck>& /*checks*/,
                            std::int64_t /*rowsNotShown*/) {}
  // While PHREEQC runs on a written file, about every 50 ms: how long it has run. Returns false
  // when the user asks to stop; PHREEQC is then ended, and the run reports the stop.
  virtual bool showPhreeqcProgress(const std::filesystem::path& /*input*/,
                                   std::chrono::milliseconds /*elapsed*/) {
    return true;
  }
  // What PHREEQC computed for a written file, once its output is read and the table written:
  // `run` belongs to the run and may be read only during this call. `ionBalances` holds
  // Quenbrax's own ion balance (percent) of each row written that has one, by 1-based sheet row.
  // Called also when PHREEQC refused the input; the failure is reported after it.
  virtual void showPhreeqcResults(const PhreeqcRun& /*run*/,
                                  const std::map<int, double>& /*ionBalances*/) {}
  // The closing message of a run that ended well, once every file is written and named and the
  // workbook is given back: what was written and what the checks found. Findings are no failure.
  // Returns when the user has read it, with what the user asks for next.
  virtual AfterRun reportDone(const RunDone& done) = 0;
  // The one failure report: modal, titled "Quenbrax", with the number and the description;
  // returns when the user has dismissed it, with what the user asks for next.
  virtual AfterRun reportFailure(const Failure& failure) = 0;
  // Ends the program, once a run is over and the user asked for no other.
  virtual void endProgram() = 0;
};

}  // namespace quenbrax
