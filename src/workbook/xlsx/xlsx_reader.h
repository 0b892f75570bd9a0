// The .xlsx/.xlsm package's sheet as a FormatReader: workbook-wide tables (sheet list, styles,
// date system) load at open; the sheet XML and the shared strings are streamed and never held
// whole. A row read that lies ahead scans the sheet forward to it, keeps that row's cells raw
// and suspends the parser; an earlier one starts the scan again.
#pragma once

#include <memory>
#include <string_view>

#include "workbook/format_reader.h"
#include "workbook/package/zip_package.h"

namespace quenbrax::xlsx {

// Opens the sheet named `sheetName` (matched without regard to case) of the Office Open XML
// package; the reader owns the package from then on. Fails with kNotAWorkbook for a zip that
// holds no workbook, kSheetNotFound (the description lists the sheets there are, or says the
// sheet is no worksheet) or kMalformedWorkbook.
std::unique_ptr<FormatReader> openSheet(ZipPackage package, std::string_view sheetName);

}  // namespace quenbrax::xlsx
