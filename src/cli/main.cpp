// quenbrax-convert: one conversion run from the command line. WORKBOOK stands for the file
// dialog's answer and ROW for the text typed at the row prompt; the workbook is not shown. The
// output goes next to the workbook, exactly as the desktop program would leave it.
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "conversion/conversion_run.h"
#include "conversion/file_system.h"
#include "conversion/run_host.h"
#include "workbook/xlsx/raw_inflater.h"

namespace {

constexpr const char* kUsage =
    "Usage: quenbrax-convert [--] WORKBOOK [ROW]\n"
    "       quenbrax-convert --help | --version\n"
    "\n"
    "Converts row ROW of the sheet \"analize\" of WORKBOOK (.xlsx) into a PHREEQC solution\n"
    "input file next to the workbook, named ID_<identifier>-row_<ROW>.phrq (or, when that\n"
    "name cannot be used, after the workbook with \".phrq\" in place of its last five\n"
    "characters). ROW is read as the row prompt reads it; without ROW the row is 0 and the\n"
    "run fails after writing the four fixed lines. After WORKBOOK no argument is an option, so\n"
    "a ROW may begin with \"-\" (\"-3\", \"- 3\"); write \"--\" before a WORKBOOK whose name\n"
    "begins with \"-\".\n"
    "\n"
    "On success prints the path of the file written and exits 0. On failure prints\n"
    "\"Quenbrax: error N: description\" on standard error and exits 1; the README lists the\n"
    "failure numbers. Wrong arguments exit 2.\n";

// The command line as a run host: the arguments answer the dialog and the prompt; nothing is
// shown; the failure goes to standard error.
class CommandLineHost : public quenbrax::RunHost {
 public:
  CommandLineHost(std::string workbook, std::string row)
      : workbook_(std::move(workbook)), row_(std::move(row)) {}

  std::filesystem::path chooseWorkbook(const quenbrax::FileDialogRequest&) override {
    // The dialog answers with a full path; so does this host.
    if (workbook_.empty()) return {};
    std::error_code error;
    std::filesystem::path full = std::filesystem::absolute(workbook_, error);
    return error ? std::filesystem::path(workbook_) : full;
  }
  void showWorkbook(quenbrax::SheetView&) override {}
  void hideWorkbook() override {}
  void bringToFront() override {}
  std::string askRow(const quenbrax::RowPrompt&) override { return row_; }
  void reportFailure(const quenbrax::Failure& failure) override {
    failed_ = true;
    std::fprintf(stderr, "Quenbrax: error %d: %s\n", failure.number(),
                 failure.description().c_str());
  }
  void endProgram() override { ended_ = true; }

  bool succeeded() const { return ended_ && !failed_; }

 private:
  std::string workbook_;
  std::string row_;
  bool failed_ = false;
  bool ended_ = false;
};

// An argument that reads as a negative number ("-3", "-.5") is never an option.
bool looksLikeNumber(std::string_view argument) {
  return argument.size() >= 2 && argument[0] == '-' &&
         ((argument[1] >= '0' && argument[1] <= '9') || argument[1] == '.');
}

int usageError(const std::string& problem) {
  std::fprintf(stderr, "quenbrax-convert: %s\n%s", problem.c_str(), kUsage);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // Dates in cells are written in the user's short date form (LC_TIME).
  std::setlocale(LC_ALL, "");

  std::vector<std::string> operands;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    // Options come before WORKBOOK: after it, an argument is the row answer whatever its first
    // character ("- 3", "-x"). The first "--" is taken as the end of the options wherever it is.
    const bool mayBeOption = !optionsEnded && operands.empty();
    if (!optionsEnded && argument == "--") {
      optionsEnded = true;
    } else if (mayBeOption && (argument == "--help" || argument == "-h")) {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (mayBeOption && argument == "--version") {
      // The inflater is named because it decides how fast a large sheet is read.
      using quenbrax::xlsx::RawInflater;
      std::printf("quenbrax-convert %s\ninflater: %s\n", QUENBRAX_VERSION,
                  RawInflater::libraryName(RawInflater::defaultLibrary()).c_str());
      return 0;
    } else if (mayBeOption && argument.size() > 1 && argument[0] == '-' &&
               !looksLikeNumber(argument)) {
      return usageError("unknown option " + std::string(argument));
    } else {
      operands.emplace_back(argument);
    }
  }
  if (operands.empty()) return usageError("no WORKBOOK given");
  if (operands.size() > 2) return usageError("too many arguments");

  CommandLineHost host(operands[0], operands.size() == 2 ? operands[1] : std::string());
  quenbrax::ConversionRun run;
  run.run(host);
  if (!host.succeeded()) return 1;
  if (run.outputLeft()) std::printf("%s\n", quenbrax::pathText(*run.outputLeft()).c_str());
  return 0;
}
