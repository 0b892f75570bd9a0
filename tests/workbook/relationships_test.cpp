// Relationship targets and the relationships part beside each source part.
#include "workbook/xlsx/relationships.h"

#include <gtest/gtest.h>

#include "failure.h"

namespace quenbrax::xlsx {
namespace {

// An empty source stands for the package itself, so its targets start at the root. Other targets
// start in the source's folder: from xl/workbook.xml, ../other/s.xml drops xl and gives
// other/s.xml. A leading slash ignores that folder, and a backslash separates names as a slash
// does.
TEST(RelationshipTargets, ResolveAgainstTheSourcePartsFolder) {
  const struct {
    const char* source;
    const char* target;
    const char* part;
  } kCases[] = {
      {"", "xl/workbook.xml", "xl/workbook.xml"},
      {"", "/xl/workbook.xml", "xl/workbook.xml"},
      {"xl/workbook.xml", "worksheets/sheet1.xml", "xl/worksheets/sheet1.xml"},
      {"xl/workbook.xml", "/xl/ws/data.xml", "xl/ws/data.xml"},
      {"xl/workbook.xml", "../other/s.xml", "other/s.xml"},
      {"xl/workbook.xml", "./worksheets/./a.xml", "xl/worksheets/a.xml"},
      {"xl/workbook.xml", "worksheets\\sheet1.xml", "xl/worksheets/sheet1.xml"},
      {"book/main.xml", "s.xml", "book/s.xml"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(resolveTarget(c.source, c.target, "w.xlsx"), c.part) << c.source << " " << c.target;
  }
}

TEST(RelationshipTargets, ClimbingOutOfThePackageIsMalformed) {
  // The source lies one folder deep, so the first .. reaches the root and the second leaves the
  // package; a/../../../b.xml goes through xl/a, xl and the root, then out. /../x.xml starts at
  // the root, where one .. is too many.
  for (const char* target : {"../../x", "/../x.xml", "../../../a/b.xml", "a/../../../b.xml"}) {
    try {
      resolveTarget("xl/workbook.xml", target, "/data/w.xlsx");
      // Reached only when nothing was thrown; it marks the test failed but lets the loop try the
      // remaining targets.
      ADD_FAILURE() << target << " was accepted";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.code(), FailureCode::kMalformedWorkbook) << target;
      EXPECT_NE(failure.description().find("/data/w.xlsx"), std::string::npos);
      EXPECT_NE(failure.description().find("outside the package"), std::string::npos);
    }
  }
}

TEST(RelationshipParts, SitBesideTheirSource) {
  EXPECT_EQ(relationshipsPartOf(""), "_rels/.rels");
  EXPECT_EQ(relationshipsPartOf("xl/workbook.xml"), "xl/_rels/workbook.xml.rels");
  EXPECT_EQ(relationshipsPartOf("book/main.xml"), "book/_rels/main.xml.rels");
  // The kind is the last segment of the relationship type's URI.
  EXPECT_EQ(relationshipKind("http://purl.oclc.org/ooxml/officeDocument/relationships/worksheet"),
            "worksheet");
}

}  // namespace
}  // namespace quenbrax::xlsx
