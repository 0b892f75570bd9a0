// Tells a workbook package from the files a user may choose instead, by their first bytes: an
// OLE compound file (a password-protected workbook keeps its package encrypted inside one, a
// legacy .xls is one), an OpenDocument spreadsheet, or no zip archive at all. Functions only;
// they read through the caller's source.
#pragma once

#include "workbook/xlsx/byte_source.h"
#include "workbook/xlsx/zip_package.h"

namespace quenbrax::xlsx {

// Returns normally when the source starts as a zip archive. Otherwise fails: kWorkbookNotReadable
// when it cannot be read; for an OLE compound file kPasswordProtected (an "EncryptedPackage"
// stream) or kUnsupportedFormat (a "Workbook" or "Book" stream, a legacy .xls), and
// kNotAWorkbook for any other or unreadable compound file; kNotAWorkbook for anything else.
void sniffPackage(ByteSource& source);

// Fails with kUnsupportedFormat when the zip is an OpenDocument package (its "mimetype" member
// names an OpenDocument type).
void refuseOpenDocument(const ZipPackage& package);

}  // namespace quenbrax::xlsx
