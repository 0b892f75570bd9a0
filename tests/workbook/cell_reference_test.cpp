// A1 cell references: forming them for messages, parsing the r attributes of cells and rows.
#include "workbook/cell_reference.h"

#include <gtest/gtest.h>

namespace quenbrax::xlsx {
namespace {

// Each pair is checked both ways, formed from numbers and parsed back. Columns count in letters
// from A as 1, without a zero digit: BE is 2 * 26 + 5 = 57. The cases sit where a letter is added,
// 26 to 27 and 702 to 703, and at the last row and column.
TEST(CellReference, FormsAndParsesA1References) {
  const struct {
    int row;
    int column;
    const char* text;
  } kCases[] = {{1, 1, "A1"},
                {12, 57, "BE12"},
                {3, 26, "Z3"},
                {3, 27, "AA3"},
                {7, 702, "ZZ7"},
                {7, 703, "AAA7"},
                {1048576, 16384, "XFD1048576"}};
  for (const auto& c : kCases) {
    EXPECT_EQ(cellReference(c.row, c.column), c.text);
    const std::optional<CellPosition> parsed = parseCellReference(c.text);
    ASSERT_TRUE(parsed.has_value()) << c.text;
    EXPECT_EQ(parsed->row, c.row) << c.text;
    EXPECT_EQ(parsed->column, c.column) << c.text;
  }
  // Small letters are accepted when parsing, though references are formed in capitals.
  EXPECT_EQ(parseCellReference("be12")->column, 57);
}

// XFE and 1048577 are one past the last column and row.
TEST(CellReference, RefusesWhatIsNoReference) {
  for (const char* text : {"", "A", "12", "A0", "1A", "A-1", "A+1", "XFE1", "A1048577", "AAAA1",
                           "A1B", "A 1", "$A$1", "A01x"}) {
    EXPECT_FALSE(parseCellReference(text).has_value()) << text;
  }
  for (const char* text : {"", "0", "-1", "+1", "1048577", "12a", " 1"}) {
    EXPECT_FALSE(parseRowDigits(text).has_value()) << text;
  }
  EXPECT_EQ(parseRowDigits("1048576"), 1048576);
}

}  // namespace
}  // namespace quenbrax::xlsx
