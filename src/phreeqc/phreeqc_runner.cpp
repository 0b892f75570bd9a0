/*
 * Runs PHREEQC on one input file and turns what it leaves behind into results and a table of
 * saturation indices beside the input. runPhreeqc leads: it settles the program, the database name
 * in the input and the folder that holds that database, and starts the process only when all three
 * are found. The output file is then parsed together with the input, which supplies each
 * solution's row and identifier. Conditions that leave nothing to parse are thrown as Failure,
 * while a non-zero exit with a readable output still returns a run, whose failure() words the
 * refusal. The screen text serves for error messages only when a run was cut short or left no
 * readable output.
 */
#include "phreeqc/phreeqc_runner.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "failure.h"
#include "files/path_text.h"
#include "phreeqc/si_table.h"
#include "workbook/byte_source.h"

namespace quenbrax {

namespace {

constexpr const char* kProgramName = "phreeqc";
constexpr const char* kDatabaseFolderName = "database";
// The largest output read back: far beyond what tens of thousands of solutions print.
constexpr std::uint64_t kMostOutputBytes = std::uint64_t{2} << 30;

// The error_code overload keeps a path that cannot be examined from throwing; it then counts as no
// folder, and the search goes on.
bool isFolder(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_directory(path, error);
}

bool isFile(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

// PHREEQC is started with the database folder as its working folder, so a relative path would be
// looked up from there instead of from the caller's folder. If the path cannot be made absolute,
// it is returned as it came.
std::filesystem::path absoluteOf(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::path full = std::filesystem::absolute(path, error);
  return error ? path : full;
}

// The whole file, or nothing when it cannot be read.
std::optional<std::string> readWhole(const std::filesystem::path& path) {
  try {
    const std::unique_ptr<ByteSource> source = fileByteSource(path);
    // The size is checked before the buffer is allocated, so an oversized file costs no memory and
    // counts as unreadable.
    if (source->size() > kMostOutputBytes) return std::nullopt;
    std::string bytes(static_cast<std::size_t>(source->size()), '\0');
    std::error_code error;
    const std::size_t got = readFully(*source, 0, bytes.data(), bytes.size(), error);
    if (error) return std::nullopt;
    // Fewer bytes than the size announced may arrive; without the cut, the text would end in null
    // characters.
    bytes.resize(got);
    return bytes;
  } catch (const Failure&) {
    return std::nullopt;
  }
}

// Whole seconds are printed without a fraction; otherwise one decimal is kept, cut and not
// rounded: 60000 ms gives "60 s", 1500 ms "1.5 s", 1250 ms "1.2 s".
std::string seconds(std::chrono::milliseconds time) {
  const long long ms = time.count();
  if (ms % 1000 == 0) return std::to_string(ms / 1000) + " s";
  return std::to_string(ms / 1000) + "." + std::to_string(ms % 1000 / 100) + " s";
}

std::string joined(const std::vector<std::string>& texts) {
  std::string text;
  for (const std::string& part : texts) text += (text.empty() ? "" : " ") + part;
  return text;
}

// The "ERROR: ..." lines of what PHREEQC printed, each once and at most three, for a run that
// left no output to read them from (PHREEQC without its database prints the same one without
// end).
std::vector<std::string> screenErrors(const std::string& screen) {
  std::vector<std::string> errors;
  std::size_t at = 0;
  while (at < screen.size() && errors.size() < 3) {
    // Only whole lines: the part kept may end inside one.
    const std::size_t end = screen.find('\n', at);
    if (end == std::string::npos) break;
    std::string line = screen.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // rfind with position 0 tests only the start of the line, so "ERROR:" further along does not
    // count. The search through the errors kept so far stays cheap, since there are never more
    // than three.
    if (line.rfind("ERROR:", 0) == 0 &&
        std::find(errors.begin(), errors.end(), line) == errors.end()) {
      errors.push_back(line);
    }
    at = end + 1;
  }
  return errors;
}

// " It printed: ERROR: ..." when it printed errors; nothing otherwise.
std::string printedErrors(const std::string& screen) {
  const std::vector<std::string> errors = screenErrors(screen);
  return errors.empty() ? std::string() : " It printed: " + joined(errors);
}

}  // namespace

// Looks in a fixed order: a configured path with a folder is accepted or refused on the spot, a
// bare name is sought in the search folders, and only an empty setting goes on to the usual
// install locations. A configured name that is not found therefore fails and is never replaced by
// another installation.
std::filesystem::path findPhreeqc(const PhreeqcSettings& settings) {
  if (!settings.program.empty()) {
    // A bare name is looked for on the PATH; anything with a folder is taken as it is.
    if (settings.program.has_parent_path()) {
      if (isRunnableFile(settings.program)) return absoluteOf(settings.program);
      throw Failure(FailureCode::kPhreeqcNotFound,
                    "PHREEQC was not found: " + pathText(settings.program) +
                        " is no program that can be run. Set the path of the PHREEQC program "
                        "(quenbrax-convert: --phreeqc PATH).");
    }
  }
  // Used only in the failure message; the file searched for is fileName, which may carry the
  // platform's extension.
  const std::string name =
      settings.program.empty() ? std::string(kProgramName) : pathText(settings.program);
  // A name without an extension gets the platform's own (".exe" on Windows).
  const std::filesystem::path fileName = settings.program.empty() ? programFileName(kProgramName)
                                         : settings.program.has_extension()
                                             ? settings.program
                                             : programFileName(settings.program);
  // The first runnable match wins, so the order of the folders decides between several
  // installations.
  for (const std::filesystem::path& folder : programSearchFolders()) {
    const std::filesystem::path candidate = folder / fileName;
    if (isRunnableFile(candidate)) return absoluteOf(candidate);
  }
  if (settings.program.empty()) {
    const std::vector<std::filesystem::path> usual = usualProgramLocations(kProgramName);
    if (!usual.empty()) return usual.front();
  }
  throw Failure(FailureCode::kPhreeqcNotFound,
                "PHREEQC was not found: no program " + name +
                    " on the PATH. Install PHREEQC, or set the path of its program "
                    "(quenbrax-convert: --phreeqc PATH).");
}

// A configured folder is returned without a look at whether it exists; runPhreeqc notices that
// when the database file is missing from it. An empty path means no folder was found.
std::filesystem::path phreeqcDatabaseFolder(const PhreeqcSettings& settings,
                                            const std::filesystem::path& program) {
  if (!settings.databaseFolder.empty()) return absoluteOf(settings.databaseFolder);
  std::vector<std::filesystem::path> programs{program};
  std::error_code error;
  // The program may be a symbolic link whose target lies in the real installation. With
  // /usr/local/bin/phreeqc linked to /opt/phreeqc/bin/phreeqc, the folders tried are
  // /usr/local/bin/database, /usr/local/database, /opt/phreeqc/bin/database and
  // /opt/phreeqc/database. A link that cannot be resolved leaves just the first two.
  const std::filesystem::path resolved = std::filesystem::canonical(program, error);
  if (!error && resolved != program) programs.push_back(resolved);
  for (const std::filesystem::path& each : programs) {
    const std::filesystem::path folder = each.parent_path();
    for (const std::filesystem::path& base : {folder, folder.parent_path()}) {
      const std::filesystem::path candidate = base / kDatabaseFolderName;
      if (isFolder(candidate)) return candidate;
    }
  }
  return {};
}

// Gives the rest of the first line that starts with the keyword in any case: "  DATABASE
// phreeqc.dat" gives "phreeqc.dat". Returns an empty string when there is no such line.
std::string databaseNamedBy(std::string_view input) {
  while (!input.empty()) {
    const std::size_t end = input.find('\n');
    std::string_view line = input.substr(0, end);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
      line.remove_suffix(1);
    }
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    constexpr std::string_view kKeyword = "database";
    // Blanks at the end are already gone, so a keyword with nothing after it is too short to
    // match, and a match always has a name. The blank required after the keyword rules out longer
    // words such as "databases". Setting bit 0x20 turns an ASCII capital into its small letter.
    if (line.size() > kKeyword.size() &&
        std::equal(kKeyword.begin(), kKeyword.end(), line.begin(),
                   [](char a, char b) { return a == (b | 0x20); }) &&
        (line[kKeyword.size()] == ' ' || line[kKeyword.size()] == '\t')) {
      std::string_view name = line.substr(kKeyword.size());
      while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) name.remove_prefix(1);
      return std::string(name);
    }
    if (end == std::string_view::npos) break;
    input.remove_prefix(end + 1);
  }
  return {};
}

// The exit status alone decides: with status 0 there is no failure, even if the results hold error
// messages. Otherwise the errors of single solutions come first, as "Solution 12 (row 34): ...",
// and those of the whole run follow. The row is left out when it is 0, that is, when the input
// carried none.
std::optional<Failure> PhreeqcRun::failure() const {
  if (exitCode == 0) return std::nullopt;
  std::vector<std::string> errors;
  for (const PhreeqcMessage& message : results.runMessages) {
    if (message.kind == PhreeqcMessage::Kind::kError) errors.push_back(message.text);
  }
  std::vector<std::string> solutionErrors;
  for (const SolutionResult& solution : results.solutions) {
    for (const PhreeqcMessage& message : solution.messages) {
      if (message.kind != PhreeqcMessage::Kind::kError) continue;
      solutionErrors.push_back(
          "Solution " + std::to_string(solution.number) +
          (solution.row != 0 ? " (row " + std::to_string(solution.row) + ")" : std::string()) +
          ": " + message.text);
    }
  }
  solutionErrors.insert(solutionErrors.end(), errors.begin(), errors.end());
  return Failure(FailureCode::kPhreeqcFailed,
                 "PHREEQC refused " + pathText(input) + " (exit status " +
                     std::to_string(exitCode) + ")" +
                     (solutionErrors.empty() ? std::string(".") : ": " + joined(solutionErrors)) +
                     " Its output is in " + pathText(output) + ".");
}

// Returns nothing only when the run was stopped; no results are read and no table is written then.
std::optional<PhreeqcRun> runPhreeqc(const std::filesystem::path& inputPath,
                                     const PhreeqcSettings& settings, FileSystem& fileSystem,
                                     ProcessRunner& runner,
                                     const std::function<bool()>& keepGoing) {
  PhreeqcRun run;
  run.input = absoluteOf(inputPath);
  // The suffixes are appended to the stem, not set with replace_extension, which would eat a part
  // of a name with more dots: "a.1.phrq" gives "a.1.out" and "a.1.si.tsv".
  const std::filesystem::path stem = run.input.parent_path() / run.input.stem();
  run.output = std::filesystem::path(stem).concat(".out");
  run.table = std::filesystem::path(stem).concat(".si.tsv");
  run.program = findPhreeqc(settings);

  const std::optional<std::string> input = readWhole(run.input);
  if (!input) {
    throw Failure(FailureCode::kPhreeqcOutputUnreadable,
                  "The input " + pathText(run.input) + " cannot be read back for PHREEQC.");
  }
  const std::string database = databaseNamedBy(*input);
  if (database.empty()) {
    throw Failure(FailureCode::kPhreeqcDatabaseMissing,
                  pathText(run.input) + " names no database on a Database line.");
  }
  run.databaseFolder = phreeqcDatabaseFolder(settings, run.program);
  if (run.databaseFolder.empty()) {
    throw Failure(FailureCode::kPhreeqcDatabaseMissing,
                  "No database folder was found: there is no folder \"database\" beside or "
                  "above " +
                      pathText(run.program) + ". Choose the folder that holds " + database +
                      " (quenbrax-convert: --database-folder DIR).");
  }
  const std::filesystem::path databasePath = run.databaseFolder / database;
  if (!isFile(databasePath)) {
    throw Failure(FailureCode::kPhreeqcDatabaseMissing,
                  "The database " + database + " named by " + pathText(run.input) +
                      " is not in the database folder " + pathText(run.databaseFolder) +
                      ". Put it there, or choose the folder that holds it (quenbrax-convert: "
                      "--database-folder DIR).");
  }

  // An output left by an earlier run must not be read as this run's: it is removed, and one that
  // stays (Windows refuses to remove a read-only file) stops the run before PHREEQC starts.
  fileSystem.removeQuietly(run.output);
  if (fileSystem.inspect(run.output, 0).kind != PathContent::Kind::kNothing) {
    throw Failure(FailureCode::kPhreeqcOutputUnreadable,
                  "The output " + pathText(run.output) +
                      " of an earlier run cannot be removed, so this run's output could not be "
                      "told from it. Remove it (it may be read-only), then run PHREEQC again.");
  }

  ProcessRequest request;
  request.program = run.program;
  // PHREEQC takes its arguments by position: input, output, database.
  request.arguments = {run.input, run.output, databasePath};
  request.workingFolder = run.databaseFolder;
  request.timeLimit = settings.timeLimit;
  request.keepGoing = keepGoing;
  ProcessOutcome outcome = runner.run(request);
  run.screen = std::move(outcome.screen);
  // The process may print more than is kept; the count of all bytes printed tells whether the
  // screen text is incomplete.
  run.screenCut = outcome.screenBytes > run.screen.size();

  switch (outcome.end) {
    case ProcessOutcome::End::kStopped:
      return std::nullopt;
    case ProcessOutcome::End::kTimedOut:
      throw Failure(FailureCode::kPhreeqcTimedOut,
                    "PHREEQC did not end within " + seconds(settings.timeLimit) + " on " +
                        pathText(run.input) + " and was ended." + printedErrors(run.screen) +
                        " Allow it more time (quenbrax-convert: --phreeqc-timeout S), or run "
                        "PHREEQC on the file by hand.");
    case ProcessOutcome::End::kNotStarted:
      throw Failure(FailureCode::kPhreeqcFailed,
                    "PHREEQC (" + pathText(run.program) +
                        ") could not be started: " + outcome.startError + ".");
    case ProcessOutcome::End::kSignalled:
      throw Failure(FailureCode::kPhreeqcFailed,
                    "PHREEQC (" + pathText(run.program) + ") was ended by signal " +
                        std::to_string(outcome.signal) + " while it ran on " + pathText(run.input) +
                        "." + printedErrors(run.screen));
    // A non-zero exit status is no reason to stop here, since the output file may hold the errors
    // that explain it.
    case ProcessOutcome::End::kExited:
      break;
  }
  run.exitCode = outcome.exitCode;

  const std::optional<std::string> output = readWhole(run.output);
  if (!output) {
    // Without an output the screen is the only source of PHREEQC's errors. An exit status of 0
    // with no readable output is reported as an unreadable output instead.
    if (run.exitCode != 0) {
      const std::vector<std::string> errors = screenErrors(run.screen);
      throw Failure(FailureCode::kPhreeqcFailed,
                    "PHREEQC ended with exit status " + std::to_string(run.exitCode) + " on " +
                        pathText(run.input) + " and left no output" +
                        (errors.empty() ? std::string(".") : ": " + joined(errors)));
    }
    throw Failure(FailureCode::kPhreeqcOutputUnreadable,
                  "PHREEQC ended without leaving its output " + pathText(run.output) + ".");
  }
  run.results = readPhreeqcOutput(*input, *output, pathText(run.output));
  // PHREEQC warns that it ignores the database argument, since the input names the same one;
  // that says nothing about the input, and is dropped.
  std::erase_if(run.results.runMessages, [](const PhreeqcMessage& message) {
    // Both kind and text must match exactly, so other warnings stay. The removal comes before the
    // table is formed from the results.
    return message.kind == PhreeqcMessage::Kind::kWarning &&
           message.text ==
               "Database file from DATABASE keyword is used; command line argument "
               "ignored.";
  });

  // The table is written whatever the exit status, but only after the output has been parsed, so
  // an output that cannot be read leaves no new table.
  const std::unique_ptr<WritableFile> table = fileSystem.createForWriting(run.table);
  table->write(siTableText(run.results));
  table->close();
  return run;
}

}  // namespace quenbrax
