#include "phreeqc/phreeqc_output.h"

#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_set>
#include <utility>
#include <vector>

#include "failure.h"

namespace quenbrax {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// The text split into lines, without their line ends (LF or CR LF).
std::vector<std::string_view> linesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// The words of a line, separated by blanks: PHREEQC's tables are read by blanks, never by
// position, since a long phase name pushes its columns to the right.
std::vector<std::string_view> wordsOf(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && isBlank(line[at])) ++at;
    const std::size_t start = at;
    while (at < line.size() && !isBlank(line[at])) ++at;
    if (at > start) words.push_back(line.substr(start, at - start));
  }
  return words;
}

std::optional<PrintedNumber> numberOf(std::string_view word) {
  double value = 0;
  const char* end = word.data() + word.size();
  const auto [stop, error] = std::from_chars(word.data(), end, value);
  if (word.empty() || error != std::errc() || stop != end) return std::nullopt;
  return PrintedNumber{std::string(word), value};
}

// "Solution 12" (the keyword in any case) gives 12.
std::optional<int> solutionNumberOf(std::string_view line) {
  const std::vector<std::string_view> words = wordsOf(line);
  if (words.size() < 2 || words[0].size() != 8) return std::nullopt;
  for (std::size_t i = 0; i < 8; ++i) {
    const char c = words[0][i];
    if ((c | 0x20) != "solution"[i]) return std::nullopt;
  }
  int number = 0;
  const char* end = words[1].data() + words[1].size();
  const auto [stop, error] = std::from_chars(words[1].data(), end, number);
  if (error != std::errc() || stop != end) return std::nullopt;
  return number;
}

// The value of a comment line "# label value " as the writer forms it: the cell's text followed
// by one blank.
std::optional<std::string> commentValue(std::string_view line, std::string_view label) {
  if (!startsWith(line, label)) return std::nullopt;
  std::string_view value = line.substr(label.size());
  if (!value.empty() && value.back() == ' ') value.remove_suffix(1);
  return std::string(value);
}

std::optional<PhreeqcMessage> messageOf(std::string_view line) {
  constexpr std::string_view kError = "ERROR:";
  constexpr std::string_view kWarning = "WARNING:";
  if (startsWith(line, kError)) {
    return PhreeqcMessage{PhreeqcMessage::Kind::kError,
                          std::string(trimmed(line.substr(kError.size())))};
  }
  if (startsWith(line, kWarning)) {
    return PhreeqcMessage{PhreeqcMessage::Kind::kWarning,
                          std::string(trimmed(line.substr(kWarning.size())))};
  }
  return std::nullopt;
}

// "-----Saturation indices-----" gives "Saturation indices"; a line of dashes alone or any other
// line gives nothing.
std::optional<std::string_view> sectionTitleOf(std::string_view line) {
  line = trimmed(line);
  if (line.size() < 6 || !startsWith(line, "---") || line.back() != '-') return std::nullopt;
  const std::size_t first = line.find_first_not_of('-');
  if (first == std::string_view::npos) return std::nullopt;
  const std::size_t last = line.find_last_not_of('-');
  return line.substr(first, last - first + 1);
}

// "Initial solution 12.\t" gives 12, whatever follows the number's full stop (the recorded
// outputs have a tab there, where a solution's description would go).
std::optional<int> initialSolutionOf(std::string_view line) {
  constexpr std::string_view kPrefix = "Initial solution ";
  if (!startsWith(line, kPrefix)) return std::nullopt;
  const std::string_view rest = line.substr(kPrefix.size());
  int number = 0;
  const auto [stop, error] = std::from_chars(rest.data(), rest.data() + rest.size(), number);
  if (error != std::errc() || stop == rest.data() + rest.size() || *stop != '.') {
    return std::nullopt;
  }
  return number;
}

class OutputReader {
 public:
  OutputReader(std::string_view input, const std::string& outputName) : outputName_(outputName) {
    readInput(input);
  }

  PhreeqcResults read(std::string_view output) {
    const std::vector<std::string_view> lines = linesOf(output);
    for (std::size_t index = 0; index < lines.size(); ++index) readLine(lines[index], index + 1);
    endInputPart();
    return std::move(results_);
  }

 private:
  enum class Part { kOther, kInput, kSolution };
  enum class Section { kOther, kDescription, kSaturationIndices };

  // The solutions of the input with their comments, and the lines PHREEQC echoes while it reads
  // them.
  void readInput(std::string_view input) {
    SolutionResult* solution = nullptr;
    for (const std::string_view line : linesOf(input)) {
      const std::string_view text = trimmed(line);
      if (text.empty()) continue;
      if (text.front() != '#') inputLines_.emplace(text);
      if (const std::optional<int> number = solutionNumberOf(text)) {
        solution = &solutionNumbered(*number);
        continue;
      }
      if (solution == nullptr) continue;
      if (auto row = commentValue(line, "# Vrsta v Excelovi tabeli: ")) {
        int value = 0;
        const auto [stop, error] = std::from_chars(row->data(), row->data() + row->size(), value);
        if (error == std::errc() && stop == row->data() + row->size()) solution->row = value;
      } else if (auto identifier = commentValue(line, "# ID: ")) {
        solution->identifier = std::move(*identifier);
      } else if (auto name = commentValue(line, "# Ime: ")) {
        solution->name = std::move(*name);
      }
    }
  }

  SolutionResult& solutionNumbered(int number) {
    for (SolutionResult& solution : results_.solutions) {
      if (solution.number == number) return solution;
    }
    SolutionResult& added = results_.solutions.emplace_back();
    added.number = number;
    return added;
  }

  void readLine(std::string_view line, std::size_t lineNumber) {
    if (std::optional<PhreeqcMessage> message = messageOf(line)) {
      keepMessage(std::move(*message));
      return;
    }
    if (startsWith(line, "Reading input data for simulation")) {
      endInputPart();
      part_ = Part::kInput;
      echoedSolution_ = 0;
      return;
    }
    if (const std::optional<int> number = initialSolutionOf(line)) {
      endInputPart();
      part_ = Part::kSolution;
      section_ = Section::kOther;
      solution_ = &solutionNumbered(*number);
      solution_->calculated = true;
      return;
    }
    if (startsWith(line, "Beginning of ") || startsWith(line, "End of simulation") ||
        startsWith(line, "End of Run")) {
      endInputPart();
      part_ = Part::kOther;
      return;
    }
    if (part_ == Part::kInput) {
      readEchoLine(line);
    } else if (part_ == Part::kSolution) {
      readSolutionLine(line, lineNumber);
    }
  }

  // While PHREEQC reads the input it echoes each line after a tab, and prints an error in the
  // input right after the line it concerns. A message followed by more of the echo belongs to
  // the solution echoed before it; messages after the last echoed line come from PHREEQC's work
  // on the input as a whole and belong to the run. A tab-led line that is not a line of the
  // input ("\tConcentration is set to zero.") continues a message and is not part of the echo.
  void readEchoLine(std::string_view line) {
    if (line.empty() || line.front() != '\t') return;
    const std::string_view text = trimmed(line);
    if (inputLines_.count(std::string(text)) == 0) return;
    for (auto& [number, message] : pending_) keepFor(number, std::move(message));
    pending_.clear();
    if (const std::optional<int> number = solutionNumberOf(text)) echoedSolution_ = *number;
  }

  void endInputPart() {
    for (auto& [number, message] : pending_) results_.runMessages.push_back(std::move(message));
    pending_.clear();
  }

  void keepMessage(PhreeqcMessage message) {
    if (part_ == Part::kInput) {
      pending_.emplace_back(echoedSolution_, std::move(message));
    } else if (part_ == Part::kSolution) {
      solution_->messages.push_back(std::move(message));
    } else {
      results_.runMessages.push_back(std::move(message));
    }
  }

  void keepFor(int number, PhreeqcMessage message) {
    if (number == 0) {
      results_.runMessages.push_back(std::move(message));
    } else {
      solutionNumbered(number).messages.push_back(std::move(message));
    }
  }

  void readSolutionLine(std::string_view line, std::size_t lineNumber) {
    if (const std::optional<std::string_view> title = sectionTitleOf(line)) {
      section_ = *title == "Description of solution" ? Section::kDescription
                 : *title == "Saturation indices"    ? Section::kSaturationIndices
                                                     : Section::kOther;
      return;
    }
    if (section_ == Section::kDescription) {
      readDescriptionLine(line, lineNumber);
    } else if (section_ == Section::kSaturationIndices) {
      readSaturationIndexLine(line, lineNumber);
    }
  }

  // "                 Ionic strength (mol/kgw)  =   8.575e-03"
  void readDescriptionLine(std::string_view line, std::size_t lineNumber) {
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return;
    const std::string_view key = trimmed(line.substr(0, equals));
    std::optional<PrintedNumber>* field =
        key == "pH"                         ? &solution_->pH
        : key == "pe"                       ? &solution_->pe
        : key == "Ionic strength (mol/kgw)" ? &solution_->ionicStrength
        : startsWith(key, "Percent error,") ? &solution_->percentError
                                            : nullptr;
    if (field == nullptr) return;
    const std::vector<std::string_view> words = wordsOf(line.substr(equals + 1));
    *field = words.empty() ? std::nullopt : numberOf(words[0]);
    if (!*field) unreadable(lineNumber, "its " + std::string(key) + " is no number");
  }

  // "  Calcite           0.18     -8.24   -8.41  CaCO3": phase, SI, log IAP, log K, formula.
  void readSaturationIndexLine(std::string_view line, std::size_t lineNumber) {
    const std::string_view text = trimmed(line);
    if (text.empty() || startsWith(text, "Phase ")) return;
    // The note under the table ("**For a gas, SI = log10(fugacity)...") ends it.
    if (startsWith(text, "**")) {
      section_ = Section::kOther;
      return;
    }
    const std::vector<std::string_view> words = wordsOf(text);
    std::optional<PrintedNumber> si;
    if (words.size() >= 4) si = numberOf(words[1]);
    if (!si || !numberOf(words[2]) || !numberOf(words[3])) {
      unreadable(lineNumber,
                 "its line of the saturation indices holds no phase, SI, log IAP "
                 "and log K");
    }
    solution_->phases.push_back({std::string(words[0]), std::move(*si)});
  }

  [[noreturn]] void unreadable(std::size_t lineNumber, const std::string& what) const {
    throw Failure(FailureCode::kPhreeqcOutputUnreadable,
                  "PHREEQC's output " + outputName_ + " cannot be read at line " +
                      std::to_string(lineNumber) + ", in the part of solution " +
                      std::to_string(solution_->number) + ": " + what + ".");
  }

  const std::string& outputName_;
  PhreeqcResults results_;
  std::unordered_set<std::string> inputLines_;
  Part part_ = Part::kOther;
  Section section_ = Section::kOther;
  SolutionResult* solution_ = nullptr;  // the solution whose part is read
  int echoedSolution_ = 0;              // the solution whose input is echoed, 0 before any
  std::vector<std::pair<int, PhreeqcMessage>> pending_;  // messages since the last echoed line
};

}  // namespace

std::vector<std::string> PhreeqcResults::errorsOf(const SolutionResult& solution) const {
  std::vector<std::string> errors;
  for (const PhreeqcMessage& message : solution.messages) {
    if (message.kind == PhreeqcMessage::Kind::kError) errors.push_back(message.text);
  }
  if (solution.calculated) return errors;
  for (const PhreeqcMessage& message : runMessages) {
    if (message.kind == PhreeqcMessage::Kind::kError) errors.push_back(message.text);
  }
  return errors;
}

bool PhreeqcResults::anyError() const {
  auto hasError = [](const std::vector<PhreeqcMessage>& messages) {
    for (const PhreeqcMessage& message : messages) {
      if (message.kind == PhreeqcMessage::Kind::kError) return true;
    }
    return false;
  };
  if (hasError(runMessages)) return true;
  for (const SolutionResult& solution : solutions) {
    if (hasError(solution.messages)) return true;
  }
  return false;
}

PhreeqcResults readPhreeqcOutput(std::string_view input, std::string_view output,
                                 const std::string& outputName) {
  return OutputReader(input, outputName).read(output);
}

}  // namespace quenbrax
