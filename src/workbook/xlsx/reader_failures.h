// The failures of the workbook reader, worded once: each description names the file and the
// part, sheet or cell concerned, and says what the user can do.
#pragma once

#include <string>

namespace quenbrax::xlsx {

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

}  // namespace quenbrax::xlsx
