/*
 * Joins XML text into spreadsheet packages. odsSheet wraps rows in a table and hands the parts to
 * odsPackage, which takes the document from odsContent and fills a ZipBuilder. Nothing is escaped
 * here, so a name must arrive as valid attribute text.
 */
#include "ods_fixture.h"

namespace quenbrax::testing {

std::string odsTable(const std::string& name, const std::string& rows) {
  return "<table:table table:name=\"" + name + "\">" + rows + "</table:table>";
}

std::string odsContent(const OdsParts& parts) {
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content ") +
         kOdsNamespaces + " office:version=\"1.3\"><office:automatic-styles>" +
         parts.automaticStyles + "</office:automatic-styles><office:body><office:spreadsheet>" +
         parts.tables + "</office:spreadsheet></office:body></office:document-content>";
}

ZipBuilder odsPackage(const OdsParts& parts) {
  ZipBuilder builder;
  // Goes in before the rest so the type can be read at a fixed offset without inflating.
  builder.add("mimetype", parts.mimetype, false);
  builder.add("content.xml", odsContent(parts));
  if (!parts.styles.empty()) {
    builder.add("styles.xml", std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                          "<office:document-styles ") +
                                  kOdsNamespaces + "><office:styles>" + parts.styles +
                                  "</office:styles></office:document-styles>");
  }
  if (!parts.manifest.empty()) builder.add("META-INF/manifest.xml", parts.manifest);
  return builder;
}

// Leaves styles and manifest empty, so the package holds just mimetype and content.xml.
ZipBuilder odsSheet(const std::string& rows, const std::string& automaticStyles) {
  OdsParts parts;
  parts.tables = odsTable("analize", rows);
  parts.automaticStyles = automaticStyles;
  return odsPackage(parts);
}

}  // namespace quenbrax::testing
