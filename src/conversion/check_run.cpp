#include "conversion/check_run.h"

#include <exception>
#include <memory>
#include <new>

#include "conversion/row_number.h"
#include "workbook/analysis_workbook.h"

namespace quenbrax {

std::vector<std::int32_t> checkedRows(std::string_view answer) { return {rowFromAnswer(answer)}; }

CheckOutcome checkWorkbook(const std::filesystem::path& workbook, std::string_view rowsAnswer,
                           BelowLimit choice, FileSystem& fileSystem) {
  CheckOutcome outcome;
  // The one place a check's failure is caught.
  try {
    // As the run opens it: first as a regular file that can be read (a named pipe fails at once),
    // then its bytes for the reader.
    const std::unique_ptr<HeldFile> held = fileSystem.openForReading(workbook);
    AnalysisWorkbook sheet = AnalysisWorkbook::open(fileSystem.openWorkbookBytes(workbook));
    for (const std::int32_t row : checkedRows(rowsAnswer)) {
      outcome.rows.push_back(checkRow(sheet, row, choice));
    }
  } catch (const Failure& failure) {
    outcome.failure = failure;
  } catch (const std::bad_alloc&) {
    outcome.failure =
        Failure(FailureCode::kUnexpected, "Out of memory. Close other programs and try again.");
  } catch (const std::exception& exception) {
    outcome.failure = Failure(FailureCode::kUnexpected, exception.what());
  }
  return outcome;
}

}  // namespace quenbrax
