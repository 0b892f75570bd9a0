/*
 * Makes the parts of a small workbook as a map from part name to XML text, alters such a map, and
 * turns it into a ZipBuilder. soundPartsWith() edits a fresh copy of soundParts(), so cases do not
 * affect one another. The result goes to packageOf(), which packs whatever parts it is given
 * without checking that they fit together.
 */
#include "workbook_parts.h"

namespace quenbrax::testing {

// Nothing is escaped: a quote or ampersand in an argument reaches the XML as given.
std::string relationship(const std::string& id, const std::string& kind,
                         const std::string& target) {
  return "<Relationship Id=\"" + id + "\" Type=\"" + kRelationshipsNamespace + "/" + kind +
         "\" Target=\"" + target + "\"/>";
}

// The parts refer to each other: the sheet's r:id must match the worksheet relationship's id, and
// cells of type "s" hold zero-based positions in sst, so reordering its entries changes the cell
// texts.
PackageParts soundParts() {
  const std::string main = kMainNamespace;
  const std::string rels = kPackageRelationshipsNamespace;
  return {
      {"[Content_Types].xml",
       "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
      {"_rels/.rels", "<Relationships xmlns=\"" + rels + "\">" +
                          relationship("rId1", "officeDocument", "xl/workbook.xml") +
                          "</Relationships>"},
      {"xl/workbook.xml", "<workbook xmlns=\"" + main + "\" xmlns:r=\"" + kRelationshipsNamespace +
                              "\"><sheets><sheet name=\"analize\" sheetId=\"1\" r:id=\"rId1\"/>"
                              "</sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels",
       "<Relationships xmlns=\"" + rels + "\">" +
           relationship("rId1", "worksheet", "worksheets/sheet1.xml") +
           relationship("rId2", "styles", "styles.xml") +
           relationship("rId3", "sharedStrings", "sharedStrings.xml") + "</Relationships>"},
      {"xl/styles.xml", "<styleSheet xmlns=\"" + main +
                            "\"><cellXfs count=\"1\"><xf numFmtId=\"0\"/></cellXfs></styleSheet>"},
      {"xl/sharedStrings.xml",
       "<sst xmlns=\"" + main + "\"><si><t>Oznaka</t></si><si><t>V-7</t></si></sst>"},
      {"xl/worksheets/sheet1.xml",
       "<worksheet xmlns=\"" + main +
           "\"><sheetData><row r=\"1\"><c r=\"C1\" t=\"s\"><v>0</v></c></row>"
           "<row r=\"2\"><c r=\"C2\" t=\"s\"><v>1</v></c><c r=\"M2\"><v>7.45</v></c></row>"
           "</sheetData></worksheet>"},
  };
}

PackageParts soundPartsWith(const PackageParts& changes) {
  PackageParts parts = soundParts();
  for (const auto& [name, content] : changes) {
    if (content.empty()) {
      // Erasing a name that is not there does nothing, so such a change has no effect.
      parts.erase(name);
    } else {
      parts[name] = content;
    }
  }
  return parts;
}

ZipBuilder packageOf(const PackageParts& parts, const std::set<std::string>& stored) {
  ZipBuilder builder;
  // The map yields names in byte order, which puts [Content_Types].xml first, then _rels/.rels. A
  // name in `stored` without a part is ignored.
  for (const auto& [name, content] : parts) builder.add(name, content, stored.count(name) == 0);
  return builder;
}

}  // namespace quenbrax::testing
