// The row prompt's answer read as a row number or, when it is a list, as a list of rows: any
// text gives a number, a list or a Failure. A list read back from its own text is the same list.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "failure.h"
#include "rows/row_list.h"
#include "rows/row_number.h"
#include "workbook/analysis_workbook.h"

namespace {

void checkList(const quenbrax::RowList& list) {
  int previousLast = -1;
  for (const quenbrax::RowRange& range : list.ranges()) {
    // Ascending, disjoint, never adjacent, inside a worksheet.
    if (range.first < 1 || range.first > range.last || range.last > quenbrax::kMaxRow ||
        range.first <= previousLast + 1) {
      std::abort();
    }
    previousLast = range.last;
  }
  if (!(quenbrax::parseRowList(list.text()) == list)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view answer(reinterpret_cast<const char*>(data), size);
  try {
    if (quenbrax::isRowListAnswer(answer)) {
      checkList(quenbrax::parseRowList(answer));
    } else {
      (void)quenbrax::rowFromAnswer(answer);
    }
  } catch (const quenbrax::Failure&) {
  }
  return 0;
}
