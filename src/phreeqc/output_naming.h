// How the output file is named: first after the workbook, then after the sample and the row, or
// after the rows of a list.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace quenbrax {

// The workbook path without its last five characters (Unicode code points), plus ".phrq".
// Fails with kPathTooShort when the path, or its file name alone, has fewer than five.
std::filesystem::path firstOutputPath(const std::filesystem::path& workbook);

// "ID_" + identifier + "-row_" + row + ".phrq".
std::string finalOutputName(const std::string& identifier, std::int32_t row);

// The final name of a list's file: "rows_" + the lowest row written + "-" + the highest +
// ".phrq".
std::string rowListOutputName(int firstRow, int lastRow);

// The identifier of a row: the text of column 3 when filled, otherwise "NoID".
inline constexpr const char* kNoIdentifier = "NoID";

}  // namespace quenbrax
