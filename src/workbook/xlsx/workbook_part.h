// The workbook part (xl/workbook.xml or wherever _rels/.rels points): the sheet list with each
// sheet's relationship id, and the date system. Loaded once at open; plain values.
#pragma once

#include <string>
#include <vector>

#include "workbook/date_system.h"
#include "workbook/package/zip_package.h"

namespace quenbrax::xlsx {

struct SheetEntry {
  std::string name;
  std::string relationshipId;  // the r:id that the workbook's relationships resolve
};

struct WorkbookPart {
  std::vector<SheetEntry> sheets;  // in the workbook's order
  DateSystem dateSystem = DateSystem::k1900;
};

// Reads the workbook part `partName`. Fails with kNotAWorkbook when its root element is not a
// workbook (the package is some other kind of document), kMalformedWorkbook for broken XML.
WorkbookPart readWorkbookPart(const ZipPackage& package, const std::string& partName);

}  // namespace quenbrax::xlsx
