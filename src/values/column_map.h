// The fixed table of mapped columns: for each, the 1-based sheet column, and the prefix and
// suffix that frame the cell's text in its output line. One table, in one place.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "workbook/cell_source.h"

namespace quenbrax {

struct ColumnMapEntry {
  int column;  // 1-based sheet column
  std::string_view prefix;
  std::string_view suffix;
};

// The name a temperature, pH or analyte line starts with: its prefix without the closing blank
// ("temp", "pH", "Ca", "S(6)", "Alkalinity").
std::string_view speciesName(const ColumnMapEntry& entry);

enum class ColumnGroup { kSampleComments, kPhysicalParameters, kAnalytes };

struct ColumnMap {
  // The entries of one group, in table order.
  static std::span<const ColumnMapEntry> group(ColumnGroup group);
  // The entry of 1-based `column`, or null when the column is not mapped.
  static const ColumnMapEntry* find(int column);
};

// What a mapped column becomes in the output, in words for a heading: the name its line starts
// with, then the formula or the unit when the column has one ("Cl", "Mn, ug/l", "N(-3), as NH4",
// "Skupina", "temp").
std::string columnMeaning(const ColumnMapEntry& entry);

// True when a mapped cell of sheet `row` is filled: the row holds an analysis. Reads the mapped
// cells in table order up to the first filled one, an error value counting as filled; fails as
// a cell read does otherwise.
bool hasFilledMappedCell(CellSource& sheet, int row);

// The first mapped cell of sheet `row`, in table order, that holds an error value ("#N/A"): its
// column, or 0 when none does. Fails as a cell read does otherwise.
int firstErrorColumn(CellSource& sheet, int row);

}  // namespace quenbrax
