/*
 * Streams the workbook part through a handler that picks out the date system and the sheet list by
 * element depth. readWorkbookPart() parses to the end, then asks whether the root was a workbook
 * before it takes the result. The handler starts with that answer false and settles it at the
 * first element, so nothing is collected under another root.
 */
#include "workbook/xlsx/workbook_part.h"

#include "failure.h"
#include "workbook/package/xml_stream.h"

namespace quenbrax::xlsx {

namespace {

class WorkbookHandler : public XmlHandler {
 public:
  void startElement(std::string_view name, const char** attributes) override {
    ++depth_;
    if (depth_ == 1) {
      rootIsWorkbook_ = name == "workbook";
      return;
    }
    if (!rootIsWorkbook_) return;
    if (depth_ == 2 && name == "workbookPr") {
      const char* date1904 = findAttribute(attributes, "date1904");
      if (date1904 != nullptr) {
        const std::string_view value(date1904);
        part_.dateSystem =
            (value == "1" || value == "true") ? DateSystem::k1904 : DateSystem::k1900;
      }
    } else if (depth_ == 3 && name == "sheet") {
      const char* sheetName = findAttribute(attributes, "name");
      const char* id = findRelationshipId(attributes);
      // A sheet lacking a name or id is still listed, with empty text in its place, so the list
      // keeps the file's order and count.
      part_.sheets.push_back({sheetName == nullptr ? "" : sheetName, id == nullptr ? "" : id});
    }
  }
  void endElement(std::string_view) override { --depth_; }
  void characters(std::string_view) override {}

  bool rootIsWorkbook() const { return rootIsWorkbook_; }
  // Moves the result out, so call it once, after parsing.
  WorkbookPart take() { return std::move(part_); }

 private:
  int depth_ = 0;
  bool rootIsWorkbook_ = false;
  WorkbookPart part_;
};

}  // namespace

WorkbookPart readWorkbookPart(const ZipPackage& package, const std::string& partName) {
  WorkbookHandler handler;
  XmlStream stream(package.openPart(partName), handler);
  while (stream.parse()) {
  }
  if (!handler.rootIsWorkbook()) {
    throw Failure(FailureCode::kNotAWorkbook,
                  package.fileName() + " is an Office document but not a workbook (part " +
                      partName +
                      " is no workbook); choose a workbook saved by a spreadsheet program");
  }
  return handler.take();
}

}  // namespace quenbrax::xlsx
