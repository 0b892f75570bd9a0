// Which epoch a date serial counts from. A workbook states its date system once; every date cell
// of it counts from that epoch.
#pragma once

namespace quenbrax {

// 1900 (serial 1 is 1900-01-01, with the fictitious 1900-02-29 as serial 60, as spreadsheets
// have it) or 1904 (serial 0 is 1904-01-01).
enum class DateSystem { k1900, k1904 };

}  // namespace quenbrax
