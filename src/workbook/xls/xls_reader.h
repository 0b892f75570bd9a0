// A legacy Excel workbook (.xls: BIFF8 of Excel 97 to 2003, or BIFF5 of Excel 5 and 95) as a
// FormatReader. At open the compound file's tables and the workbook globals load (formats, date
// system, code page, sheet list); the sheet's records and the shared strings are read from the
// file as rows need them, never held whole. The reader owns the workbook's bytes.
#pragma once

#include <memory>
#include <string_view>

#include "workbook/byte_source.h"
#include "workbook/format_reader.h"

namespace quenbrax::xls {

// Opens the sheet named `sheetName` (matched without regard to case) of the compound file that
// `source` gives. Fails with kWorkbookNotReadable when the bytes cannot be read, kPasswordProtected
// for an encrypted workbook, kUnsupportedFormat for a BIFF version other than 5 and 8 (or texts in
// a code page not read), kSheetNotFound (the description lists the sheets there are, or says the
// sheet is no worksheet), and kMalformedWorkbook naming what is broken.
std::unique_ptr<FormatReader> openSheet(std::unique_ptr<ByteSource> source,
                                        std::string_view sheetName);

}  // namespace quenbrax::xls
