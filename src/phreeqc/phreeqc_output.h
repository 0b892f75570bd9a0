// What PHREEQC computed for the solutions of an input file Quenbrax wrote, read from PHREEQC's
// output file: per solution its number, the sheet row, identifier and name its comments in the
// input carry, pH, pe, ionic strength, PHREEQC's percent error and every phase's saturation
// index; and PHREEQC's errors and warnings, each with the solution it belongs to where the output
// shows that. A pure function over the two files' bytes; reading them is the caller's.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quenbrax {

// A number as PHREEQC printed it ("7.450", "8.575e-03", "-0.03"), and its value.
struct PrintedNumber {
  std::string text;
  double value = 0;
};

struct SaturationIndex {
  std::string phase;  // "Calcite", "Dolomite(disordered)"
  PrintedNumber si;
};

// An "ERROR: ..." or "WARNING: ..." line of the output, without its label.
struct PhreeqcMessage {
  enum class Kind { kError, kWarning };
  Kind kind = Kind::kError;
  std::string text;  // "Concentration data error for n(-3) in solution input."
};

struct SolutionResult {
  int number = 0;  // the solution's number in the input ("Solution 12")
  // From the solution's comments in the input: "# Vrsta v Excelovi tabeli: ", "# ID: ",
  // "# Ime: ". Row 0 and empty texts when the comment is missing.
  int row = 0;
  std::string identifier;
  std::string name;
  // True when the output holds the solution's part ("Initial solution N."); false when PHREEQC
  // refused it or stopped before it.
  bool calculated = false;
  std::optional<PrintedNumber> pH, pe, ionicStrength, percentError;
  std::vector<SaturationIndex> phases;   // in the order of the output's table
  std::vector<PhreeqcMessage> messages;  // the errors and warnings that belong to this solution
};

struct PhreeqcResults {
  std::vector<SolutionResult> solutions;  // in the order of the input
  // Errors and warnings the output does not tie to one solution: those printed after PHREEQC has
  // read all the input ("Could not find element in database, As.") and the run's own
  // ("Calculations terminating due to input errors.").
  std::vector<PhreeqcMessage> runMessages;

  // The errors of the solution and of the run, for a solution that was not calculated.
  std::vector<std::string> errorsOf(const SolutionResult& solution) const;
  bool anyError() const;
};

// Reads `output`, PHREEQC's output file, for the input file `input` it was run on. Fails with
// kPhreeqcOutputUnreadable, naming `outputName`, when a line of a solution's description or
// saturation indices does not read as PHREEQC prints them.
PhreeqcResults readPhreeqcOutput(std::string_view input, std::string_view output,
                                 const std::string& outputName);

}  // namespace quenbrax
