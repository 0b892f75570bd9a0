// The phases a groundwater geochemist looks at first in PHREEQC's saturation indices, as the
// databases name them (minteq.v4.dat and phreeqc.dat, which name some of them differently), and
// how an SI is read: undersaturated, near equilibrium, or supersaturated.
#pragma once

#include <string>
#include <vector>

namespace quenbrax {

// Of `phases`, those a groundwater user looks at first, in the order calcite, aragonite,
// dolomite, gypsum, anhydrite, siderite, rhodochrosite, fluorite, barite, celestite, halite,
// quartz, chalcedony, amorphous silica, goethite, ferrihydrite or Fe(OH)3(a), hydroxyapatite;
// each under every name the databases give it that `phases` holds.
std::vector<std::string> groundwaterPhases(const std::vector<std::string>& phases);

// Within this of 0 an SI counts as near equilibrium, both bounds included.
inline constexpr double kNearEquilibrium = 0.5;

enum class Saturation { kUnder, kNear, kOver };
Saturation saturationOf(double si);

}  // namespace quenbrax
