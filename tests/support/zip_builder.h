// Zip packages assembled member by member from hand-written bytes, for the structures that
// libxlsxwriter cannot write (x: prefixes, strict namespaces, missing r attributes, odd part
// names, damaged members). The builder owns copies of the members until bytes() or save() writes
// them.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace quenbrax::testing {

class ZipBuilder {
 public:
  // Adds a member under `name` exactly as given (backslashes included), deflated or stored.
  ZipBuilder& add(const std::string& name, const std::string& content, bool deflate = true);
  // The archive's bytes; throws std::runtime_error when libzip fails.
  std::string bytes() const;
  // Writes the archive to `path`, replacing it; throws std::runtime_error when libzip fails.
  void save(const std::filesystem::path& path) const;

 private:
  struct Member {
    std::string name;
    std::string content;
    bool deflate;
  };
  std::vector<Member> members_;
};

// The parts of a minimal transitional workbook package with one sheet.
struct MinimalWorkbook {
  std::string sheetName = "analize";
  std::string sheetData;      // the content of <sheetData>, e.g. "<row r=\"1\">...</row>"
  std::string sharedStrings;  // the content of <sst>; no shared strings part when empty
  std::string styles;         // the whole styles part; none when empty
  std::string workbookPr;     // attributes of <workbookPr>, e.g. "date1904=\"1\""
};

// A builder holding the package of `parts`: [Content_Types].xml, _rels/.rels, xl/workbook.xml,
// xl/_rels/workbook.xml.rels, xl/worksheets/sheet1.xml, and the optional parts.
ZipBuilder minimalWorkbook(const MinimalWorkbook& parts);

// The namespace declarations of SpreadsheetML documents, for hand-written parts.
inline constexpr const char* kMainNamespace =
    "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
inline constexpr const char* kRelationshipsNamespace =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr const char* kPackageRelationshipsNamespace =
    "http://schemas.openxmlformats.org/package/2006/relationships";

}  // namespace quenbrax::testing
