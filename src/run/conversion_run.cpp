#include "run/conversion_run.h"

#include <memory>
#include <string>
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
#include "values/findings.h"
#include "workbook/analysis_workbook.h"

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

std::string emptyRowsText(const RowList& emptyRows) { return kEmptyRowsLeftOut + emptyRows.text(); }

// `kept`: the file that keeps the rows written under its first name, when there is one.
std::string stoppedText(int rowsWritten, const std::optional<std::filesystem::path>& kept) {
  std::string text = "Pretvorba ustavljena / Conversion stopped: " + std::to_string(rowsWritten) +
                     (rowsWritten == 1 ? " row" : " rows") + " written";
  if (kept) text += " to " + pathText(*kept) + ", which keeps its first name";
  return text + ".";
}

[[noreturn]] void failFirstNameHeld(int row, int heldBy, const std::filesystem::path& firstPath) {
  throw Failure(FailureCode::kFirstNameHeld,
                "Row " + std::to_string(row) + " was not converted: its file would replace " +
                    pathText(firstPath) + ", which holds row " + std::to_string(heldBy) +
                    " because that row's own name is taken or refused. Move or rename " +
                    pathText(firstPath) + " and convert the rows from " + std::to_string(row) +
                    " on again.");
}

}  // namespace

struct ConversionRun::FoundInRows {
  std::vector<RowCheck> shown;
  std::int64_t notShown = 0;

  void keep(RowCheck check) {
    if (check.findings.empty()) return;
    if (shown.size() < kMostRowsWithFindingsShown) {
      shown.push_back(std::move(check));
    } else {
      ++notShown;
    }
  }
  void clear() { *this = FoundInRows(); }
};

void ConversionRun::convert(RunHost& host) {
  // Choose the workbook.
  const std::filesystem::path workbookPath =
      host.chooseWorkbook({".", kFileDialogFilterDescription, kFileDialogFilterPattern});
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
  firstOutputPath_ = firstOutputPath(workbookPath);
  if (heldFile_->isSameFileAs(firstOutputPath_)) {
    failOutputIsWorkbook(workbookPath, firstOutputPath_);
  }
  output_ = fs_.createForWriting(firstOutputPath_);
  filesLeft_.push_back(firstOutputPath_);

  // The host window in front of the workbook, then the row.
  host.bringToFront();
  const RowAnswer answer = host.askRow({kRowPromptTitle, kRowPromptText});
  FoundInRows findings;
  if (isRowListAnswer(answer.row)) {
    convertList(host, parseRowList(answer.row), answer.belowLimit, findings);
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
  if (!findings.shown.empty()) host.showFindings(findings.shown, findings.notShown);
}

void ConversionRun::convertList(RunHost& host, const RowList& rows, BelowLimit belowLimit,
                                FoundInRows& findings) {
  if (listOutput_ == ListOutput::kFilePerRow) {
    convertEachRow(host, rows, belowLimit, findings);
    return;
  }
  FileLineSink sink(*output_);
  SolutionListOptions options;
  options.belowLimit = belowLimit;
  options.progress = progressOf(host, rows);
  options.written = [&](int row) { findings.keep(checkRow(*workbook_, row, belowLimit)); };
  const SolutionListResult result = SolutionListWriter::write(sink, *workbook_, rows, options);
  giveBack(host);
  if (result.stopped) {
    // What was found in the rows written is not shown after a stop: the list is not done.
    findings.clear();
    host.reportStopped(stoppedText(result.rowsWritten, firstOutputPath_));
    return;
  }
  if (!result.emptyRows.empty()) {
    // The comment line after the database line, now that the empty rows are known.
    insertLineAfterFirst(fs_, firstOutputPath_, emptyRowsComment(result.emptyRows));
    host.noteEmptyRows(emptyRowsText(result.emptyRows));
  }
  // Named after the lowest and highest row written; with none, the file keeps its first name.
  if (result.rowsWritten > 0) renameOutput(rowListOutputName(result.firstRow, result.lastRow));
}

void ConversionRun::convertEachRow(RunHost& host, const RowList& rows, BelowLimit belowLimit,
                                   FoundInRows& findings) {
  // Each row with data gets the file a single row's run leaves: created under the first name
  // (the first row's was created before the row was asked), written, closed and renamed.
  class EachRow : public RowVisitor {
   public:
    EachRow(ConversionRun& run, const SolutionListProgress& progress, BelowLimit belowLimit,
            FoundInRows& findings)
        : run_(run), progress_(progress), belowLimit_(belowLimit), findings_(findings) {}

    bool dataRow(int row) override {
      if (heldBy_ != 0) failFirstNameHeld(row, heldBy_, run_.firstOutputPath_);
      if (!run_.output_) {
        run_.output_ = run_.fs_.createForWriting(run_.firstOutputPath_);
        run_.filesLeft_.push_back(run_.firstOutputPath_);
      }
      FileLineSink sink(*run_.output_);
      SolutionInputWriter::write(sink, *run_.workbook_, row, belowLimit_);
      findings_.keep(checkRow(*run_.workbook_, row, belowLimit_));
      const std::string identifier = identifierOf(*run_.workbook_, row);
      run_.output_->close();
      run_.output_.reset();
      if (!run_.renameOutput(finalOutputName(identifier, row))) heldBy_ = row;
      ++rowsWritten;
      return done(1);
    }
    bool emptyRows(RowRange rows) override {
      emptyRowList.append(rows);
      return done(rows.last - rows.first + 1);
    }

    int rowsWritten = 0;
    RowList emptyRowList;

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
    int heldBy_ = 0;  // the row whose file kept the first name, 0 when none did
  };

  const SolutionListProgress progress = progressOf(host, rows);
  EachRow each(*this, progress, belowLimit, findings);
  const bool completed = walkRows(*workbook_, rows, each);
  giveBack(host);
  if (!completed) {
    findings.clear();
    host.reportStopped(stoppedText(each.rowsWritten, std::nullopt));
    return;
  }
  if (!each.emptyRowList.empty()) host.noteEmptyRows(emptyRowsText(each.emptyRowList));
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

bool ConversionRun::renameOutput(const std::string& finalName) {
  if (fs_.renameNoReplace(firstOutputPath_, finalName) != RenameResult::kRenamed) return false;
  filesLeft_.back() = firstOutputPath_.parent_path() / pathOfText(finalName);
  return true;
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

void ConversionRun::run(RunHost& host) {
  firstOutputPath_.clear();
  filesLeft_.clear();
  // The first failure stops the run; it is reported once, and the program ends.
  const std::optional<Failure> failure = captureFailure(
      [&] { convert(host); }, "Out of memory. Close other programs and convert the row again.");
  // A failed step leaves open what it had taken. Given back before the report, the output holds
  // on disk every line written before the failure while the user reads the report.
  release();
  if (failure) host.reportFailure(*failure);
  host.endProgram();
}

}  // namespace quenbrax
