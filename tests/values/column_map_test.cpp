/*
 * Walks the lookup from sheet column to map entry over the full column range, then compares the
 * meaning text of chosen entries with the expected wording.
 */
#include "values/column_map.h"

#include <gtest/gtest.h>

#include <string>

namespace quenbrax {
namespace {

TEST(ColumnMap, FindsTheEntryOfAMappedColumnOnly) {
  int found = 0;
  // Starts below the first column and ends at 16384, the last one an xlsx sheet has, so lookups
  // outside the map must give null.
  for (int column = -1; column <= 16384; ++column) {
    const ColumnMapEntry* entry = ColumnMap::find(column);
    if (entry == nullptr) continue;
    ++found;
    EXPECT_EQ(entry->column, column);
    EXPECT_TRUE(column <= 6 || column == 8 || column == 13 || (column >= 53 && column <= 118))
        << column;
  }
  // The range test above is loose: 8 entries lie up to column 13, so only 40 of the 66 columns
  // from 53 to 118 are mapped.
  EXPECT_EQ(found, 48);
  for (int never : {0, 7, 9, 12, 14, 52, 62, 71, 81, 91, 95, 107, 110, 115, 119}) {
    EXPECT_EQ(ColumnMap::find(never), nullptr) << never;
  }
}

TEST(ColumnMap, MeaningNamesTheLineAndItsFormulaOrUnit) {
  const struct {
    int column;
    std::string meaning;
  } kCases[] = {
      {1, "Skupina"},
      {2, "Ime"},
      {3, "ID"},
      {4, "X"},
      {5, "Y"},
      {6, "Datum"},
      {8, "temp"},
      {13, "pH"},
      {53, "N(-3), as NH4"},
      {57, "Cl"},
      {63, "Si, as SiO2"},
      {68, "Mn, ug/l"},
      {69, "Fe"},
      {70, "Alkalinity, as HCO3"},
      {94, "Cu, mg/l"},
      {104, "Cr(3), ug/l"},
      {118, "Hg, ug/l"},
  };
  for (const auto& c : kCases) {
    const ColumnMapEntry* entry = ColumnMap::find(c.column);
    ASSERT_NE(entry, nullptr) << c.column;
    EXPECT_EQ(columnMeaning(*entry), c.meaning) << c.column;
  }
}

}  // namespace
}  // namespace quenbrax
