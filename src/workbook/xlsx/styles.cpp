#include "workbook/xlsx/styles.h"

#include <charconv>
#include <map>
#include <optional>

#include "workbook/number_format.h"
#include "workbook/package/xml_stream.h"

namespace quenbrax::xlsx {

namespace {

std::optional<int> parseId(const char* text) {
  if (text == nullptr) return std::nullopt;
  const std::string_view value(text);
  int id = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), id);
  if (error != std::errc() || end != value.data() + value.size() || id < 0) return std::nullopt;
  return id;
}

class StylesHandler : public XmlHandler {
 public:
  void startElement(std::string_view name, const char** attributes) override {
    ++depth_;
    if (name == "numFmt" && inNumFmts_) {
      const std::optional<int> id = parseId(findAttribute(attributes, "numFmtId"));
      const char* code = findAttribute(attributes, "formatCode");
      if (id && code != nullptr) customFormats_[*id] = code;
    } else if (name == "xf" && cellXfsDepth_ != 0 &&
               (depth_ == cellXfsDepth_ + 1 ||
                (fallbackDepth_ != 0 && depth_ == fallbackDepth_ + 1))) {
      // An xf without a numFmtId has the General format (0).
      formatIds_.push_back(parseId(findAttribute(attributes, "numFmtId")).value_or(0));
    } else if (name == "numFmts") {
      inNumFmts_ = true;
    } else if (name == "cellXfs") {
      cellXfsDepth_ = depth_;
    } else if (name == "AlternateContent" && cellXfsDepth_ != 0 && depth_ == cellXfsDepth_ + 1) {
      // A markup-compatibility block among the cell styles (Hancom Office writes them): its
      // choices need extensions this reader does not know, so its fallback holds the styles.
      alternateDepth_ = depth_;
    } else if (name == "Fallback" && alternateDepth_ != 0 && depth_ == alternateDepth_ + 1) {
      fallbackDepth_ = depth_;
    }
  }
  void endElement(std::string_view name) override {
    if (name == "numFmts") inNumFmts_ = false;
    if (name == "cellXfs" && depth_ == cellXfsDepth_) cellXfsDepth_ = 0;
    if (name == "AlternateContent" && depth_ == alternateDepth_) alternateDepth_ = 0;
    if (name == "Fallback" && depth_ == fallbackDepth_) fallbackDepth_ = 0;
    --depth_;
  }
  void characters(std::string_view) override {}

  std::vector<bool> dateStyles() const {
    std::vector<bool> flags;
    flags.reserve(formatIds_.size());
    for (const int id : formatIds_) {
      const auto custom = customFormats_.find(id);
      flags.push_back(custom != customFormats_.end() ? isDateFormatCode(custom->second)
                                                     : isBuiltInDateFormat(id));
    }
    return flags;
  }

 private:
  int depth_ = 0;
  int cellXfsDepth_ = 0;    // the depth of <cellXfs> while inside it, else 0
  int alternateDepth_ = 0;  // the depth of <mc:AlternateContent> in <cellXfs> while inside it
  int fallbackDepth_ = 0;   // the depth of its <mc:Fallback> while inside it
  bool inNumFmts_ = false;
  std::map<int, std::string> customFormats_;
  std::vector<int> formatIds_;
};

}  // namespace

StyleTable readStyles(const ZipPackage& package, const std::string& partName) {
  StylesHandler handler;
  XmlStream stream(package.openPart(partName), handler);
  while (stream.parse()) {
  }
  return StyleTable(handler.dateStyles());
}

}  // namespace quenbrax::xlsx
