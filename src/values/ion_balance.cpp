#include "values/ion_balance.h"

#include <array>
#include <cstdlib>
#include <string>

#include "values/column_map.h"
#include "values/value_reading.h"

namespace quenbrax {
namespace {

// IUPAC's abridged standard atomic weights (2021), in g/mol, of the elements the counted ions
// are written in. Sulfur and chlorine take IUPAC's conventional values for an interval.
constexpr std::array<std::pair<std::string_view, double>, 17> kAtomicWeights{{
    {"H", 1.0080},
    {"C", 12.011},
    {"N", 14.007},
    {"O", 15.999},
    {"F", 18.998},
    {"Na", 22.990},
    {"Mg", 24.305},
    {"Si", 28.085},
    {"P", 30.974},
    {"S", 32.06},
    {"Cl", 35.45},
    {"K", 39.098},
    {"Ca", 40.078},
    {"Mn", 54.938},
    {"Fe", 55.845},
    {"Br", 79.904},
    {"I", 126.90},
}};

// The ions of the balance. Total iron and manganese count as Fe2+ and Mn2+, the forms of
// groundwater; phosphate as PO4 3-, the form laboratories report it in; alkalinity as HCO3-,
// whatever carbonate it holds, since "as HCO3" states it in HCO3 equivalents.
constexpr std::array<BalanceIon, 16> kIons{{
    {"Ca", 2},           // Ca2+
    {"Mg", 2},           // Mg2+
    {"Na", 1},           // Na+
    {"K", 1},            // K+
    {"N(-3)", 1},        // NH4+
    {"Fe", 2},           // Fe2+
    {"Mn", 2},           // Mn2+
    {"Cl", -1},          // Cl-
    {"S(6)", -2},        // SO4 2-
    {"Alkalinity", -1},  // HCO3-
    {"N(5)", -1},        // NO3-
    {"N(3)", -1},        // NO2-
    {"F", -1},           // F-
    {"Br", -1},          // Br-
    {"I", -1},           // I-
    {"P", -3},           // PO4 3-
}};

constexpr std::array<std::string_view, 6> kRequired{"Ca", "Mg", "Na", "Cl", "S(6)", "Alkalinity"};

std::optional<double> atomicWeight(std::string_view symbol) {
  for (const auto& [known, weight] : kAtomicWeights) {
    if (known == symbol) return weight;
  }
  return std::nullopt;
}

// How an entry states its value: the formula it is expressed in and mg per unit of the cell.
struct Expression {
  std::string_view formula;
  double milligramsPerUnit;
};

// " as HCO3": in HCO3, mg/l; " ug/l": in the element, ug/l; " mg/l" or " ": in the element,
// mg/l. Nothing for any other suffix.
std::optional<Expression> expressionOf(const ColumnMapEntry& entry, std::string_view species) {
  constexpr std::string_view kAs = " as ";
  if (entry.suffix.starts_with(kAs)) return Expression{entry.suffix.substr(kAs.size()), 1};
  if (entry.suffix == " ug/l") return Expression{species, 0.001};
  if (entry.suffix == " mg/l" || entry.suffix == " ") return Expression{species, 1};
  return std::nullopt;
}

const BalanceIon* ionOf(std::string_view species) {
  for (const BalanceIon& ion : kIons) {
    if (ion.species == species) return &ion;
  }
  return nullptr;
}

}  // namespace

std::span<const BalanceIon> balanceIons() { return kIons; }

std::span<const std::string_view> requiredSpecies() { return kRequired; }

std::optional<double> formulaMass(std::string_view formula) {
  if (formula.empty()) return std::nullopt;
  double mass = 0;
  std::size_t at = 0;
  while (at < formula.size()) {
    if (formula[at] < 'A' || formula[at] > 'Z') return std::nullopt;
    std::size_t end = at + 1;
    if (end < formula.size() && formula[end] >= 'a' && formula[end] <= 'z') ++end;
    const std::optional<double> weight = atomicWeight(formula.substr(at, end - at));
    if (!weight) return std::nullopt;
    // A count of one to three digits, none meaning one.
    const std::size_t digits = end;
    int count = 0;
    while (end < formula.size() && formula[end] >= '0' && formula[end] <= '9') {
      if (end - digits == 3) return std::nullopt;
      count = count * 10 + (formula[end] - '0');
      ++end;
    }
    if (end == digits) count = 1;
    if (count == 0) return std::nullopt;
    mass += *weight * count;
    at = end;
  }
  return mass;
}

std::optional<double> ionBalance(CellSource& sheet, int row) {
  return ionBalanceOf(sheet, row).percent;
}

IonBalanceResult ionBalanceOf(CellSource& sheet, int row) {
  double cations = 0;  // meq/l
  double anions = 0;   // meq/l
  std::array<bool, kRequired.size()> measured{};
  for (const ColumnMapEntry& entry : ColumnMap::group(ColumnGroup::kAnalytes)) {
    const std::string_view species = speciesName(entry);
    const BalanceIon* ion = ionOf(species);
    if (ion == nullptr) continue;
    const std::optional<Expression> expression = expressionOf(entry, species);
    const std::optional<double> mass = expression ? formulaMass(expression->formula) : std::nullopt;
    if (!mass) continue;  // the tests hold every counted entry to a known formula and unit
    const ValueReading reading = readValue(sheet.cell(row, entry.column));
    double milligrams = 0;  // per litre
    if (reading.kind == ValueReading::Kind::kNumber ||
        reading.kind == ValueReading::Kind::kDecimalComma) {
      milligrams = reading.number * expression->milligramsPerUnit;
    } else if (reading.kind != ValueReading::Kind::kBelowLimit &&
               reading.kind != ValueReading::Kind::kNonDetect) {
      continue;
    }
    for (std::size_t i = 0; i < kRequired.size(); ++i) {
      if (kRequired[i] == species) measured[i] = true;
    }
    const double milliequivalents = milligrams / *mass * std::abs(ion->charge);
    (ion->charge > 0 ? cations : anions) += milliequivalents;
  }
  IonBalanceResult result;
  for (std::size_t i = 0; i < kRequired.size(); ++i) {
    if (!measured[i]) result.missing.push_back(kRequired[i]);
  }
  if (!result.missing.empty()) return result;
  if (!(cations + anions > 0)) return result;  // nothing to weigh (or negative values)
  result.percent = 100 * (cations - anions) / (cations + anions);
  return result;
}

}  // namespace quenbrax
