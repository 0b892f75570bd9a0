// What the reader needs of an OpenDocument spreadsheet's styles: for each cell style, whether its
// data style shows a date or time (a number:date-style or number:time-style) or a boolean (a
// number:boolean-style), following the parent styles a cell style inherits its data style from.
// The styles come from styles.xml (the common styles and their data styles) and from content.xml's
// automatic styles; the same collector takes the elements of both. A value type once built.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "workbook/package/zip_package.h"

namespace quenbrax::ods {

// How a cell's data style shows a float value.
enum class StyleKind : std::uint8_t { kNumber, kDate, kBoolean };

// The most data styles, and the most cell styles, a workbook may hold (spreadsheets hold a few
// hundred), so that the tables stay small whatever a file claims.
inline constexpr std::size_t kMaxStyles = 65536;

class DataStyles {
 public:
  // Takes one element of a styles container (office:styles or office:automatic-styles) at any
  // depth below it: data styles and table-cell styles are kept, all else passed over. False when
  // the style would be one more than kMaxStyles of its kind (it is not kept).
  bool styleElement(std::string_view name, const char** attributes);

  // Resolves the cell styles' parents; call once after the last styleElement().
  void finish();

  // The kind of the cell style named `cellStyle`; kNumber for an unknown name. The empty name is
  // the default cell style (style:default-style of the table-cell family).
  StyleKind kindOf(std::string_view cellStyle) const;

 private:
  struct CellStyle {
    std::string dataStyle;
    std::string parent;
  };
  std::unordered_map<std::string, StyleKind> dataStyles_;
  std::unordered_map<std::string, CellStyle> cellStyles_;
  std::string defaultDataStyle_;
  std::unordered_map<std::string, StyleKind> kinds_;  // finish(): cell style -> kind
  StyleKind defaultKind_ = StyleKind::kNumber;
};

// kMalformedWorkbook: part `part` of `fileName` holds more than kMaxStyles styles of one kind.
[[noreturn]] void failTooManyStyles(const std::string& part, const std::string& fileName);

// Reads the data styles and cell styles of styles.xml into `styles` (not finished). Fails with
// kMalformedWorkbook for broken XML.
void readStylesPart(const ZipPackage& package, DataStyles& styles);

}  // namespace quenbrax::ods
