#include "run/check_run.h"

#include <memory>

#include "failure.h"
#include "rows/row_list.h"
#include "rows/row_number.h"
#include "rows/row_walk.h"
#include "values/column_map.h"
#include "workbook/analysis_workbook.h"

namespace quenbrax {

namespace {

// The rows of a list with data, judged as the walk comes to them; empty rows are not judged. A row
// with an error value in a mapped cell is judged as the conversion of the list leaves it out: by
// the finding that names the cell, and the check goes on.
class ListCheck : public RowVisitor {
 public:
  ListCheck(CellSource& sheet, BelowLimit choice, const RowJudged& judged)
      : sheet_(sheet), choice_(choice), judged_(judged) {}
  bool dataRow(int row) override {
    if (const int column = firstErrorColumn(sheet_, row); column != 0) {
      judged_(errorValueLeftOut(row, column, sheet_.cellOrError(row, column).rawText()));
      return true;
    }
    judged_(checkRow(sheet_, row, choice_));
    return true;
  }
  bool emptyRows(RowRange) override { return true; }

 private:
  CellSource& sheet_;
  BelowLimit choice_;
  const RowJudged& judged_;
};

}  // namespace

std::optional<Failure> checkWorkbook(const std::filesystem::path& workbook,
                                     std::string_view rowsAnswer, BelowLimit choice,
                                     const RowJudged& judged, FileSystem& fileSystem) {
  // The first failure stops the check, after the rows judged before it.
  return captureFailure(
      [&] {
        // As the run opens it: first as a regular file that can be read (a named pipe fails at
        // once), then its bytes for the reader.
        const std::unique_ptr<HeldFile> held = fileSystem.openForReading(workbook);
        AnalysisWorkbook sheet = AnalysisWorkbook::open(fileSystem.openWorkbookBytes(workbook));
        if (isRowListAnswer(rowsAnswer)) {
          ListCheck check(sheet, choice, judged);
          walkRows(sheet, parseRowList(rowsAnswer), check);
        } else {
          judged(checkRow(sheet, rowFromAnswer(rowsAnswer), choice));
        }
      },
      "Out of memory. Close other programs and try again.");
}

}  // namespace quenbrax
