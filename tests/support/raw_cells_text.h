// A row's raw cells as one text that holds every field of every cell, for tests and fuzz targets
// that compare two readings of a sheet.
#pragma once

#include <string>
#include <vector>

#include "workbook/xlsx/raw_cell.h"

namespace quenbrax::testing {

inline std::string rawCellsText(const std::vector<xlsx::RawCell>& cells) {
  std::string text;
  for (const xlsx::RawCell& cell : cells) {
    text += std::to_string(cell.column) + ":" + std::to_string(static_cast<int>(cell.type)) + ":" +
            cell.typeName + ":" + std::to_string(cell.style) + ":" + (cell.hasValue ? "v" : "-") +
            (cell.hasFormula ? "f" : "-") + ":" + cell.text + ";";
  }
  return text;
}

}  // namespace quenbrax::testing
