/*
 * Builds the table as one string from results already read, and touches no file. A first pass over
 * the solutions fixes the list of phases; the header and the lines of calculated solutions then
 * walk that same list, which keeps a value under its phase even where solutions list different
 * phases.
 */
#include "phreeqc/si_table.h"

#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace quenbrax {

namespace {

constexpr const char* kLineEnd = "\r\n";

// A field's text with no tab or line end left in it.
std::string field(const std::string& text) {
  std::string clean = text;
  for (char& c : clean) {
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  }
  return clean;
}

std::string numberField(const std::optional<PrintedNumber>& number) {
  return number ? number->text : std::string();
}

std::string joined(const std::vector<std::string>& texts, const std::string& separator) {
  std::string text;
  for (const std::string& part : texts) {
    if (!text.empty()) text += separator;
    text += part;
  }
  return text;
}

}  // namespace

std::vector<std::string> siTablePhases(const PhreeqcResults& results) {
  std::vector<std::string> phases;
  std::unordered_set<std::string> seen;
  for (const SolutionResult& solution : results.solutions) {
    for (const SaturationIndex& index : solution.phases) {
      // insert() reports whether the phase is new, so a repeat keeps its first place: A, B and
      // then B, C give A, B, C.
      if (seen.insert(index.phase).second) phases.push_back(index.phase);
    }
  }
  return phases;
}

std::string siTableText(const PhreeqcResults& results) {
  const std::vector<std::string> phases = siTablePhases(results);
  std::string text = "Row\tID\tName\tpH\tIonic strength (mol/kgw)\tPercent error";
  for (const std::string& phase : phases) text += "\t" + field(phase);
  text += kLineEnd;

  for (const SolutionResult& solution : results.solutions) {
    // Row 0 stands for no known row and gives an empty field, so the later columns keep their
    // places.
    text += (solution.row != 0 ? std::to_string(solution.row) : std::string()) + "\t" +
            field(solution.identifier) + "\t" + field(solution.name) + "\t";
    if (!solution.calculated) {
      const std::vector<std::string> errors = results.errorsOf(solution);
      // The errors are joined before field() cleans them, so a line end inside a message cannot
      // split the table's line.
      text += field("PHREEQC: " +
                    (errors.empty() ? std::string("not calculated") : joined(errors, " ")));
      text += kLineEnd;
      continue;
    }
    text += numberField(solution.pH) + "\t" + numberField(solution.ionicStrength) + "\t" +
            numberField(solution.percentError);
    std::unordered_map<std::string, const std::string*> byPhase;
    // The map points at texts inside `results`, which outlives it. emplace keeps the first entry
    // should a phase occur twice.
    for (const SaturationIndex& index : solution.phases)
      byPhase.emplace(index.phase, &index.si.text);
    for (const std::string& phase : phases) {
      const auto found = byPhase.find(phase);
      text += "\t";
      // The tab is already written, so a phase this solution lacks still takes up its column.
      if (found != byPhase.end()) text += *found->second;
    }
    text += kLineEnd;
  }
  return text;
}

}  // namespace quenbrax
