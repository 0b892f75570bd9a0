// quenbrax-convert: one conversion run from the command line. WORKBOOK stands for the file
// dialog's answer and ROW for the text typed at the row prompt; the workbook is not shown. The
// output goes next to the workbook, exactly as the desktop program would leave it.
#include <charconv>
#include <chrono>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "cli/console.h"
#include "files/file_system.h"
#include "phreeqc/phreeqc_runner.h"
#include "run/check_run.h"
#include "run/conversion_run.h"
#include "run/run_host.h"
#include "values/below_limit.h"
#include "values/check_report.h"
#include "values/findings.h"
#include "workbook/package/raw_inflater.h"

namespace {

constexpr const char* kUsage =
    "Usage: quenbrax-convert [--below-limit CHOICE] [--each] [--run-phreeqc [PHREEQC OPTIONS]]\n"
    "                        [--] WORKBOOK [ROW]\n"
    "       quenbrax-convert --check [--below-limit CHOICE] [--] WORKBOOK ROWS\n"
    "       quenbrax-convert --help | --version\n"
    "\n"
    "Converts row ROW of the sheet \"analize\" of WORKBOOK (.xlsx) into a PHREEQC solution\n"
    "input file next to the workbook, named ID_<identifier>-row_<ROW>.phrq (a character no\n"
    "file name may hold becomes \"_\"; or, when no name can be made, after the workbook with\n"
    "\".phrq\" in place of its last five characters). ROW is read as the row prompt reads it;\n"
    "without ROW no row is given and the run fails with 16 after writing the four fixed lines.\n"
    "After WORKBOOK no argument is an option, so a ROW may begin with \"-\" (\"-3\", \"- 3\");\n"
    "write \"--\" before a WORKBOOK whose name begins with \"-\".\n"
    "\n"
    "--below-limit CHOICE  what a value below the detection limit (\"<0.01\") becomes: keep\n"
    "                      (the text, the default), limit, half (half the limit), zero, or\n"
    "                      omit (no line). A replaced value keeps the text in a comment.\n"
    "--check               writes nothing: prints, tab-separated with a header line, each row's\n"
    "                      ion balance and what PHREEQC will do with its values.\n"
    "--each                for a list of rows, one file per row, each as that row alone gives it.\n"
    "\n"
    "PHREEQC OPTIONS:\n"
    "--run-phreeqc         after the conversion, runs PHREEQC on each file written; its output\n"
    "                      <name>.out and the saturation indices <name>.si.tsv go beside it.\n"
    "--phreeqc PATH        the PHREEQC program (default: phreeqc on the PATH).\n"
    "--database-folder DIR the folder that holds the database the file names (default: a\n"
    "                      folder \"database\" beside or above the program).\n"
    "--phreeqc-timeout S   seconds PHREEQC may run on a file before it is ended (default 60).\n"
    "\n"
    "ROW may be a list of rows: items separated by commas or semicolons, each a row, a range\n"
    "FIRST-LAST or FIRST- (to the last analysis), as in \"2-5, 9\" or \"2-\". A list gives one\n"
    "file, named <workbook>_rows_<first>-<last>.phrq after the workbook and the lowest and\n"
    "highest row written, with one solution per row numbered as the row; rows without data,\n"
    "and rows with an error value in a converted cell, are left out and named on standard\n"
    "error. No file is replaced: a name that is taken gets \" (2)\", \" (3)\", ...\n"
    "before \".phrq\".\n"
    "While a list is written, a progress line goes to standard error when that is a terminal.\n"
    "\n"
    "On success prints the path of each file written and exits 0; what PHREEQC will do with the\n"
    "row's values (\"Quenbrax: finding: ...\") goes to standard error and does not change the\n"
    "exit status. With --run-phreeqc each file's .out and .si.tsv are printed after it, and\n"
    "PHREEQC's warnings go to standard error (\"Quenbrax: PHREEQC: warning: ...\"); when PHREEQC\n"
    "cannot run or refuses a file, the files written are printed all the same, the failure\n"
    "with PHREEQC's errors goes to standard error, and the exit status is 1.\n"
    "\n"
    "On failure prints \"Quenbrax: error N: description\" on standard error and exits 1; the\n"
    "README lists the failure numbers. Wrong arguments exit 2.\n";

// One line of UTF-8 text on `stream`, standard output or error.
void printLine(std::FILE* stream, const std::string& text) {
  quenbrax::cli::writeText(stream, text + "\n");
}

// The workbook argument as a full path, as the file dialog gives it (unchanged when the current
// folder cannot be found).
std::filesystem::path fullPath(const std::filesystem::path& workbook) {
  std::error_code error;
  std::filesystem::path full = std::filesystem::absolute(workbook, error);
  return error ? std::filesystem::path(workbook) : full;
}

void printFailure(const quenbrax::Failure& failure) {
  printLine(stderr,
            "Quenbrax: error " + std::to_string(failure.number()) + ": " + failure.description());
}

// One line on standard error per finding of the row.
void printFindings(const quenbrax::RowCheck& check) {
  for (const quenbrax::Finding& finding : check.findings) {
    printLine(stderr, "Quenbrax: finding: " + quenbrax::describe(finding));
  }
}

// The progress of a list on standard error, one line rewritten in place, when standard error is
// a terminal and the list takes longer than a moment; never into a file or a pipe.
class ProgressLine {
 public:
  ProgressLine() : terminal_(quenbrax::cli::isConsole(stderr)) {}

  void show(std::int64_t rowsDone, std::int64_t rowsAsked) {
    if (!terminal_) return;
    const auto now = std::chrono::steady_clock::now();
    if (!started_) {
      started_ = true;
      start_ = now;
    }
    if (now - start_ < kMoment || now - shownAt_ < kInterval) return;
    shownAt_ = now;
    if (rowsAsked > 0) {
      std::fprintf(stderr, "\rQuenbrax: %lld of %lld rows", static_cast<long long>(rowsDone),
                   static_cast<long long>(rowsAsked));
    } else {
      std::fprintf(stderr, "\rQuenbrax: %lld rows", static_cast<long long>(rowsDone));
    }
    std::fflush(stderr);
    shown_ = true;
  }

  // Ends the line, so that what follows starts on a line of its own.
  void end() {
    if (shown_) std::fputc('\n', stderr);
    shown_ = false;
  }

 private:
  static constexpr std::chrono::milliseconds kMoment{500};
  static constexpr std::chrono::milliseconds kInterval{100};
  bool terminal_;
  bool started_ = false;
  bool shown_ = false;
  std::chrono::steady_clock::time_point start_, shownAt_;
};

// The command line as a run host: the arguments answer the dialog and the prompt; nothing is
// shown; the failure goes to standard error.
class CommandLineHost : public quenbrax::RunHost {
 public:
  CommandLineHost(std::filesystem::path workbook, std::string row, quenbrax::BelowLimit belowLimit,
                  bool runPhreeqc)
      : workbook_(std::move(workbook)),
        row_(std::move(row)),
        belowLimit_(belowLimit),
        runPhreeqc_(runPhreeqc) {}

  std::filesystem::path chooseWorkbook(const quenbrax::FileDialogRequest&) override {
    // The dialog answers with a full path; so does this host.
    if (workbook_.empty()) return {};
    return fullPath(workbook_);
  }
  void showWorkbook(quenbrax::SheetView&) override {}
  void hideWorkbook() override {}
  void bringToFront() override {}
  quenbrax::RowAnswer askRow(const quenbrax::RowPrompt&) override {
    return {row_, belowLimit_, runPhreeqc_};
  }
  bool showProgress(std::int64_t rowsDone, std::int64_t rowsAsked) override {
    progress_.show(rowsDone, rowsAsked);
    return true;
  }
  void noteRowsLeftOut(const std::string& text) override {
    progress_.end();
    printLine(stderr, "Quenbrax: " + text);
  }
  void reportStopped(const std::string& text) override {
    progress_.end();
    printLine(stderr, "Quenbrax: " + text);
  }
  // The findings go to standard error as soon as the files are named, before what PHREEQC says of
  // them; main() prints the files written once the run is over.
  void noteFindings(const std::vector<quenbrax::RowCheck>& checks,
                    std::int64_t rowsNotShown) override {
    progress_.end();
    for (const quenbrax::RowCheck& check : checks) printFindings(check);
    if (rowsNotShown > 0) {
      std::fprintf(stderr,
                   "Quenbrax: %lld more rows with findings are not shown; --check lists them "
                   "all\n",
                   static_cast<long long>(rowsNotShown));
    }
  }
  quenbrax::AfterRun reportDone(const quenbrax::RunDone&) override {
    return quenbrax::AfterRun::kEnd;
  }
  // PHREEQC's warnings, each with its solution and row where the output ties it to one; its
  // errors come with the failure that follows.
  void showPhreeqcResults(const quenbrax::PhreeqcRun& run, const std::map<int, double>&) override {
    progress_.end();
    using quenbrax::PhreeqcMessage;
    auto printWarnings = [](const std::vector<PhreeqcMessage>& messages, const std::string& of) {
      for (const PhreeqcMessage& message : messages) {
        if (message.kind != PhreeqcMessage::Kind::kWarning) continue;
        printLine(stderr, "Quenbrax: PHREEQC: warning: " + of + message.text);
      }
    };
    for (const quenbrax::SolutionResult& solution : run.results.solutions) {
      printWarnings(
          solution.messages,
          "solution " + std::to_string(solution.number) +
              (solution.row != 0 ? " (row " + std::to_string(solution.row) + ")" : std::string()) +
              ": ");
    }
    printWarnings(run.results.runMessages, "");
  }
  quenbrax::AfterRun reportFailure(const quenbrax::Failure& failure) override {
    progress_.end();
    failed_ = true;
    failure_ = failure.code();
    printFailure(failure);
    return quenbrax::AfterRun::kEnd;
  }
  void endProgram() override {
    progress_.end();
    ended_ = true;
  }

  bool succeeded() const { return ended_ && !failed_; }
  // True when the conversion itself succeeded and running PHREEQC then failed.
  bool onlyPhreeqcFailed() const {
    const int number = static_cast<int>(failure_);
    return ended_ && failed_ && number >= 40 && number <= 44;
  }

 private:
  std::filesystem::path workbook_;
  std::string row_;
  quenbrax::BelowLimit belowLimit_;
  bool runPhreeqc_;
  ProgressLine progress_;
  bool failed_ = false;
  quenbrax::FailureCode failure_ = quenbrax::FailureCode::kUnexpected;
  bool ended_ = false;
};

// "60", "0.5": seconds from 0.1 to a day, as milliseconds.
std::optional<std::chrono::milliseconds> parseSeconds(const std::string& text) {
  double seconds = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, seconds);
  if (text.empty() || error != std::errc() || stop != end || !(seconds >= 0.1) || seconds > 86400) {
    return std::nullopt;
  }
  return std::chrono::milliseconds(static_cast<long long>(seconds * 1000 + 0.5));
}

// An argument that reads as a negative number ("-3", "-.5") is never an option.
bool looksLikeNumber(std::string_view argument) {
  return argument.size() >= 2 && argument[0] == '-' &&
         ((argument[1] >= '0' && argument[1] <= '9') || argument[1] == '.');
}

int usageError(const std::string& problem) {
  quenbrax::cli::writeText(stderr, "quenbrax-convert: " + problem + "\n" + kUsage);
  return 2;
}

// --check: the table on standard output, each row as it is judged, as far as the rows could be
// judged, then the failure that stopped it, if any.
int check(const std::filesystem::path& workbook, const std::string& rows,
          quenbrax::BelowLimit belowLimit) {
  printLine(stdout, quenbrax::checkReportHeader());
  const std::optional<quenbrax::Failure> failure = quenbrax::checkWorkbook(
      fullPath(workbook), rows, belowLimit, [](const quenbrax::RowCheck& row) {
        for (const std::string& line : quenbrax::checkReportLines(row)) {
          printLine(stdout, line);
        }
      });
  std::fflush(stdout);
  if (!failure) return 0;
  printFailure(*failure);
  return 1;
}

// The run, with the arguments after the program's name: each as the system passed it, so that a
// path keeps every character of its folders' names (on Windows the UTF-16 command line, which no
// code page narrows); options and the row answer are read as their UTF-8 text.
int convert(const std::vector<std::filesystem::path>& arguments) {
  // Dates in cells are written in the user's short date form (LC_TIME).
  std::setlocale(LC_ALL, "");

  std::vector<std::filesystem::path> operands;
  bool optionsEnded = false;
  bool checkOnly = false;
  quenbrax::BelowLimit belowLimit = quenbrax::BelowLimit::kKeep;
  quenbrax::ListOutput listOutput = quenbrax::ListOutput::kOneFile;
  bool runPhreeqc = false;
  bool phreeqcOptionGiven = false;
  quenbrax::PhreeqcSettings phreeqc;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string argument = quenbrax::pathText(arguments[i]);
    // Options come before WORKBOOK: after it, an argument is the row answer whatever its first
    // character ("- 3", "-x"). The first "--" is taken as the end of the options wherever it is.
    const bool mayBeOption = !optionsEnded && operands.empty();
    if (!optionsEnded && argument == "--") {
      optionsEnded = true;
    } else if (mayBeOption && (argument == "--help" || argument == "-h")) {
      quenbrax::cli::writeText(stdout, kUsage);
      return 0;
    } else if (mayBeOption && argument == "--version") {
      // The inflater is named because it decides how fast a large sheet is read.
      using quenbrax::RawInflater;
      printLine(stdout, std::string("quenbrax-convert ") + QUENBRAX_VERSION + "\ninflater: " +
                            RawInflater::libraryName(RawInflater::defaultLibrary()));
      return 0;
    } else if (mayBeOption && argument == "--check") {
      checkOnly = true;
    } else if (mayBeOption && argument == "--each") {
      listOutput = quenbrax::ListOutput::kFilePerRow;
    } else if (mayBeOption && argument == "--run-phreeqc") {
      runPhreeqc = true;
    } else if (mayBeOption && argument == "--phreeqc") {
      if (i + 1 == arguments.size()) return usageError("--phreeqc needs a PATH");
      phreeqc.program = arguments[++i];
      phreeqcOptionGiven = true;
    } else if (mayBeOption && argument == "--database-folder") {
      if (i + 1 == arguments.size()) return usageError("--database-folder needs a DIR");
      phreeqc.databaseFolder = arguments[++i];
      phreeqcOptionGiven = true;
    } else if (mayBeOption && argument == "--phreeqc-timeout") {
      if (i + 1 == arguments.size()) {
        return usageError("--phreeqc-timeout needs S, a number of seconds");
      }
      const std::string text = quenbrax::pathText(arguments[++i]);
      const std::optional<std::chrono::milliseconds> limit = parseSeconds(text);
      if (!limit) {
        return usageError("--phreeqc-timeout takes seconds from 0.1 to 86400, not \"" + text +
                          "\"");
      }
      phreeqc.timeLimit = *limit;
      phreeqcOptionGiven = true;
    } else if (mayBeOption && argument == "--below-limit") {
      if (i + 1 == arguments.size()) return usageError("--below-limit needs a CHOICE");
      const std::string text = quenbrax::pathText(arguments[++i]);
      const std::optional<quenbrax::BelowLimit> choice = quenbrax::parseBelowLimit(text);
      if (!choice) {
        return usageError("--below-limit takes keep, limit, half, zero or omit, not \"" + text +
                          "\"");
      }
      belowLimit = *choice;
    } else if (mayBeOption && argument.size() > 1 && argument[0] == '-' &&
               !looksLikeNumber(argument)) {
      return usageError("unknown option " + argument);
    } else {
      operands.push_back(arguments[i]);
    }
  }
  if (operands.empty()) return usageError("no WORKBOOK given");
  if (operands.size() > 2) return usageError("too many arguments");
  if (phreeqcOptionGiven && !runPhreeqc) {
    return usageError("--phreeqc, --database-folder and --phreeqc-timeout go with --run-phreeqc");
  }
  const std::string row = operands.size() == 2 ? quenbrax::pathText(operands[1]) : std::string();
  if (checkOnly) {
    if (runPhreeqc) return usageError("--check writes nothing for PHREEQC to run on");
    if (operands.size() < 2) return usageError("--check needs ROWS");
    return check(operands[0], row, belowLimit);
  }

  CommandLineHost host(operands[0], row, belowLimit, runPhreeqc);
  quenbrax::ConversionRun run(quenbrax::platformFileSystem(), listOutput);
  run.setPhreeqc(phreeqc);
  run.run(host);
  if (!host.succeeded() && !host.onlyPhreeqcFailed()) return 1;
  // Each file written, followed by what PHREEQC left beside it: PHREEQC ran on the files in the
  // order they were written, as far as it got.
  const std::vector<std::filesystem::path>& files = run.filesLeft();
  const std::vector<quenbrax::PhreeqcRun>& ran = run.phreeqcRuns();
  for (std::size_t i = 0; i < files.size(); ++i) {
    printLine(stdout, quenbrax::pathText(files[i]));
    if (i < ran.size()) {
      printLine(stdout, quenbrax::pathText(ran[i].output));
      printLine(stdout, quenbrax::pathText(ran[i].table));
    }
  }
  return host.succeeded() ? 0 : 1;
}

}  // namespace

#if defined(_WIN32)
// The wide entry (the compiler's -municode): the command line as UTF-16.
int wmain(int argc, wchar_t** argv) { return convert({argv + 1, argv + argc}); }
#else
int main(int argc, char** argv) { return convert({argv + 1, argv + argc}); }
#endif
