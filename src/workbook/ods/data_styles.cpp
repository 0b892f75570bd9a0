/*
 * Collects the number, date and boolean data styles and the table-cell styles of a spreadsheet,
 * then works out one kind per cell style. Elements only fill tables of names, since a style may
 * refer to one that comes later or in the other part. finish() then joins the tables into kinds_,
 * which kindOf() looks up, so it has to run after the last element and before the first lookup.
 */
#include "workbook/ods/data_styles.h"

#include <string>
#include <utility>

#include "workbook/ods/odf_names.h"
#include "workbook/package/xml_stream.h"
#include "workbook/reader_failures.h"

namespace quenbrax::ods {

namespace {

// A chain of parent styles longer than this is a loop (no program writes such chains).
constexpr int kMaxParentSteps = 64;

// Tracks element depth to find the containers: the root is at depth 1, a styles container at 2,
// and what lies at 3 or deeper goes to styleElement().
class StylesHandler : public XmlHandler {
 public:
  StylesHandler(DataStyles& styles, std::string fileName)
      : styles_(styles), fileName_(std::move(fileName)) {}

  void startElement(std::string_view name, const char** attributes) override {
    ++depth_;
    if (inContainer_ > 0) {
      if (!styles_.styleElement(name, attributes)) failTooManyStyles("styles.xml", fileName_);
    } else if (depth_ == 2 && (name == "styles" || name == "automatic-styles")) {
      inContainer_ = depth_;
    }
  }
  void endElement(std::string_view) override {
    // Compared before the decrement, while depth_ is still that of the closing element: a child
    // closing at 3 leaves a container opened at 2 open.
    if (inContainer_ == depth_) inContainer_ = 0;
    --depth_;
  }
  void characters(std::string_view) override {}

 private:
  DataStyles& styles_;
  std::string fileName_;
  int depth_ = 0;
  int inContainer_ = 0;  // the depth of the open styles container, 0 outside one
};

}  // namespace

void failTooManyStyles(const std::string& part, const std::string& fileName) {
  failDamaged("Part " + part + " of " + fileName + " holds more than " +
              std::to_string(kMaxStyles) + " styles of one kind");
}

bool DataStyles::styleElement(std::string_view name, const char** attributes) {
  if (name == "date-style" || name == "time-style" || name == "boolean-style" ||
      name == "number-style" || name == "currency-style" || name == "percentage-style" ||
      name == "text-style") {
    const char* styleName = odfAttribute(attributes, kStyleNs, "name");
    if (styleName == nullptr) return true;
    // At the limit a name already held is still accepted, as it replaces its entry and the table
    // does not grow.
    if (dataStyles_.size() >= kMaxStyles && dataStyles_.count(styleName) == 0) return false;
    const StyleKind kind = (name == "date-style" || name == "time-style") ? StyleKind::kDate
                           : name == "boolean-style"                      ? StyleKind::kBoolean
                                                                          : StyleKind::kNumber;
    dataStyles_[styleName] = kind;
    return true;
  }
  if (name != "style" && name != "default-style") return true;
  const char* family = odfAttribute(attributes, kStyleNs, "family");
  if (family == nullptr || std::string_view(family) != "table-cell") return true;
  const char* dataStyle = odfAttribute(attributes, kStyleNs, "data-style-name");
  if (name == "default-style") {
    if (dataStyle != nullptr) defaultDataStyle_ = dataStyle;
    return true;
  }
  const char* styleName = odfAttribute(attributes, kStyleNs, "name");
  if (styleName == nullptr) return true;
  if (cellStyles_.size() >= kMaxStyles && cellStyles_.count(styleName) == 0) return false;
  const char* parent = odfAttribute(attributes, kStyleNs, "parent-style-name");
  // An empty string stands for an attribute not given; finish() tests for it.
  cellStyles_[styleName] = {dataStyle == nullptr ? "" : dataStyle, parent == nullptr ? "" : parent};
  return true;
}

void DataStyles::finish() {
  const auto dataKind = [&](const std::string& dataStyle) {
    const auto found = dataStyles_.find(dataStyle);
    return found == dataStyles_.end() ? StyleKind::kNumber : found->second;
  };
  // Set before the loop, which starts each cell style from this kind.
  defaultKind_ = defaultDataStyle_.empty() ? StyleKind::kNumber : dataKind(defaultDataStyle_);
  kinds_.clear();
  for (const auto& [name, style] : cellStyles_) {
    // The nearest style up the parents that names a data style decides; none names the default.
    const CellStyle* at = &style;
    StyleKind kind = defaultKind_;
    // A style naming no data style whose parent names a date style becomes kDate. Two styles that
    // are each other's parent and name none stop after 64 steps with the default kind.
    for (int step = 0; at != nullptr && step < kMaxParentSteps; ++step) {
      if (!at->dataStyle.empty()) {
        kind = dataKind(at->dataStyle);
        break;
      }
      // A parent that is not in the table ends the chain like a missing one.
      const auto parent = at->parent.empty() ? cellStyles_.end() : cellStyles_.find(at->parent);
      at = parent == cellStyles_.end() ? nullptr : &parent->second;
    }
    kinds_[name] = kind;
  }
}

StyleKind DataStyles::kindOf(std::string_view cellStyle) const {
  if (cellStyle.empty()) return defaultKind_;
  // The map is keyed by std::string and its default hash takes no string_view, hence the copy.
  const auto found = kinds_.find(std::string(cellStyle));
  return found == kinds_.end() ? defaultKind_ : found->second;
}

void readStylesPart(const ZipPackage& package, DataStyles& styles) {
  if (!package.hasPart("styles.xml")) return;
  StylesHandler handler(styles, package.fileName());
  XmlStream stream(package.openPart("styles.xml"), handler);
  while (stream.parse()) {
  }
}

}  // namespace quenbrax::ods
