// Tells a workbook package from the files a user may choose instead, by their first bytes: an
// OLE compound file (a password-protected workbook keeps its package encrypted inside one, a
// legacy .xls is one), an OpenDocument spreadsheet, or no zip archive at all. Functions only;
// the file is opened and closed within each call.
#pragma once

#include <filesystem>

#include "workbook/xlsx/zip_package.h"

namespace quenbrax::xlsx {

// Returns normally when the file starts as a zip archive. Otherwise fails: kWorkbookNotReadable
// when it cannot be read; for an OLE compound file kPasswordProtected (an "EncryptedPackage"
// stream) or kUnsupportedFormat (a "Workbook" or "Book" stream, a legacy .xls), and
// kNotAWorkbook for any other or unreadable compound file; kNotAWorkbook for anything else.
void sniffPackage(const std::filesystem::path& path);

// Fails with kUnsupportedFormat when the zip is an OpenDocument package (its "mimetype" member
// names an OpenDocument type).
void refuseOpenDocument(const ZipPackage& package);

}  // namespace quenbrax::xlsx
