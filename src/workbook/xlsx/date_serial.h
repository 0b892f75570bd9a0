// Date serials: how spreadsheets count days, and the ISO 8601 texts of t="d" cells.
#pragma once

#include <optional>
#include <string_view>

#include "workbook/cell_value.h"

namespace quenbrax::xlsx {

// The serial in `system` of an ISO 8601 date, date-time or time ("2013-12-10",
// "2013-12-10T08:30:00", "2013-12-10T08:30:00.250Z", "10:10:10"); nothing when the text is none.
// A time alone gives a serial below 1.
std::optional<double> isoDateToSerial(std::string_view text, DateSystem system);

}  // namespace quenbrax::xlsx
