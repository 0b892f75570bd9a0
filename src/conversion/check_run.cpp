#include "conversion/check_run.h"

#include <memory>

#include "conversion/row_list.h"
#include "conversion/row_number.h"
#include "conversion/row_walk.h"
#include "failure.h"
#include "workbook/analysis_workbook.h"

namespace quenbrax {

namespace {

// The rows of a list with data, judged as the walk comes to them; rows left out are not judged.
class ListCheck : public RowVisitor {
 public:
  ListCheck(CellSource& sheet, BelowLimit choice, std::vector<RowCheck>& rows)
      : sheet_(sheet), choice_(choice), rows_(rows) {}
  bool dataRow(int row) override {
    rows_.push_back(checkRow(sheet_, row, choice_));
    return true;
  }
  bool emptyRows(RowRange) override { return true; }

 private:
  CellSource& sheet_;
  BelowLimit choice_;
  std::vector<RowCheck>& rows_;
};

}  // namespace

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
        if (isRowListAnswer(rowsAnswer)) {
          ListCheck check(sheet, choice, outcome.rows);
          walkRows(sheet, parseRowList(rowsAnswer), check);
        } else {
          outcome.rows.push_back(checkRow(sheet, rowFromAnswer(rowsAnswer), choice));
        }
      },
      "Out of memory. Close other programs and try again.");
  return outcome;
}

}  // namespace quenbrax
