#include "phreeqc/solution_list_writer.h"

#include "phreeqc/solution_input_writer.h"
#include "rows/row_walk.h"

namespace quenbrax {

namespace {

class ListVisitor : public RowVisitor {
 public:
  ListVisitor(LineSink& out, CellSource& workbook, const SolutionListOptions& options,
              SolutionListResult& result)
      : out_(out), workbook_(workbook), options_(options), result_(result) {}

  bool dataRow(int row) override {
    if (result_.rowsWritten > 0) out_.writeLine("");
    SolutionInputWriter::writeSolution(out_, workbook_, row, row, options_.belowLimit);
    if (options_.written) options_.written(row);
    if (result_.rowsWritten == 0) result_.firstRow = row;
    result_.lastRow = row;
    ++result_.rowsWritten;
    return done(1);
  }

  bool emptyRows(RowRange rows) override {
    result_.emptyRows.append(rows);
    return done(rows.last - rows.first + 1);
  }

 private:
  bool done(std::int64_t rows) {
    rowsDone_ += rows;
    return !options_.progress || options_.progress(rowsDone_);
  }

  LineSink& out_;
  CellSource& workbook_;
  const SolutionListOptions& options_;
  SolutionListResult& result_;
  std::int64_t rowsDone_ = 0;
};

}  // namespace

SolutionListResult SolutionListWriter::write(LineSink& out, CellSource& workbook,
                                             const RowList& rows,
                                             const SolutionListOptions& options) {
  SolutionListResult result;
  SolutionInputWriter::writeDatabaseLine(out);
  ListVisitor visitor(out, workbook, options, result);
  result.stopped = !walkRows(workbook, rows, visitor);
  return result;
}

}  // namespace quenbrax
