// One conversion, from the button press to the end of the program: choose the workbook, hold it
// open, open its sheet "analize" and show it, create the output next to it, ask the row (and what
// becomes of values below the detection limit), write the solution input and check what it
// holds, take the identifier, close everything, rename the output after the sample and the row,
// then, when the answer asks, run PHREEQC on what was written and show what it computed, say what
// was written and what the checks found, and end unless the user asks for another run. An answer
// that is a list of rows gives one file with a solution per row, renamed after the workbook and the
// first and last row written, or a file per row. No rename replaces a file: a taken name is
// numbered ("<name> (2).phrq"). The run owns everything of the conversion while it lasts: the held
// workbook file, the open workbook, the output file and its first and final paths. Its host only
// asks and shows. The first failure stops the run; what is still open is given back, the failure is
// reported once through the host, and the program ends. Nothing is undone.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "files/file_system.h"
#include "phreeqc/phreeqc_runner.h"
#include "phreeqc/process_runner.h"
#include "rows/row_list.h"
#include "run/run_host.h"
#include "values/findings.h"
#include "workbook/analysis_workbook.h"

namespace quenbrax {

// The file dialog's filter: the workbooks the reader takes, and any file (a workbook whose name
// has another extension is told by its bytes all the same).
inline constexpr const char* kWorkbookFilterDescription = "Workbooks (*.xlsx *.xlsm *.xls *.ods)";
inline constexpr const char* kWorkbookFilterPattern = "*.xlsx *.xlsm *.xls *.ods";
inline constexpr const char* kAllFilesFilterDescription = "All files (*)";
inline constexpr const char* kAllFilesFilterPattern = "*";
inline constexpr const char* kRowPromptTitle = "Vnesi št. vrstice / Input line number";
inline constexpr const char* kRowPromptText = "Vnesi vrstico / Input line number of the analysis: ";

// What a list of rows gives: one file with a solution per row, or a file per row, each the file
// a single row's run leaves.
enum class ListOutput { kOneFile, kFilePerRow };

class ConversionRun {
 public:
  explicit ConversionRun(FileSystem& fileSystem = platformFileSystem(),
                         ListOutput listOutput = ListOutput::kOneFile)
      : fs_(fileSystem), listOutput_(listOutput) {}

  // The request for the file dialog that chooses the workbook.
  static FileDialogRequest workbookDialog();

  // Converts the row or the list of rows the host's answer names, on behalf of `host`, and closes
  // with host.reportDone() after a success or host.reportFailure(), or host.reportStopped() after
  // a stop the user asked for. Then host.endProgram(), unless the user asked for another run:
  // returns what the user asked for (kEnd after a stop). A new run needs a new ConversionRun or
  // another call of run(). Never throws.
  AfterRun run(RunHost& host);

  // After run(): the output files the run left, in the order they were written (each under its
  // final name, or its first name when the rename did not happen or the run failed after
  // creating it); empty when no file was created.
  const std::vector<std::filesystem::path>& filesLeft() const { return filesLeft_; }
  // The last of them; empty when there is none.
  std::optional<std::filesystem::path> outputLeft() const;

  // Where PHREEQC is found and how long it may run, for an answer that asks to run it; the
  // process runner it is run through (the platform's unless set).
  void setPhreeqc(const PhreeqcSettings& settings) { phreeqc_ = settings; }
  void setProcessRunner(ProcessRunner& runner) { processRunner_ = &runner; }
  // After run(): PHREEQC's runs, one per file it ran on to its end, in the order of filesLeft()
  // (the first of them, when a failure or a stop ended the runs early): its files and exit
  // status; what it computed went to the host and is not kept.
  const std::vector<PhreeqcRun>& phreeqcRuns() const { return phreeqcRuns_; }

 private:
  // Everything from the file dialog to the rename; throws at the first failure. What was done,
  // or nothing when the user stopped a list (which is reported then).
  std::optional<RunDone> convert(RunHost& host);
  // The rows with findings, as many as are shown, and how many more there were.
  struct FoundInRows;
  // After the answer, for a list: one file or a file per row. The rows with findings go into
  // `findings`. False when the user stopped the list (which is reported then).
  bool convertList(RunHost& host, const RowList& rows, BelowLimit belowLimit,
                   FoundInRows& findings);
  bool convertEachRow(RunHost& host, const RowList& rows, BelowLimit belowLimit,
                      FoundInRows& findings);
  // Closes the held file, the output file and the workbook, and takes the workbook away.
  void giveBack(RunHost& host);
  // PHREEQC on each file written, its results shown; then throws the failure of the first file
  // it refused. Reports a stop the user asked for.
  void runPhreeqcOnFiles(RunHost& host, const std::map<int, double>& ionBalances);
  // Creates the output under the first name, replacing only the leftover of a run that failed
  // before writing a row (a prefix of the four fixed lines); when another file stands there,
  // under the first free numbered name ("vzorci (2).phrq"), created new. The path becomes
  // firstOutputPath_ and the last of filesLeft_.
  void createFirstOutput();
  // Renames the output file to `finalName`, or when that is taken to the first free of
  // "<name> (2).phrq", "<name> (3).phrq", ..., never replacing; true when it was renamed. When
  // the file system refuses the name, the output keeps its first name.
  bool renameOutput(const std::string& finalName);
  // Gives back what is still open: the output file (which writes out what it has), the workbook,
  // the held file.
  void release();

  FileSystem& fs_;
  std::unique_ptr<HeldFile> heldFile_;
  std::optional<AnalysisWorkbook> workbook_;
  std::filesystem::path workbookPath_;
  std::filesystem::path firstName_;        // the workbook's path with ".phrq" for its end
  std::filesystem::path firstOutputPath_;  // where the output was created: firstName_ or numbered
  std::unique_ptr<WritableFile> output_;
  ListOutput listOutput_;
  std::vector<std::filesystem::path> filesLeft_;
  PhreeqcSettings phreeqc_;
  ProcessRunner* processRunner_ = nullptr;
  std::vector<PhreeqcRun> phreeqcRuns_;
  bool stopped_ = false;  // the user stopped the list or PHREEQC
};

}  // namespace quenbrax
