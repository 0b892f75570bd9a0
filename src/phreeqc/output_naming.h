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

// "ID_" + identifier + "-row_" + row + ".phrq", each character of the identifier that cannot
// stand in a file name on Linux or Windows (safeNameText) an "_": "ID_PV-10_2026-row_34.phrq".
std::string finalOutputName(const std::string& identifier, std::int32_t row);

// `text` with each "/", "\", ":", "*", "?", "\"", "<", ">", "|" and control character (U+0000 to
// U+001F, U+007F) replaced by "_".
std::string safeNameText(std::string text);

// The final name of a list's file: the workbook's name without its extension, "_rows_", the
// lowest row written, "-", the highest, ".phrq": "vzorci_rows_2-24.phrq".
std::string rowListOutputName(const std::filesystem::path& workbook, int firstRow, int lastRow);

// The `number`th name (2, 3, ...) of a name ending in ".phrq" that is taken: " (number)" before
// the ".phrq", "ID_V-7-row_12 (2).phrq".
std::string numberedName(const std::string& name, int number);
// The same for a path: "vzorci (2).phrq" beside "vzorci.phrq".
std::filesystem::path numberedPath(const std::filesystem::path& path, int number);

// The most numbered names tried, from (2) to this, before a name counts as not to be had.
inline constexpr int kMostNumberedName = 9999;

// The identifier of a row: the text of column 3 when filled, otherwise "NoID".
inline constexpr const char* kNoIdentifier = "NoID";

}  // namespace quenbrax
