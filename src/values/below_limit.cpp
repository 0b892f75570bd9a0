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

}  // namespace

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

std::optional<std::string> belowLimitReplacement(const CellValue& value, BelowLimit choice) {
  if (choice == BelowLimit::kKeep) return std::nullopt;
  const ValueReading reading = readValue(value);
  if (reading.kind != ValueReading::Kind::kBelowLimit) return std::nullopt;
  double replacement = 0;
  switch (choice) {
    case BelowLimit::kOmit:
      return std::string();
    case BelowLimit::kLimit:
      replacement = reading.number;
      break;
    case BelowLimit::kHalf:
      replacement = reading.number / 2;
      break;
    case BelowLimit::kZero:
    case BelowLimit::kKeep:
      break;
  }
  return formatNumber(replacement);
}

bool formEntryLine(std::string& line, const ColumnMapEntry& entry, ColumnGroup group,
                   const CellValue& value, BelowLimit choice) {
  line.clear();
  const std::string& text = value.text();
  if (text.empty()) return false;  // the filled test: a non-empty text form
  if (group != ColumnGroup::kAnalytes || choice == BelowLimit::kKeep) {
    formLine(line, entry, text);
    return true;
  }
  const std::optional<std::string> replacement = belowLimitReplacement(value, choice);
  if (!replacement) {
    formLine(line, entry, text);
    return true;
  }
  if (replacement->empty()) return false;  // kOmit
  formLine(line, entry, *replacement);
  line.append(" # ").append(text);
  return true;
}

std::optional<std::string> entryLine(const ColumnMapEntry& entry, ColumnGroup group,
                                     const CellValue& value, BelowLimit choice) {
  std::string line;
  if (!formEntryLine(line, entry, group, value, choice)) return std::nullopt;
  return line;
}

}  // namespace quenbrax
