#include "run/conversion_run.h"

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "failure.h"
#include "files/file_system_failures.h"
#include "phreeqc/file_line_sink.h"
#include "phreeqc/line_insertion.h"
#include "phreeqc/output_naming.h"
#include "phreeqc/solution_input_writer.h"
#include "phreeqc/solution_list_writer.h"
#include "rows/row_list.h"
#include "rows/row_number.h"
#include "rows/row_walk.h"
#include "values/column_map.h"
#include "values/findings.h"
#include "workbook/analysis_workbook.h"
#include "workbook/cell_source.h"

namespace quenbrax {

namespace {

constexpr int kIdentifierColumn = 3;  // column C: the sample's identifier

// The identifier of a row: the text of column C when filled, otherwise "NoID".
std::string identifierOf(AnalysisWorkbook& workbook, int row) {
  const CellValue& cell = workbook.cell(row, kIdentifierColumn);
  return cell.isFilled() ? cell.text() : kNoIdentifier;
}

// Tells the host, after each row of `rows`, how far the list has come.
SolutionListProgress progressOf(RunHost& host, const RowList& rows) {
  const std::int64_t asked = rows.endsOpen() ? 0 : rows.rowCount();
  return [&host, asked](std::int64_t rowsDone) { return host.showProgress(rowsDone, asked); };
}

// The cells of a row that was not given (the row prompt's answer is empty): the first cell the
// writer reads fails the run, as row 0 would, saying that no row was given. What the writer writes
// before it reads a cell stays in the output, as for any row the sheet refuses.
class NoRowGiven : public CellSource {
 public:
  const CellValue& cell(int, int) override {
    throw Failure(FailureCode::kCellOutOfRange,
                  "No row was given. Type the number of a row of the sheet \"analize\" (for "
                  "example 12) or a list of rows (for example 2-5, 9).");
  }
};

std::string emptyRowsText(const RowList& emptyRows) { return kEmptyRowsLeftOut + emptyRows.text(); }

std::string errorRowsText(const ErrorRows& errorRows) {
  return kErrorRowsLeftOut + errorRows.text();
}

// `kept`: the file that keeps the rows written under its first name, when there is one.
std::string stoppedText(int rowsWritten, const std::optional<std::filesystem::path>& kept) {
  std::string text = "Pretvorba ustavljena / Conversion stopped: " + std::to_string(rowsWritten) +
                     (rowsWritten == 1 ? " row" : " rows") + " written";
  if (kept) text += " to " + pathText(*kept) + ", which keeps its first name";
  return text + ".";
}

// What a run that failed before writing any row leaves: a prefix of these lines.
constexpr std::string_view kFixedLines =
    "Database minteq.v4.dat\r\nSolution 1\r\nunits mg/l\r\n\r\n";

[[noreturn]] void failNoFreeName(const std::filesystem::path& firstPath) {
  throw Failure(FailureCode::kOutputNotCreated,
                "The output file cannot be created: " + pathText(firstPath) + " and " +
                    pathText(numberedPath(firstPath, 2)) + " to " +
                    pathText(numberedPath(firstPath, kMostNumberedName)) +
                    " are all taken. Move the older outputs away and convert the workbook again.");
}

}  // namespace

struct ConversionRun::FoundInRows {
  std::vector<RowCheck> shown;
  std::int64_t notShown = 0;
  // Each row's own ion balance, kept only when PHREEQC is to show its own beside it.
  bool keepBalances = false;
  std::map<int, double> balances;

  void keep(RowCheck check) {
    if (keepBalances && check.ionBalance) balances[check.row] = *check.ionBalance;
    if (check.findings.empty()) return;
    if (shown.size() < kMostRowsWithFindingsShown) {
      shown.push_back(std::move(check));
    } else {
      ++notShown;
    }
  }
  void clear() {
    shown.clear();
    notShown = 0;
    balances.clear();
  }
};

FileDialogRequest ConversionRun::workbookDialog() {
  return {".",
          {{kWorkbookFilterDescription, kWorkbookFilterPattern},
           {kAllFilesFilterDescription, kAllFilesFilterPattern}}};
}

std::optional<RunDone> ConversionRun::convert(RunHost& host) {
  // Choose the workbook.
  const std::filesystem::path workbookPath = host.chooseWorkbook(workbookDialog());
  if (workbookPath.empty()) {
    throw Failure(FailureCode::kNoWorkbookChosen,
                  "No workbook was chosen. Choose the .xlsx workbook that holds the sheet "
                  "\"analize\".");
  }

  // Hold the workbook file open for reading until everything is given back; nothing is read
  // from it.
  heldFile_ = fs_.openForReading(workbookPath);

  // Open the analysis workbook and its sheet "analize", and show it. The reader tells the format
  // and reads the zip archive from one open of the file, made through the run's file system.
  workbook_.emplace(AnalysisWorkbook::open(fs_.openWorkbookBytes(workbookPath)));
  host.showWorkbook(*workbook_);

  // The output next to the workbook, first named after it; an existing file of that name is
  // replaced. Creating the output truncates it, so it must not be the workbook itself (a name
  // ending in ".phrq", or a link to the workbook at the output's name).
  workbookPath_ = workbookPath;
  firstName_ = firstOutputPath(workbookPath);
  firstOutputPath_ = firstName_;
  if (heldFile_->isSameFileAs(firstOutputPath_)) {
    failOutputIsWorkbook(workbookPath, firstOutputPath_);
  }
  createFirstOutput();

  // The host window in front of the workbook, then the row.
  host.bringToFront();
  const RowAnswer answer = host.askRow({kRowPromptTitle, kRowPromptText});
  FoundInRows findings;
  findings.keepBalances = answer.runPhreeqc;
  if (isRowListAnswer(answer.row)) {
    if (!convertList(host, parseRowList(answer.row), answer.belowLimit, findings)) {
      return std::nullopt;
    }
  } else if (withoutBlanks(answer.row).empty()) {
    // Cancel, or nothing typed: the run fails as it would for row 0, saying why.
    FileLineSink sink(*output_);
    NoRowGiven noRow;
    SolutionInputWriter::write(sink, noRow, 0, answer.belowLimit);
  } else {
    const std::int32_t row = rowFromAnswer(answer.row);

    // The content, then the checks of what it holds. The row is judged once the writer has
    // read it, so that a cell the writer refuses fails the run as it always did, and the checks
    // read the cells the workbook already holds.
    FileLineSink sink(*output_);
    SolutionInputWriter::write(sink, *workbook_, row, answer.belowLimit);
    findings.keep(checkRow(*workbook_, row, answer.belowLimit));

    // The identifier.
    const std::string identifier = identifierOf(*workbook_, row);

    giveBack(host);

    // Rename within the folder, never replacing; the identifier is only literal text of the
    // name. When the name is refused or taken the output keeps its first name, and nothing is
    // shown either way.
    renameOutput(finalOutputName(identifier, row));
  }

  // What PHREEQC will make of the files, once they are there under their names.
  if (!findings.shown.empty()) host.noteFindings(findings.shown, findings.notShown);

  // Then what PHREEQC made of them, when asked: each file's results are shown as it is done.
  if (answer.runPhreeqc) {
    runPhreeqcOnFiles(host, findings.balances);
    if (stopped_) return std::nullopt;
  }

  // What was written, PHREEQC's output and table after each file it ran on, and what PHREEQC
  // will make of the values, once the files are there under their names.
  std::vector<std::filesystem::path> written;
  for (const std::filesystem::path& file : filesLeft_) {
    written.push_back(file);
    for (const PhreeqcRun& run : phreeqcRuns_) {
      if (run.input != file) continue;
      written.push_back(run.output);
      written.push_back(run.table);
    }
  }
  return RunDone{std::move(written), std::move(findings.shown), findings.notShown};
}

void ConversionRun::runPhreeqcOnFiles(RunHost& host, const std::map<int, double>& ionBalances) {
  ProcessRunner& runner = processRunner_ ? *processRunner_ : platformProcessRunner();
  const std::vector<std::filesystem::path> inputs = filesLeft_;
  std::optional<Failure> refused;
  for (const std::filesystem::path& input : inputs) {
    const auto started = std::chrono::steady_clock::now();
    std::optional<PhreeqcRun> done = runPhreeqc(input, phreeqc_, fs_, runner, [&] {
      return host.showPhreeqcProgress(input, std::chrono::duration_cast<std::chrono::milliseconds>(
                                                 std::chrono::steady_clock::now() - started));
    });
    if (!done) {
      stopped_ = true;
      host.reportStopped("PHREEQC ustavljen / PHREEQC stopped: " + pathText(input) +
                         " is kept; PHREEQC's output beside it is not complete.");
      return;
    }
    host.showPhreeqcResults(*done, ionBalances);
    if (!refused) refused = done->failure();
    // What it computed was the host's to show; a list of many files keeps only their names.
    done->results = PhreeqcResults();
    done->screen.clear();
    phreeqcRuns_.push_back(std::move(*done));
  }
  // A file PHREEQC refused does not keep it from the files after it.
  if (refused) throw *refused;
}

bool ConversionRun::convertList(RunHost& host, const RowList& rows, BelowLimit belowLimit,
                                FoundInRows& findings) {
  if (listOutput_ == ListOutput::kFilePerRow) {
    return convertEachRow(host, rows, belowLimit, findings);
  }
  FileLineSink sink(*output_);
  SolutionListOptions options;
  options.belowLimit = belowLimit;
  options.progress = progressOf(host, rows);
  options.written = [&](int row) { findings.keep(checkRow(*workbook_, row, belowLimit)); };
  options.leftOut = [&](const ErrorRow& row) {
    findings.keep(errorValueLeftOut(row.row, row.column, row.code));
  };
  const SolutionListResult result = SolutionListWriter::write(sink, *workbook_, rows, options);
  giveBack(host);
  if (result.stopped) {
    // What was found in the rows written is not shown after a stop: the list is not done.
    findings.clear();
    stopped_ = true;
    host.reportStopped(stoppedText(result.rowsWritten, firstOutputPath_));
    return false;
  }
  if (!result.emptyRows.empty() || !result.errorRows.empty()) {
    // The comment lines after the database line, now that the rows left out are known.
    insertLineAfterFirst(fs_, firstOutputPath_, leftOutComment(result));
    if (!result.emptyRows.empty()) host.noteRowsLeftOut(emptyRowsText(result.emptyRows));
    if (!result.errorRows.empty()) host.noteRowsLeftOut(errorRowsText(result.errorRows));
  }
  // Named after the workbook and the lowest and highest row written; with none, the file keeps
  // its first name.
  if (result.rowsWritten > 0) {
    renameOutput(rowListOutputName(workbookPath_, result.firstRow, result.lastRow));
  }
  return true;
}

bool ConversionRun::convertEachRow(RunHost& host, const RowList& rows, BelowLimit belowLimit,
                                   FoundInRows& findings) {
  // Each row with data gets the file a single row's run leaves: created under the first name
  // (the first row's was created before the row was asked), written, closed and renamed. A file
  // that keeps the first name (no name at all could be made) is never replaced: the next row's
  // file takes the first free numbered name instead.
  class EachRow : public RowVisitor {
   public:
    EachRow(ConversionRun& run, const SolutionListProgress& progress, BelowLimit belowLimit,
            FoundInRows& findings)
        : run_(run), progress_(progress), belowLimit_(belowLimit), findings_(findings) {}

    bool dataRow(int row) override {
      if (const int column = firstErrorColumn(*run_.workbook_, row); column != 0) {
        // No file: PHREEQC would take the error value's "#" for a comment.
        const ErrorRow left{row, column, run_.workbook_->cellOrError(row, column).rawText()};
        findings_.keep(errorValueLeftOut(left.row, left.column, left.code));
        errorRows.add(left);
        return done(1);
      }
      if (!run_.output_) run_.createFirstOutput();
      FileLineSink sink(*run_.output_);
      SolutionInputWriter::write(sink, *run_.workbook_, row, belowLimit_);
      findings_.keep(checkRow(*run_.workbook_, row, belowLimit_));
      const std::string identifier = identifierOf(*run_.workbook_, row);
      run_.output_->close();
      run_.output_.reset();
      run_.renameOutput(finalOutputName(identifier, row));
      ++rowsWritten;
      return done(1);
    }
    bool emptyRows(RowRange rows) override {
      emptyRowList.append(rows);
      return done(rows.last - rows.first + 1);
    }

    int rowsWritten = 0;
    RowList emptyRowList;
    ErrorRows errorRows;

   private:
    bool done(std::int64_t rows) {
      rowsDone_ += rows;
      return progress_(rowsDone_);
    }

    ConversionRun& run_;
    const SolutionListProgress& progress_;
    BelowLimit belowLimit_;
    FoundInRows& findings_;
    std::int64_t rowsDone_ = 0;
  };

  const SolutionListProgress progress = progressOf(host, rows);
  EachRow each(*this, progress, belowLimit, findings);
  const bool completed = walkRows(*workbook_, rows, each);
  giveBack(host);
  if (!completed) {
    findings.clear();
    stopped_ = true;
    host.reportStopped(stoppedText(each.rowsWritten, std::nullopt));
    return false;
  }
  if (!each.emptyRowList.empty()) host.noteRowsLeftOut(emptyRowsText(each.emptyRowList));
  if (!each.errorRows.empty()) host.noteRowsLeftOut(errorRowsText(each.errorRows));
  return true;
}

void ConversionRun::giveBack(RunHost& host) {
  // The held file, the output file, the workbook.
  heldFile_->close();
  heldFile_.reset();
  if (output_) {
    output_->close();
    output_.reset();
  }
  workbook_->close();
  workbook_.reset();
  host.hideWorkbook();
}

void ConversionRun::createFirstOutput() {
  // The first name, unless another file stands there: only the leftover of a run that failed
  // before writing a row (a prefix of the fixed lines) is replaced.
  const std::filesystem::path& first = firstName_;
  const PathContent found = fs_.inspect(first, kFixedLines.size());
  const bool leftover =
      found.kind == PathContent::Kind::kSmallFile && kFixedLines.starts_with(found.content);
  if (found.kind == PathContent::Kind::kNothing || leftover) {
    output_ = fs_.createForWriting(first);
    firstOutputPath_ = first;
    filesLeft_.push_back(first);
    return;
  }
  // Otherwise the first free numbered name, created new: never replacing, never through a link.
  for (int number = 2; number <= kMostNumberedName; ++number) {
    const std::filesystem::path numbered = numberedPath(first, number);
    if (fs_.inspect(numbered, 0).kind != PathContent::Kind::kNothing) continue;
    output_ = fs_.createNew(numbered);
    firstOutputPath_ = numbered;
    filesLeft_.push_back(numbered);
    return;
  }
  failNoFreeName(first);
}

bool ConversionRun::renameOutput(const std::string& finalName) {
  for (int number = 1; number <= kMostNumberedName; ++number) {
    const std::string name = number == 1 ? finalName : numberedName(finalName, number);
    switch (fs_.renameNoReplace(firstOutputPath_, name)) {
      case RenameResult::kRenamed:
        filesLeft_.back() = firstOutputPath_.parent_path() / pathOfText(name);
        return true;
      case RenameResult::kTargetExists:
        continue;  // the next number
      case RenameResult::kRefused:
        return false;  // a numbered name is refused as well
    }
  }
  return false;
}

std::optional<std::filesystem::path> ConversionRun::outputLeft() const {
  if (filesLeft_.empty()) return std::nullopt;
  return filesLeft_.back();
}

void ConversionRun::release() {
  output_.reset();
  workbook_.reset();
  heldFile_.reset();
}

AfterRun ConversionRun::run(RunHost& host) {
  firstName_.clear();
  firstOutputPath_.clear();
  filesLeft_.clear();
  phreeqcRuns_.clear();
  stopped_ = false;
  // The first failure stops the run; it is reported once, and the program ends unless the user
  // asks for another run.
  std::optional<RunDone> done;
  const std::optional<Failure> failure =
      captureFailure([&] { done = convert(host); },
                     "Out of memory. Close other programs and convert the row again.");
  // A failed step leaves open what it had taken. Given back before the report, the output holds
  // on disk every line written before the failure while the user reads the report.
  release();
  AfterRun next = AfterRun::kEnd;
  if (failure) {
    next = host.reportFailure(*failure);
  } else if (done) {
    next = host.reportDone(*done);
  }
  if (next == AfterRun::kEnd) host.endProgram();
  return next;
}

}  // namespace quenbrax
