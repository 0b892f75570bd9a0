// Reader fixture packages as part name → content: one small sound workbook, and the same with
// the parts a case is about put in instead, so that each hostile, damaged or quirky case states
// only what it changes.
#pragma once

#include <map>
#include <set>
#include <string>

#include "zip_builder.h"

namespace quenbrax::testing {

using PackageParts = std::map<std::string, std::string>;

// <Relationship Id="id" Type="…/relationships/kind" Target="target"/> in the transitional
// namespace.
std::string relationship(const std::string& id, const std::string& kind, const std::string& target);

// The parts of a small sound workbook: its sheet "analize" (xl/worksheets/sheet1.xml, with styles
// and shared strings) holds in row 1 the header Oznaka (shared string 0) in column C, and in
// row 2 the sample V-7 (shared string 1) in column C with pH 7.45 in column M.
PackageParts soundParts();

// soundParts() with each part of `changes` put in instead, or added; a change to "" leaves the
// part out.
PackageParts soundPartsWith(const PackageParts& changes);

// A builder holding `parts`, each deflated except those named in `stored`.
ZipBuilder packageOf(const PackageParts& parts, const std::set<std::string>& stored = {});

}  // namespace quenbrax::testing
