/*
 * Words the readers' failures and throws them as Failure with a code for the kind of trouble. A
 * cell is named by the text cellName returns, which the caller passes on and which then opens the
 * sentence. failPartUnreadable only builds the first half of its message and leaves the advice and
 * the throw to failDamaged.
 */
#include "workbook/reader_failures.h"

#include "failure.h"
#include "workbook/cell_reference.h"
#include "workbook/cell_text.h"

namespace quenbrax {

std::string cellName(int row, int column, const std::string& sheetName,
                     const std::string& fileName) {
  return "Cell " + cellReference(row, column) + " of sheet \"" + sheetName + "\" in " + fileName;
}

void failDamaged(const std::string& what) {
  // The text goes on with a semicolon, so `what` should end without punctuation.
  throw Failure(FailureCode::kMalformedWorkbook,
                what +
                    "; the workbook is damaged: open it in a spreadsheet program, save it again "
                    "and try again");
}

void failPartUnreadable(const std::string& part, const std::string& fileName,
                        const std::string& why) {
  failDamaged("Part " + part + " of " + fileName + " cannot be read (" + why + ")");
}

void failCellTextTooLong(const std::string& cell) {
  // The number comes from the constant, so the message follows the limit if it changes.
  throw Failure(FailureCode::kCellTextTooLong,
                cell + " holds a text longer than " + std::to_string(kMaxCellTextLength) +
                    " characters, more than a cell can hold; shorten it and try again");
}

void failSheetNotFound(std::string_view sheetName, const std::string& fileName,
                       const std::vector<std::string>& sheetNames) {
  std::string names;
  for (const std::string& name : sheetNames) {
    // The comma goes in only once something is there: "A" and "B" give "A, B", and no sheets at
    // all give "(sheets: )".
    if (!names.empty()) names += ", ";
    names += name;
  }
  throw Failure(FailureCode::kSheetNotFound, "Sheet \"" + std::string(sheetName) +
                                                 "\" not found in " + fileName +
                                                 " (sheets: " + names + ")");
}

void failNoFormulaResult(const std::string& cell) {
  throw Failure(FailureCode::kNoFormulaResult,
                cell +
                    " holds a formula whose result the workbook does not store; open the "
                    "workbook in a spreadsheet program and save it, so that it stores the "
                    "results, and try again");
}

void failCellHoldsError(const std::string& cell, const std::string& code) {
  throw Failure(FailureCode::kCellHoldsError,
                cell + " holds the error value " + code + "; correct the cell and try again");
}

}  // namespace quenbrax
