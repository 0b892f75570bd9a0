// OpenDocument spreadsheet packages assembled from hand-written parts, for the .ods reader's
// tests: content.xml with its tables, optional styles.xml and manifest, the stored mimetype first
// as OpenDocument asks.
#pragma once

#include <string>

#include "zip_builder.h"

namespace quenbrax::testing {

// The namespace declarations of the elements and attributes the tests' parts use.
inline constexpr const char* kOdsNamespaces =
    "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
    "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
    "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
    "xmlns:number=\"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0\" "
    "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
    "xmlns:of=\"urn:oasis:names:tc:opendocument:xmlns:of:1.2\" "
    "xmlns:calcext=\"urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0\"";

struct OdsParts {
  std::string tables;           // the office:spreadsheet's content: settings and tables
  std::string automaticStyles;  // the content of content.xml's office:automatic-styles
  std::string styles;           // the content of styles.xml's office:styles; no styles.xml if empty
  std::string manifest;         // the whole META-INF/manifest.xml; none when empty
  std::string mimetype = "application/vnd.oasis.opendocument.spreadsheet";
};

// <table:table table:name="`name`">`rows`</table:table>
std::string odsTable(const std::string& name, const std::string& rows);

// The content.xml of `parts`.
std::string odsContent(const OdsParts& parts);

// A builder holding the package of `parts`.
ZipBuilder odsPackage(const OdsParts& parts);

// A package with the one table "analize" of `rows`.
ZipBuilder odsSheet(const std::string& rows, const std::string& automaticStyles = "");

}  // namespace quenbrax::testing
