// The cell styles of the styles part, reduced to what the reader needs: for each cell style (an
// <xf> of <cellXfs>, which a cell's s attribute indexes) whether its number format shows a date
// or time. Loaded once at open; a value type.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "workbook/package/zip_package.h"

namespace quenbrax::xlsx {

class StyleTable {
 public:
  // No styles part: no cell style is a date.
  StyleTable() = default;
  explicit StyleTable(std::vector<bool> dateStyles)
      : present_(true), dateStyles_(std::move(dateStyles)) {}

  // Whether the package has a styles part at all.
  bool present() const { return present_; }
  std::size_t size() const { return dateStyles_.size(); }
  // True when cell style `index` (0-based, the s attribute) formats numbers as dates; false past
  // the table (the caller decides whether that is an error).
  bool isDate(std::size_t index) const { return index < dateStyles_.size() && dateStyles_[index]; }

 private:
  bool present_ = false;
  std::vector<bool> dateStyles_;
};

// Reads the styles part `partName`: each <cellXfs> <xf>'s numFmtId is a date format when a
// custom <numFmt> of that id has a date format code, or, without one, when the id is a built-in
// date format. An <mc:AlternateContent> block among the <xf>s gives the <xf>s of its
// <mc:Fallback>. Fails with kMalformedWorkbook for broken XML.
StyleTable readStyles(const ZipPackage& package, const std::string& partName);

}  // namespace quenbrax::xlsx
