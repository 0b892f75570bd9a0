// A list of sheet rows, as the row prompt takes it ("2-5, 9, 30-"): ascending, each row once,
// held as ranges so that all rows of a sheet cost two numbers. The last range may be open: it
// runs to the last row of the sheet that has a filled mapped cell, which only reading the sheet
// tells.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quenbrax {

// Rows first..last, 1-based, first <= last.
struct RowRange {
  int first = 0;
  int last = 0;
  friend bool operator==(const RowRange&, const RowRange&) = default;
};

class RowList {
 public:
  RowList() = default;
  // The union of `ranges` and, when `openFrom` is not 0, of the open range from that row: sorted,
  // with overlapping and adjacent ranges joined. Every row must lie in 1..kMaxRow.
  static RowList of(std::vector<RowRange> ranges, int openFrom = 0);

  // Adds rows that lie after every row held (first > the last row held), joining them to the last
  // range when they continue it. For a list built in ascending order, such as the rows left out.
  void append(RowRange rows);

  // Ascending, disjoint and never adjacent. When endsOpen(), the last one's `last` is kMaxRow.
  const std::vector<RowRange>& ranges() const { return ranges_; }
  bool endsOpen() const { return endsOpen_; }
  bool empty() const { return ranges_.empty(); }
  // The number of rows held, an open range counted to kMaxRow.
  std::int64_t rowCount() const;

  // "2-5, 9, 30-": a range as first-last, a single row as its number, an open range as first-.
  std::string text() const;

  friend bool operator==(const RowList&, const RowList&) = default;

 private:
  std::vector<RowRange> ranges_;
  bool endsOpen_ = false;
};

// True when the answer is to be read as a list: it holds a comma or a semicolon, a hyphen right
// after a digit, or an en dash or em dash between two digits, once blanks, tabs and line feeds
// are taken out. Any other answer is one row number.
bool isRowListAnswer(std::string_view answer);

// Reads a list answer: items separated by commas or semicolons, each a row number, a range
// first-last (an en dash or em dash between the two numbers as well as a hyphen) or an open range
// first-, blanks, tabs and line feeds anywhere ignored; a row named twice is held
// once. Fails with kRowListInvalid for an empty item, an item that is none of those three, a row
// outside 1..kMaxRow or a range whose first row is greater than its last. Since every row lies in
// 1..kMaxRow and is held once, no list holds more rows than a sheet has.
RowList parseRowList(std::string_view answer);

}  // namespace quenbrax
