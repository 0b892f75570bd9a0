/*
 * Turns a filled cell into one output line, with a number in place of a below-limit value when the
 * choice asks for it. The cell passes the filled test, then the group and choice test, and only
 * then is read as a value. One name table serves both directions between choice and text.
 */
#include "conversion/below_limit.h"

#include <array>
#include <utility>

#include "conversion/value_reading.h"

namespace quenbrax {
namespace {

constexpr std::array<std::pair<BelowLimit, std::string_view>, 5> kNames{{
    {BelowLimit::kKeep, "keep"},
    {BelowLimit::kLimit, "limit"},
    {BelowLimit::kHalf, "half"},
    {BelowLimit::kZero, "zero"},
    {BelowLimit::kOmit, "omit"},
}};

std::string line(const ColumnMapEntry& entry, std::string_view text) {
  std::string result;
  result.reserve(entry.prefix.size() + text.size() + entry.suffix.size());
  result.append(entry.prefix).append(text).append(entry.suffix);
  return result;
}

}  // namespace

std::string_view belowLimitName(BelowLimit choice) {
  for (const auto& [value, name] : kNames) {
    if (value == choice) return name;
  }
  return {};
}

std::optional<BelowLimit> parseBelowLimit(std::string_view name) {
  // The match is exact, so "Keep" or an empty name gives nullopt.
  for (const auto& [value, known] : kNames) {
    if (known == name) return value;
  }
  return std::nullopt;
}

std::optional<std::string> entryLine(const ColumnMapEntry& entry, ColumnGroup group,
                                     const CellValue& value, BelowLimit choice) {
  const std::string& text = value.text();
  if (text.empty()) return std::nullopt;  // the filled test: a non-empty text form
  if (group != ColumnGroup::kAnalytes || choice == BelowLimit::kKeep) return line(entry, text);
  const ValueReading reading = readValue(value);
  // Any other reading keeps the cell's text, even under kOmit.
  if (reading.kind != ValueReading::Kind::kBelowLimit) return line(entry, text);
  double replacement = 0;
  switch (choice) {
    case BelowLimit::kOmit:
      return std::nullopt;
    case BelowLimit::kLimit:
      replacement = reading.number;
      break;
    case BelowLimit::kHalf:
      replacement = reading.number / 2;
      break;
    // kZero keeps the initial 0; kKeep has already returned above.
    case BelowLimit::kZero:
    case BelowLimit::kKeep:
      break;
  }
  // For "<0.01" read as 0.01, kHalf gives 0.005; the cell's text follows the suffix after " # ".
  return line(entry, formatNumber(replacement)) + " # " + text;
}

}  // namespace quenbrax
