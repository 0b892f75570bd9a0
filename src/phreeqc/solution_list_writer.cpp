/*
 * Writes many sheet rows as one PHREEQC input and records what became of them. write() puts out
 * the database line, the credit lines and a blank line, then hands a visitor to walkRows. The
 * visitor writes a solution or notes the row as left out, filling the result that leftOutComment()
 * later turns into comment lines.
 */
#include "phreeqc/solution_list_writer.h"

#include "phreeqc/solution_input_writer.h"
#include "rows/row_walk.h"
#include "values/column_map.h"
#include "workbook/cell_reference.h"

namespace quenbrax {

namespace {

class ListVisitor : public RowVisitor {
 public:
  ListVisitor(LineSink& out, CellSource& workbook, const SolutionListOptions& options,
              SolutionListResult& result)
      : out_(out), workbook_(workbook), options_(options), result_(result) {}

  bool dataRow(int row) override {
    // The row is checked before anything of it is written, so a row with an error cell leaves no
    // partial solution behind.
    if (const int column = firstErrorColumn(workbook_, row); column != 0) {
      const ErrorRow left{row, column, workbook_.cellOrError(row, column).rawText()};
      if (options_.leftOut) options_.leftOut(left);
      result_.errorRows.add(left);
      return done(1);
    }
    // The blank line goes before a solution, not after it, so rows left out add none.
    if (result_.rowsWritten > 0) out_.writeLine("");
    // The sheet row doubles as the solution number: row 12 becomes solution 12, whatever was left
    // out before it.
    SolutionInputWriter::writeSolution(out_, workbook_, row, row, options_.belowLimit,
                                       SolutionInputWriter::Form::kInList);
    // Reported and counted after the write, so a row whose write throws is not taken as written.
    if (options_.written) options_.written(row);
    if (result_.rowsWritten == 0) result_.firstRow = row;
    result_.lastRow = row;
    ++result_.rowsWritten;
    return done(1);
  }

  bool emptyRows(RowRange rows) override {
    result_.emptyRows.append(rows);
    // The range includes both ends: rows 5 to 9 count as 5.
    return done(rows.last - rows.first + 1);
  }

 private:
  // Counts rows left out as well as written ones. False from the progress callback asks the walk
  // to stop; without a callback the answer is true.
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

void ErrorRows::add(ErrorRow row) {
  // Past the cap rows are only counted, which bounds the list and the comment made from it; text()
  // ends such a list with, say, " and 3 more".
  if (named.size() < kMostErrorRowsNamed) {
    named.push_back(std::move(row));
  } else {
    ++notNamed;
  }
}

std::string ErrorRows::text() const {
  std::string text;
  for (const ErrorRow& row : named) {
    if (!text.empty()) text += ", ";
    text += std::to_string(row.row) + " (" + row.code + " in " +
            cellReference(row.row, row.column) + ")";
  }
  if (notNamed > 0) text += " and " + std::to_string(notNamed) + " more";
  return text;
}

// Empty when nothing was left out. The two parts are joined by CR LF, with none added at the end.
std::string leftOutComment(const SolutionListResult& result) {
  std::string lines;
  if (!result.emptyRows.empty()) lines = emptyRowsComment(result.emptyRows);
  if (!result.errorRows.empty()) {
    if (!lines.empty()) lines += "\r\n";
    lines += std::string("# ") + kErrorRowsLeftOut + result.errorRows.text();
  }
  return lines;
}

SolutionListResult SolutionListWriter::write(LineSink& out, CellSource& workbook,
                                             const RowList& rows,
                                             const SolutionListOptions& options) {
  SolutionListResult result;
  SolutionInputWriter::writeDatabaseLine(out);
  SolutionInputWriter::writeCreditLines(out);
  out.writeLine("");
  ListVisitor visitor(out, workbook, options, result);
  result.stopped = !walkRows(workbook, rows, visitor);
  return result;
}

}  // namespace quenbrax
