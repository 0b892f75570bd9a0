/*
 * Filters a list of phase names through a fixed table by exact match, and sorts a saturation index
 * into three classes around a band centred on 0.
 */
#include "phreeqc/groundwater_phases.h"

#include <algorithm>
#include <string>
#include <vector>

namespace quenbrax {

namespace {

// In the order shown; a mineral the databases name differently has each of its names here.
const char* const kGroundwaterPhases[] = {
    "Calcite",
    "Aragonite",
    "Dolomite",
    "Dolomite(ordered)",
    "Dolomite(disordered)",
    "Gypsum",
    "Anhydrite",
    "Siderite",
    "Rhodochrosite",
    "Fluorite",
    "Barite",
    "Celestite",
    "Halite",
    "Quartz",
    "Chalcedony",
    "SiO2(a)",
    "SiO2(am-gel)",
    "SiO2(am-ppt)",
    "Goethite",
    "Ferrihydrite",
    "Fe(OH)3(a)",
    "Hydroxyapatite",
    "Hydroxylapatite",
};

}  // namespace

std::vector<std::string> groundwaterPhases(const std::vector<std::string>& phases) {
  std::vector<std::string> shown;
  for (const char* name : kGroundwaterPhases) {
    // The table sets the order, not `phases`: {"Quartz", "Calcite"} gives Calcite, then Quartz. A
    // name repeated in `phases` comes out once.
    if (std::find(phases.begin(), phases.end(), name) != phases.end()) shown.emplace_back(name);
  }
  return shown;
}

Saturation saturationOf(double si) {
  // A NaN fails both comparisons and so ends as kNear.
  if (si < -kNearEquilibrium) return Saturation::kUnder;
  if (si > kNearEquilibrium) return Saturation::kOver;
  return Saturation::kNear;
}

}  // namespace quenbrax
