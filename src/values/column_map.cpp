#include "values/column_map.h"

#include <array>

namespace quenbrax {

namespace {

// The whole map, group by group. Every prefix ends with a blank; a suffix is a single blank, a
// blank and "as" with the formula the value is expressed in, or a blank and a unit that overrides
// the solution's default mg/l. Columns not listed here are never read.
constexpr std::array<ColumnMapEntry, 6> kSampleComments{{
    {1, "# Skupina: ", " "},
    {2, "# Ime: ", " "},
    {3, "# ID: ", " "},
    {4, "# X = ", " "},
    {5, "# Y = ", " "},
    {6, "# Datum: ", " "},
}};

constexpr std::array<ColumnMapEntry, 2> kPhysicalParameters{{
    {8, "temp ", " "},
    {13, "pH ", " "},
}};

// In column order, not in the order of the elements. Copper's " mg/l" and the three chromium
// entries (Cr(3), Cr(6) and total Cr) are as the laboratory sheet lays them out.
constexpr std::array<ColumnMapEntry, 40> kAnalytes{{
    {53, "N(-3) ", " as NH4"},
    {54, "N(3) ", " as NO2"},
    {55, "N(5) ", " as NO3"},
    {56, "S(6) ", " as SO4"},
    {57, "Cl ", " "},
    {58, "Br ", " "},
    {59, "I ", " "},
    {60, "F ", " "},
    {61, "P ", " as PO4"},
    {63, "Si ", " as SiO2"},
    {64, "Ca ", " "},
    {65, "Mg ", " "},
    {66, "Na ", " "},
    {67, "K ", " "},
    {68, "Mn ", " ug/l"},
    {69, "Fe ", " "},
    {70, "Alkalinity ", " as HCO3"},
    {82, "B ", " "},
    {90, "Al ", " ug/l"},
    {92, "Sb ", " ug/l"},
    {93, "As ", " ug/l"},
    {94, "Cu ", " mg/l"},
    {96, "Ba ", " ug/l"},
    {97, "Be ", " ug/l"},
    {98, "Zn ", " ug/l"},
    {100, "Cd ", " ug/l"},
    {102, "Co ", " ug/l"},
    {103, "Sn ", " ug/l"},
    {104, "Cr(3) ", " ug/l"},
    {105, "Cr(6) ", " ug/l"},
    {106, "Cr ", " ug/l"},
    {108, "Mo ", " ug/l"},
    {109, "Ni ", " ug/l"},
    {111, "Se ", " ug/l"},
    {112, "Ag ", " ug/l"},
    {113, "Sr ", " ug/l"},
    {114, "Pb ", " ug/l"},
    {116, "U ", " ug/l"},
    {117, "V ", " ug/l"},
    {118, "Hg ", " ug/l"},
}};

}  // namespace

namespace {

std::string_view trimBlanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace

const ColumnMapEntry* ColumnMap::find(int column) {
  for (const ColumnGroup g :
       {ColumnGroup::kSampleComments, ColumnGroup::kPhysicalParameters, ColumnGroup::kAnalytes}) {
    for (const ColumnMapEntry& entry : group(g)) {
      if (entry.column == column) return &entry;
    }
  }
  return nullptr;
}

std::string columnMeaning(const ColumnMapEntry& entry) {
  // A comment's prefix is "# " + its label + ": " or " = "; the rest name the line's keyword.
  std::string_view name = trimBlanks(entry.prefix);
  if (name.starts_with('#')) name = trimBlanks(name.substr(1));
  if (name.ends_with(':') || name.ends_with('='))
    name = trimBlanks(name.substr(0, name.size() - 1));
  const std::string_view detail = trimBlanks(entry.suffix);
  std::string meaning(name);
  if (!detail.empty()) meaning.append(", ").append(detail);
  return meaning;
}

std::string_view speciesName(const ColumnMapEntry& entry) {
  std::string_view name = entry.prefix;
  if (name.ends_with(' ')) name.remove_suffix(1);
  return name;
}

std::span<const ColumnMapEntry> ColumnMap::group(ColumnGroup group) {
  switch (group) {
    case ColumnGroup::kSampleComments:
      return kSampleComments;
    case ColumnGroup::kPhysicalParameters:
      return kPhysicalParameters;
    case ColumnGroup::kAnalytes:
      return kAnalytes;
  }
  return {};
}

bool hasFilledMappedCell(CellSource& sheet, int row) {
  for (const ColumnGroup group :
       {ColumnGroup::kSampleComments, ColumnGroup::kPhysicalParameters, ColumnGroup::kAnalytes}) {
    for (const ColumnMapEntry& entry : ColumnMap::group(group)) {
      if (sheet.cellOrError(row, entry.column).isFilled()) return true;
    }
  }
  return false;
}

int firstErrorColumn(CellSource& sheet, int row) {
  for (const ColumnGroup group :
       {ColumnGroup::kSampleComments, ColumnGroup::kPhysicalParameters, ColumnGroup::kAnalytes}) {
    for (const ColumnMapEntry& entry : ColumnMap::group(group)) {
      if (sheet.cellOrError(row, entry.column).kind() == CellValue::Kind::kError) {
        return entry.column;
      }
    }
  }
  return 0;
}

}  // namespace quenbrax
