// The sheet of an OpenDocument spreadsheet (.ods) as a FormatReader. content.xml holds every
// sheet; it is streamed by expat and never held whole. At open, the styles (styles.xml and
// content.xml's automatic styles) are read and the scan stops where the sheet's table starts. A
// row read that lies ahead reads on to it and keeps that row's cells; the rows before it pass the
// parser by where the row skipper can vouch for them (see row_skipper.h) and are only counted
// where it cannot, and a row repeated any number of times (table:number-rows-repeated) is read
// once and held for all of them, as a cell repeated across columns is. An earlier row starts the
// scan again from the beginning of content.xml.
#pragma once

#include <memory>
#include <string_view>

#include "workbook/format_reader.h"
#include "workbook/package/zip_package.h"

namespace quenbrax::ods {

// How the sheet is read: the default is for real use; tests and fuzzing turn the row skipper off
// to compare.
struct OdsReaderOptions {
  bool skipRows = true;  // rows before the wanted one pass the parser by (RowSkipper)
};

// Opens the table named `sheetName` (matched without regard to case) of the OpenDocument
// spreadsheet package; the reader owns the package from then on. Fails with kPasswordProtected
// for an encrypted package, kSheetNotFound (the description lists the tables there are), or
// kMalformedWorkbook for a package without content.xml or with broken XML.
std::unique_ptr<FormatReader> openSheet(ZipPackage package, std::string_view sheetName,
                                        OdsReaderOptions options = {});

}  // namespace quenbrax::ods
