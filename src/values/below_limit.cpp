#include "values/below_limit.h"

#include <array>
#include <utility>

#include "values/value_reading.h"

namespace quenbrax {
namespace {

constexpr std::array<std::pair<BelowLimit, std::string_view>, 5> kNames{{
    {BelowLimit::kKeep, "keep"},
    {BelowLimit::kLimit, "limit"},
    {BelowLimit::kHalf, "half"},
    {BelowLimit::kZero, "zero"},
    {BelowLimit::kOmit, "omit"},
}};

void formLine(std::string& line, const ColumnMapEntry& entry, std::string_view text) {
  line.assign(entry.prefix).append(text).append(entry.suffix);
}

// PHREEQC ends a line at a semicolon and reads what follows as a line of its own, but not inside
// a comment: each semicolon before the line's first "#" becomes a comma.
void commaForSemicolons(std::string& line) {
  for (char& c : line) {
    if (c == '#') return;
    if (c == ';') c = ',';
  }
}

}  // namespace

bool splitsDataLine(std::string_view text) {
  const std::size_t semicolon = text.find(';');
  return semicolon != std::string_view::npos && semicolon < text.find('#');
}

std::string_view belowLimitName(BelowLimit choice) {
  for (const auto& [value, name] : kNames) {
    if (value == choice) return name;
  }
  return {};
}

std::optional<BelowLimit> parseBelowLimit(std::string_view name) {
  for (const auto& [value, known] : kNames) {
    if (known == name) return value;
  }
  return std::nullopt;
}

std::optional<std::string> replacementOf(const CellValue& value, ColumnGroup group,
                                         BelowLimit choice) {
  // A comment line holds any text; a number cell's text is its number text already.
  if (group == ColumnGroup::kSampleComments || value.kind() == CellValue::Kind::kNumber) {
    return std::nullopt;
  }
  const ValueReading reading = readValue(value);
  const bool analyte = group == ColumnGroup::kAnalytes;
  std::optional<double> replacement;  // the number written in place of the text, if any
  if (reading.kind == ValueReading::Kind::kDecimalComma) {
    replacement = reading.number;
  } else if (analyte && reading.kind == ValueReading::Kind::kBelowLimit) {
    switch (choice) {
      case BelowLimit::kKeep:
        break;
      case BelowLimit::kOmit:
        return std::string();
      case BelowLimit::kLimit:
        replacement = reading.number;
        break;
      case BelowLimit::kHalf:
        replacement = reading.number / 2;
        break;
      case BelowLimit::kZero:
        replacement = 0;
        break;
    }
  } else if (analyte && reading.kind == ValueReading::Kind::kNonDetect) {
    // No limit is given, so neither the limit nor half of it can be written.
    switch (choice) {
      case BelowLimit::kKeep:
        break;
      case BelowLimit::kZero:
        replacement = 0;
        break;
      case BelowLimit::kOmit:
      case BelowLimit::kLimit:
      case BelowLimit::kHalf:
        return std::string();
    }
  }
  if (!replacement) return std::nullopt;
  return formatNumber(*replacement);
}

bool formEntryLine(std::string& line, const ColumnMapEntry& entry, ColumnGroup group,
                   const CellValue& value, BelowLimit choice) {
  line.clear();
  const std::string& text = value.text();
  if (text.empty()) return false;  // the filled test: a non-empty text form
  // A comment line holds any text; a number cell's text is its number text already.
  if (group == ColumnGroup::kSampleComments || value.kind() == CellValue::Kind::kNumber) {
    formLine(line, entry, text);
    return true;
  }
  const std::optional<std::string> replacement = replacementOf(value, group, choice);
  if (replacement) {
    if (replacement->empty()) return false;  // no line for it
    formLine(line, entry, *replacement);
    line.append(" # ").append(text);
    return true;
  }
  formLine(line, entry, text);
  commaForSemicolons(line);
  return true;
}

std::optional<std::string> entryLine(const ColumnMapEntry& entry, ColumnGroup group,
                                     const CellValue& value, BelowLimit choice) {
  std::string line;
  if (!formEntryLine(line, entry, group, value, choice)) return std::nullopt;
  return line;
}

}  // namespace quenbrax
