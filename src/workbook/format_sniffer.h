// Tells the workbook formats from each other and from the files a user may choose instead, by the
// file's content alone (the name is only the user's hint): a zip archive (an Office Open XML
// package, .xlsx/.xlsm/.xltx/.xltm, or an OpenDocument spreadsheet, .ods, told apart by the
// archive's members), an OLE compound file (a legacy .xls workbook, or a password-protected
// workbook, which keeps its package encrypted inside one), or neither. Functions only; they read
// through the caller's source or package.
#pragma once

#include "workbook/byte_source.h"
#include "workbook/package/zip_package.h"

namespace quenbrax {

// The formats AnalysisWorkbook has a reader for.
enum class WorkbookFormat {
  kXlsx,  // an Office Open XML package (.xlsx, .xlsm, .xltx, .xltm)
  kXls,   // an OLE compound file with a "Workbook" (BIFF8) or "Book" (BIFF5) stream
  kOds,   // an OpenDocument spreadsheet package
};

// What the first bytes of `source` tell: kXlsx for any zip archive (packageFormat then looks
// inside), kXls for a compound file with a workbook stream. Otherwise fails: kWorkbookNotReadable
// when it cannot be read; for a compound file kPasswordProtected (an "EncryptedPackage" stream,
// whatever else it holds) and kNotAWorkbook for any other or unreadable one (a Word document);
// kNotAWorkbook for anything else.
WorkbookFormat sniffFormat(ByteSource& source);

// The format of an open zip archive: kOds when its "mimetype" member names an OpenDocument
// spreadsheet, kXlsx otherwise. Fails with kUnsupportedFormat for any other OpenDocument type (a
// text document, say).
WorkbookFormat packageFormat(const ZipPackage& package);

}  // namespace quenbrax
