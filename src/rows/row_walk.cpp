#include "rows/row_walk.h"

#include <optional>

#include "values/column_map.h"

namespace quenbrax {

namespace {

// One range of the list. In an open range an empty run is held back until a row with data
// follows it: only then is it known to lie before the last row with data.
class RangeWalk {
 public:
  RangeWalk(CellSource& sheet, RowVisitor& visitor, RowRange range, bool open)
      : sheet_(sheet), visitor_(visitor), range_(range), open_(open) {}

  bool walk() {
    for (int row = range_.first; row <= range_.last;) {
      const int next = sheet_.nextRowWithCells(row);
      const bool ends = next == 0 || next > range_.last;  // no row with cells left in the range
      if (!empty({row, ends ? range_.last : next - 1})) return false;
      if (ends) break;
      if (hasFilledMappedCell(sheet_, next)) {
        if (held_ && !visitor_.emptyRows(*held_)) return false;
        held_.reset();
        if (!visitor_.dataRow(next)) return false;
      } else if (!empty({next, next})) {
        return false;
      }
      if (next == range_.last) break;
      row = next + 1;
    }
    return true;  // in an open range, what is still held lies after the last row with data
  }

 private:
  // Rows `rows` are empty; nothing when rows.first > rows.last.
  bool empty(RowRange rows) {
    if (rows.first > rows.last) return true;
    if (!open_) return visitor_.emptyRows(rows);
    if (held_) {
      held_->last = rows.last;  // runs of the walk come in order, so this one continues it
    } else {
      held_ = rows;
    }
    return true;
  }

  CellSource& sheet_;
  RowVisitor& visitor_;
  RowRange range_;
  bool open_;
  std::optional<RowRange> held_;
};

}  // namespace

bool walkRows(CellSource& sheet, const RowList& rows, RowVisitor& visitor) {
  const std::vector<RowRange>& ranges = rows.ranges();
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    const bool open = rows.endsOpen() && i + 1 == ranges.size();
    if (!RangeWalk(sheet, visitor, ranges[i], open).walk()) return false;
  }
  return true;
}

}  // namespace quenbrax
