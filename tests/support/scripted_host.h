// A run host whose answers are given in advance, for runs without a display. It records its calls
// in order, what it was asked and shown, what the closing message said, and the failure it
// reported. At the report it reads the
// file a test names in `readAtReport`, so that the test sees what the output held at that moment.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "failure.h"
#include "run/run_host.h"
#include "xlsx_fixture.h"

namespace quenbrax::testing {

class ScriptedHost : public RunHost {
 public:
  // Answers the file dialog with `workbook` (empty: Cancel) and the row prompt with `rowAnswer`
  // and `belowLimit`.
  ScriptedHost(std::filesystem::path workbook, std::string rowAnswer)
      : workbook_(std::move(workbook)), rowAnswer_(std::move(rowAnswer)) {}

  std::filesystem::path chooseWorkbook(const FileDialogRequest& request) override {
    calls.push_back("chooseWorkbook");
    dialog = request;
    return workbook_;
  }
  void showWorkbook(SheetView& sheet) override {
    calls.push_back("showWorkbook");
    shownPath = sheet.path();
    shownSheetName = sheet.sheetName();
    if (rowsToShow > 0) shownRows = sheet.rows(1, rowsToShow, columnsToShow);
  }
  void hideWorkbook() override { calls.push_back("hideWorkbook"); }
  void bringToFront() override { calls.push_back("bringToFront"); }
  RowAnswer askRow(const RowPrompt& request) override {
    calls.push_back("askRow");
    prompt = request;
    if (throwAtPrompt) throwAtPrompt();
    return {rowAnswer_, belowLimit, runPhreeqc};
  }
  bool showPhreeqcProgress(const std::filesystem::path& input, std::chrono::milliseconds) override {
    if (calls.empty() || calls.back() != "showPhreeqcProgress") {
      calls.push_back("showPhreeqcProgress");
    }
    phreeqcInputs.push_back(input);
    return stopPhreeqcAfterAsks == 0 ||
           static_cast<int>(phreeqcInputs.size()) < stopPhreeqcAfterAsks;
  }
  void showPhreeqcResults(const PhreeqcRun& run,
                          const std::map<int, double>& ionBalances) override {
    calls.push_back("showPhreeqcResults");
    shownPhreeqcRuns.push_back(run);
    shownIonBalances = ionBalances;
  }
  void noteFindings(const std::vector<RowCheck>& checks, std::int64_t rowsNotShown) override {
    calls.push_back("noteFindings");
    notedFindings = checks;
    notedNotShown = rowsNotShown;
  }
  AfterRun reportDone(const RunDone& done) override {
    calls.push_back("reportDone");
    findingsNotShown = done.rowsNotShown;
    shownFindings = done.findings;
    filesReported = done.files;
    return afterDone;
  }
  bool showProgress(std::int64_t rowsDone, std::int64_t rowsAsked) override {
    calls.push_back("showProgress");
    progress.emplace_back(rowsDone, rowsAsked);
    return stopAfterRowsDone == 0 || rowsDone < stopAfterRowsDone;
  }
  void noteRowsLeftOut(const std::string& text) override {
    calls.push_back("noteRowsLeftOut");
    emptyRowsNote = text;
  }
  void reportStopped(const std::string& text) override {
    calls.push_back("reportStopped");
    stoppedReport = text;
  }
  AfterRun reportFailure(const Failure& reported) override {
    calls.push_back("reportFailure");
    failure.emplace(reported);
    std::error_code error;
    if (!readAtReport.empty() && std::filesystem::exists(readAtReport, error)) {
      outputAtReport = readFile(readAtReport);
    }
    return afterFailure;
  }
  void endProgram() override { calls.push_back("endProgram"); }

  // How often `call` was made.
  long count(const std::string& call) const { return std::count(calls.begin(), calls.end(), call); }

  // Set by the test before the run.
  std::filesystem::path readAtReport;
  std::function<void()> throwAtPrompt;
  BelowLimit belowLimit = BelowLimit::kKeep;  // the choice given with the row answer
  int rowsToShow = 0;  // rows 1..rowsToShow of the shown sheet are read, as a preview reads them
  int columnsToShow = 118;
  std::int64_t stopAfterRowsDone = 0;      // the user stops a list once this many rows are done
  bool runPhreeqc = false;                 // the row answer asks to run PHREEQC
  int stopPhreeqcAfterAsks = 0;            // the user stops PHREEQC at this progress call
  AfterRun afterDone = AfterRun::kEnd;     // the answer to the closing message
  AfterRun afterFailure = AfterRun::kEnd;  // the answer to the failure report

  // Recorded during the run.
  std::vector<std::string> calls;
  FileDialogRequest dialog;
  RowPrompt prompt;
  std::filesystem::path shownPath;
  std::string shownSheetName;
  SheetRows shownRows;
  std::optional<Failure> failure;
  std::optional<std::string> outputAtReport;
  std::vector<std::pair<std::int64_t, std::int64_t>> progress;  // rows done, rows asked
  std::string emptyRowsNote;
  std::string stoppedReport;
  std::vector<RowCheck> shownFindings;
  std::vector<std::filesystem::path> filesReported;  // the files the closing message names
  std::vector<RowCheck> notedFindings;               // as noted before PHREEQC runs
  std::int64_t notedNotShown = 0;
  std::int64_t findingsNotShown = 0;
  std::vector<std::filesystem::path> phreeqcInputs;  // one per progress call
  std::vector<PhreeqcRun> shownPhreeqcRuns;
  std::map<int, double> shownIonBalances;

 private:
  std::filesystem::path workbook_;
  std::string rowAnswer_;
};

}  // namespace quenbrax::testing
