/*
 * Collects the internal relationships of a package part and turns their targets into part names.
 * readRelationships derives the name of the .rels part, streams its XML through a handler and
 * takes the list the handler gathered, in document order. Targets stay as written there; the
 * caller passes each to resolveTarget with the same source part, since a relative target means
 * nothing without it.
 */
#include "workbook/xlsx/relationships.h"

#include "failure.h"
#include "workbook/package/xml_stream.h"

namespace quenbrax::xlsx {

namespace {

class RelationshipsHandler : public XmlHandler {
 public:
  void startElement(std::string_view name, const char** attributes) override {
    if (name != "Relationship") return;
    const char* id = findAttribute(attributes, "Id");
    const char* type = findAttribute(attributes, "Type");
    const char* target = findAttribute(attributes, "Target");
    const char* mode = findAttribute(attributes, "TargetMode");
    // An entry lacking one of the three is skipped without failing; past this line the pointers
    // can be made into strings.
    if (id == nullptr || type == nullptr || target == nullptr) return;
    // An absent TargetMode counts as internal.
    if (mode != nullptr && std::string_view(mode) == "External") return;
    relationships_.push_back({id, type, target});
  }
  void endElement(std::string_view) override {}
  void characters(std::string_view) override {}

  std::vector<Relationship> take() { return std::move(relationships_); }

 private:
  std::vector<Relationship> relationships_;
};

}  // namespace

std::string relationshipsPartOf(std::string_view partName) {
  const std::size_t slash = partName.rfind('/');
  if (slash == std::string_view::npos) return "_rels/" + std::string(partName) + ".rels";
  return std::string(partName.substr(0, slash + 1)) + "_rels/" +
         std::string(partName.substr(slash + 1)) + ".rels";
}

std::string resolveTarget(std::string_view sourcePart, std::string_view target,
                          const std::string& fileName) {
  std::string path(target);
  // Done before the test for a leading '/', so "\xl\styles.xml" also starts at the package root.
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  std::vector<std::string> segments;
  if (path.empty() || path.front() != '/') {
    // Relative to the folder of the source part.
    std::string_view folder = sourcePart;
    const std::size_t slash = folder.rfind('/');
    folder = slash == std::string_view::npos ? std::string_view() : folder.substr(0, slash);
    std::size_t start = 0;
    while (!folder.empty() && start <= folder.size()) {
      // At the last segment find gives npos; the clamp keeps end + 1 from wrapping to 0 and
      // starting the loop over.
      const std::size_t end = std::min(folder.find('/', start), folder.size());
      if (end > start) segments.emplace_back(folder.substr(start, end - start));
      start = end + 1;
    }
  }
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    const std::string segment = path.substr(start, end - start);
    start = end + 1;
    if (segment.empty() || segment == ".") continue;
    if (segment == "..") {
      // From "xl/workbook.xml", "../../a.xml" drops "xl" at the first ".." and fails here at the
      // second.
      if (segments.empty()) {
        throw Failure(FailureCode::kMalformedWorkbook,
                      "A relationship in " + relationshipsPartOf(sourcePart) + " of " + fileName +
                          " points outside the package (" + std::string(target) +
                          "); the workbook is damaged or was not made by a spreadsheet program: "
                          "open it in a spreadsheet program, save it again and try again");
      }
      segments.pop_back();
      continue;
    }
    segments.push_back(segment);
  }
  std::string resolved;
  // No leading '/' is written: "../media/a.png" from "xl/drawings/b.xml" gives "xl/media/a.png",
  // and "/xl/styles.xml" gives "xl/styles.xml".
  for (const std::string& segment : segments) {
    if (!resolved.empty()) resolved += '/';
    resolved += segment;
  }
  return resolved;
}

// The result is a view into `type`, whose characters must outlive it.
std::string_view relationshipKind(std::string_view type) {
  const std::size_t slash = type.rfind('/');
  return slash == std::string_view::npos ? type : type.substr(slash + 1);
}

std::vector<Relationship> readRelationships(const ZipPackage& package,
                                            std::string_view sourcePart) {
  const std::string relsPart = relationshipsPartOf(sourcePart);
  if (!package.hasPart(relsPart)) return {};
  // Declared before the stream that is given it, so it is destroyed after the stream.
  RelationshipsHandler handler;
  XmlStream stream(package.openPart(relsPart), handler);
  while (stream.parse()) {
  }
  return handler.take();
}

}  // namespace quenbrax::xlsx
