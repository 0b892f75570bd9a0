#include "conversion/check_run.h"

#include <memory>

#include "conversion/failure_capture.h"
#include "conversion/row_number.h"
#include "workbook/analysis_workbook.h"

namespace quenbrax {

std::vector<std::int32_t> checkedRows(std::string_view answer) { return {rowFromAnswer(answer)}; }

CheckOutcome checkWorkbook(const std::filesystem::path& workbook, std::string_view rowsAnswer,
                           BelowLimit choice, FileSystem& fileSystem) {
  CheckOutcome outcome;
  // The first failure stops the check, with the rows judged before it kept.
  outcome.failure = captureFailure(
      [&] {
        // As the run opens it: first as a regular file that can be read (a named pipe fails at
        // once), then its bytes for the reader.
        const std::unique_ptr<HeldFile> held = fileSystem.openForReading(workbook);
        AnalysisWorkbook sheet = AnalysisWorkbook::open(fileSystem.openWorkbookBytes(workbook));
        for (const std::int32_t row : checkedRows(rowsAnswer)) {
          outcome.rows.push_back(checkRow(sheet, row, choice));
        }
      },
      "Out of memory. Close other programs and try again.");
  return outcome;
}

}  // namespace quenbrax
