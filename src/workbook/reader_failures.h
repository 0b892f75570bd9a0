// The failures of the workbook readers, worded once for every format: each description names the
// file and the part, record, sheet or cell concerned, and says what the user can do.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quenbrax {

// "Cell BE12 of sheet "analize" in /data/vzorci.xlsx": how failures name a cell.
std::string cellName(int row, int column, const std::string& sheetName,
                     const std::string& fileName);

// kMalformedWorkbook: `what` (which names the file and the part, sheet or cell broken), then the
// advice to let a spreadsheet program save the workbook again.
[[noreturn]] void failDamaged(const std::string& what);
// kMalformedWorkbook: part `part` of `fileName` cannot be read, for the reason `why`.
[[noreturn]] void failPartUnreadable(const std::string& part, const std::string& fileName,
                                     const std::string& why);
// kCellTextTooLong: the cell named `cell` (see cellName) holds more text than a cell can hold.
[[noreturn]] void failCellTextTooLong(const std::string& cell);

// kSheetNotFound: the workbook `fileName` has no sheet `sheetName`; `sheetNames` are the sheets it
// has, as it spells them.
[[noreturn]] void failSheetNotFound(std::string_view sheetName, const std::string& fileName,
                                    const std::vector<std::string>& sheetNames);
// kNoFormulaResult: the cell named `cell` holds a formula whose result the file does not store.
[[noreturn]] void failNoFormulaResult(const std::string& cell);
// kCellHoldsError: the cell named `cell` holds the error value `code` ("#DIV/0!").
[[noreturn]] void failCellHoldsError(const std::string& cell, const std::string& code);

}  // namespace quenbrax
