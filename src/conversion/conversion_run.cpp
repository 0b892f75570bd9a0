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

// Steps 1 to 11. Every resource is a local here, so when a step throws, the held file, the
// output file (which writes out what it has) and the workbook are given back by their
// destructors before run() reports the failure. `outputLeft` is kept up to date as the output
// file comes into being and is renamed.
void performSteps(RunHost& host, FileSystem& fs, std::optional<std::filesystem::path>& outputLeft) {
  // 1. Choose the workbook.
  const std::filesystem::path workbookPath =
      host.chooseWorkbook({".", kFileDialogFilterDescription, kFileDialogFilterPattern});
  if (workbookPath.empty()) {
    throw Failure(FailureCode::kNoWorkbookChosen,
                  "No workbook was chosen. Choose the .xlsx workbook that holds the sheet "
                  "\"analize\".");
  }

  // 2. Hold the workbook file open for reading until step 10; nothing is read from it.
  std::unique_ptr<HeldFile> heldFile = fs.openForReading(workbookPath);

  // 3. Open the analysis workbook and its sheet "analize", and show it.
  AnalysisWorkbook workbook = AnalysisWorkbook::open(workbookPath);
  host.showWorkbook(workbookPath);

  // 4. and 5. The output next to the workbook, first named after it; an existing file of that
  // name is replaced.
  const std::filesystem::path firstPath = firstOutputPath(workbookPath);
  // Creating the output truncates it: it must not be the workbook (a name ending in ".phrq", or
  // a link to the workbook at the output's name).
  if (heldFile->isSameFileAs(firstPath)) failOutputIsWorkbook(workbookPath, firstPath);
  std::unique_ptr<WritableFile> output = fs.createForWriting(firstPath);
  outputLeft = firstPath;
  host.setFirstOutputPath(firstPath);

  // 6. and 7. The host window in front of the workbook, then the row.
  host.bringToFront();
  const std::string answer = host.askRow({kRowPromptTitle, kRowPromptText});
  const std::int32_t row = parseRowNumber(answer);

  // 8. The content.
  FileLineSink sink(*output);
  SolutionInputWriter::write(sink, workbook, row);

  // 9. The identifier.
  const CellValue identifierCell = workbook.cell(row, kIdentifierColumn);
  const std::string identifier = identifierCell.isFilled() ? identifierCell.text() : kNoIdentifier;

  // 10. Give everything back: the held file, the output file, the workbook.
  heldFile->close();
  heldFile.reset();
  output->close();
  output.reset();
  workbook.close();
  host.hideWorkbook();

  // 11. Rename within the folder, never replacing; the identifier is only literal text of the
  // name. When the name is refused or taken the output keeps its first name, and nothing is
  // shown either way.
  const std::filesystem::path storedPath = host.firstOutputPath();
  const std::string finalName = finalOutputName(identifier, row);
  if (fs.renameNoReplace(storedPath, finalName) == RenameResult::kRenamed) {
    outputLeft = storedPath.parent_path() / finalName;
  }
}

}  // namespace

void ConversionRun::run(RunHost& host) {
  outputLeft_.reset();
  // The one place a failure is caught: it is reported once, and the program ends.
  try {
    performSteps(host, fs_, outputLeft_);
  } catch (const Failure& failure) {
    host.reportFailure(failure);
  } catch (const std::bad_alloc&) {
    host.reportFailure(Failure(FailureCode::kUnexpected,
                               "Out of memory. Close other programs and convert the row again."));
  } catch (const std::exception& exception) {
    host.reportFailure(Failure(FailureCode::kUnexpected, exception.what()));
  } catch (...) {
    host.reportFailure(Failure(FailureCode::kUnexpected, "An unexpected failure stopped the run."));
  }
  // 12. End the program.
  host.endProgram();
}

}  // namespace quenbrax
