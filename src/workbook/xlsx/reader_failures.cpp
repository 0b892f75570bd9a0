/*
 * Builds the wording of the reader's failures and throws them as Failure with a code. An
 * unreadable part goes through the general damage failure, so both carry the same code and advice,
 * while an overlong cell text has its own.
 */
#include "workbook/xlsx/reader_failures.h"

#include "failure.h"
#include "workbook/xlsx/cell_reference.h"
#include "workbook/xlsx/ooxml_text.h"

namespace quenbrax::xlsx {

std::string cellName(int row, int column, const std::string& sheetName,
                     const std::string& fileName) {
  return "Cell " + cellReference(row, column) + " of sheet \"" + sheetName + "\" in " + fileName;
}

void failDamaged(const std::string& what) {
  // The advice follows a semicolon, so `what` should come without closing punctuation.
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
  throw Failure(FailureCode::kCellTextTooLong,
                cell + " holds a text longer than " + std::to_string(kMaxCellTextLength) +
                    " characters, more than a cell can hold; shorten it and try again");
}

}  // namespace quenbrax::xlsx
