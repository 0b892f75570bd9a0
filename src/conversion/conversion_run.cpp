#include "conversion/conversion_run.h"

#include <exception>
#include <memory>
#include <new>
#include <string>

#include "conversion/file_line_sink.h"
#include "conversion/file_system_failures.h"
#include "conversion/output_naming.h"
#include "conversion/row_number.h"
#include "conversion/solution_input_writer.h"
#include "failure.h"
#include "workbook/analysis_workbook.h"

namespace quenbrax {

namespace {

constexpr int kIdentifierColumn = 3;  // column C: the sample's identifier

}  // namespace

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
  outputLeft_ = firstOutputPath_;

  // The host window in front of the workbook, then the row.
  host.bringToFront();
  const std::string answer = host.askRow({kRowPromptTitle, kRowPromptText});
  const std::int32_t row = rowFromAnswer(answer);

  // The content.
  FileLineSink sink(*output_);
  SolutionInputWriter::write(sink, *workbook_, row);

  // The identifier.
  const CellValue identifierCell = workbook_->cell(row, kIdentifierColumn);
  const std::string identifier = identifierCell.isFilled() ? identifierCell.text() : kNoIdentifier;

  // Give everything back: the held file, the output file, the workbook.
  heldFile_->close();
  heldFile_.reset();
  output_->close();
  output_.reset();
  workbook_->close();
  workbook_.reset();
  host.hideWorkbook();

  // Rename within the folder, never replacing; the identifier is only literal text of the
  // name. When the name is refused or taken the output keeps its first name, and nothing is
  // shown either way.
  const std::string finalName = finalOutputName(identifier, row);
  if (fs_.renameNoReplace(firstOutputPath_, finalName) == RenameResult::kRenamed) {
    outputLeft_ = firstOutputPath_.parent_path() / finalName;
  }
}

void ConversionRun::release() {
  output_.reset();
  workbook_.reset();
  heldFile_.reset();
}

void ConversionRun::run(RunHost& host) {
  firstOutputPath_.clear();
  outputLeft_.reset();
  // The one place a failure is caught: it is reported once, and the program ends.
  std::optional<Failure> failure;
  try {
    convert(host);
  } catch (const Failure& caught) {
    failure = caught;
  } catch (const std::bad_alloc&) {
    failure = Failure(FailureCode::kUnexpected,
                      "Out of memory. Close other programs and convert the row again.");
  } catch (const std::exception& exception) {
    failure = Failure(FailureCode::kUnexpected, exception.what());
  } catch (...) {
    failure = Failure(FailureCode::kUnexpected, "An unexpected failure stopped the run.");
  }
  // A failed step leaves open what it had taken. Given back before the report, the output holds
  // on disk every line written before the failure while the user reads the report.
  release();
  if (failure) host.reportFailure(*failure);
  host.endProgram();
}

}  // namespace quenbrax
