// The relationship parts (.rels) of an OPC package: which part a part points to, by type. The
// workbook part is found from the package's _rels/.rels, the sheets, shared strings and styles
// from the workbook part's own relationships. Values only; the package is borrowed while reading.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "workbook/package/zip_package.h"

namespace quenbrax::xlsx {

struct Relationship {
  std::string id;
  std::string type;    // the full type URI
  std::string target;  // as written; resolveTarget() gives the part name
};

// The relationships part of a part: "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels"; the
// package itself (an empty name) gives "_rels/.rels".
std::string relationshipsPartOf(std::string_view partName);

// Resolves a relationship target against the part that holds the relationship: relative to that
// part's folder, or from the package root when it starts with '/'; "." and ".." segments are
// resolved and backslashes read as '/'. A target that climbs out of the package fails with
// kMalformedWorkbook naming `fileName`.
std::string resolveTarget(std::string_view sourcePart, std::string_view target,
                          const std::string& fileName);

// The last path segment of a relationship type: ".../relationships/worksheet" gives "worksheet",
// for the transitional and the strict URIs alike.
std::string_view relationshipKind(std::string_view type);

// The internal relationships of `sourcePart` (empty for the package); external
// ones (TargetMode="External") are left out. An absent relationships part gives none.
std::vector<Relationship> readRelationships(const ZipPackage& package, std::string_view sourcePart);

}  // namespace quenbrax::xlsx
