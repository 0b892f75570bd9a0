// Running PHREEQC on an input file Quenbrax wrote, and reading what it computed. PHREEQC is
// found where the settings say (by default as "phreeqc" on the PATH, on Windows also where the
// USGS batch version installs), with its database folder (by default a folder "database" beside
// or above the program). Before it starts, the database named by the input's Database line must
// be in that folder: PHREEQC that cannot open its database asks for another name on standard
// input without end. It is run as `phreeqc INPUT OUTPUT DATABASE`, all three absolute paths, in
// the database folder, with an empty standard input and a time limit, never through a shell.
// Its output `<input name>.out` and the table `<input name>.si.tsv` are left beside the input.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "failure.h"
#include "files/file_system.h"
#include "phreeqc/phreeqc_output.h"
#include "phreeqc/process_runner.h"

namespace quenbrax {

inline constexpr std::chrono::seconds kDefaultPhreeqcTimeLimit{60};

struct PhreeqcSettings {
  std::filesystem::path program;         // empty: "phreeqc" looked for as above
  std::filesystem::path databaseFolder;  // empty: "database" beside or above the program
  std::chrono::milliseconds timeLimit = kDefaultPhreeqcTimeLimit;
};

// The program the settings name, looked for where they say. Fails with kPhreeqcNotFound.
std::filesystem::path findPhreeqc(const PhreeqcSettings& settings);
// The database folder the settings name, or the first folder "database" beside or above
// `program` (its own folder's, then its parent's); empty when there is none.
std::filesystem::path phreeqcDatabaseFolder(const PhreeqcSettings& settings,
                                            const std::filesystem::path& program);
// The database an input names on its Database line ("minteq.v4.dat"); empty when it has none.
std::string databaseNamedBy(std::string_view input);

// One run of PHREEQC and what it left.
struct PhreeqcRun {
  std::filesystem::path input, output, table;  // the .phrq, the .out, the .si.tsv
  std::filesystem::path program, databaseFolder;
  int exitCode = 0;
  std::string screen;      // what it printed, at most the runner's limit of it
  bool screenCut = false;  // it printed more than was kept
  PhreeqcResults results;

  // The run's failure when PHREEQC ended with a non-zero status: kPhreeqcFailed with its errors.
  std::optional<Failure> failure() const;
};

// Runs PHREEQC on `input` as above; the .out and the .si.tsv beside it. `keepGoing` is asked
// while it runs; nothing comes back when it asked to stop. Fails with kPhreeqcNotFound,
// kPhreeqcDatabaseMissing, kPhreeqcTimedOut, kPhreeqcFailed (it could not be started, a signal
// ended it, or it ended with a non-zero status and left no output), kPhreeqcOutputUnreadable
// (no output, one that does not read as PHREEQC's, or an earlier run's that cannot be removed),
// and the file system's failures for the table. A refused input that left an output comes back
// as a run whose failure() says so.
std::optional<PhreeqcRun> runPhreeqc(const std::filesystem::path& input,
                                     const PhreeqcSettings& settings, FileSystem& fileSystem,
                                     ProcessRunner& runner,
                                     const std::function<bool()>& keepGoing = {});

}  // namespace quenbrax
