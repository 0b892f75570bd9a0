// The ion balance of one analysis: the charge balance error
//   100 * (sum of cations - sum of anions) / (sum of cations + sum of anions), in meq/l,
// from the row's analyte cells, each taken in the formula and the unit its column-map entry
// states ("as HCO3", "as NO3", " ug/l"; mg/l otherwise), with standard atomic weights. It shows
// whether an analysis is sound before PHREEQC models it.
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "workbook/cell_source.h"

namespace quenbrax {

// An ion that counts, by the species name its column-map entry writes ("Ca", "S(6)",
// "Alkalinity"), with the charge of the ion that name stands for (Ca2+, SO4 2-, HCO3-).
struct BalanceIon {
  std::string_view species;
  int charge;
};

// The ions that count, cations first, in the order the README lists them.
std::span<const BalanceIon> balanceIons();

// The species that must all be measured for a figure: Ca, Mg, Na, Cl, S(6) and Alkalinity.
std::span<const std::string_view> requiredSpecies();

// The molar mass in g/mol of a formula of element symbols with counts ("HCO3", "SiO2", "Ca"),
// from IUPAC's abridged standard atomic weights; nothing for a symbol not in the table or a
// formula that is no such sequence.
std::optional<double> formulaMass(std::string_view formula);

// The balance of a row, or why there is none.
struct IonBalanceResult {
  std::optional<double> percent;  // nothing when a required species is unmeasured, or nothing
                                  // counts (the two sums together not above zero)
  std::vector<std::string_view> missing;  // the required species unmeasured, in their order
};

// The balance of 1-based sheet `row` as ionBalance() computes it, with the required species it
// lacks.
IonBalanceResult ionBalanceOf(CellSource& sheet, int row);

// The balance of 1-based sheet `row` in percent. A number (a number cell, or a text that is a
// number with a decimal point) counts with its value; a value below the detection limit counts
// as measured and as zero, and so does a value not detected ("n.d."); a number typed with a
// decimal comma counts with the value the output holds; any other text, a boolean or an empty cell
// leaves the ion unmeasured. Nothing when a required species is unmeasured or the two sums together
// are not above zero. Reads only the analyte cells of the ions that count; a failing read
// propagates.
std::optional<double> ionBalance(CellSource& sheet, int row);

}  // namespace quenbrax
