// Starting a program and waiting for it, behind one small interface so that each platform
// provides its own (fork and exec on POSIX, CreateProcessW on Windows) and the run never goes
// through a shell. The program gets its arguments as given, a working folder, an empty standard
// input, and a time limit; what it prints on its standard output and error is read as it comes,
// so that it never blocks on a full pipe, and a bounded part of it is kept. The runner owns the
// process while it runs and leaves none behind: a process past its time, or one the caller asks
// to stop, is ended with everything it started, before run() returns.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace quenbrax {

struct ProcessRequest {
  std::filesystem::path program;  // the program file itself, never looked up
  // Each argument a path, as every argument the runs pass is; given to the program unchanged.
  std::vector<std::filesystem::path> arguments;
  std::filesystem::path workingFolder;
  std::chrono::milliseconds timeLimit{60'000};
  // The most bytes of standard output and error kept, together and in the order they came; the
  // rest is read and dropped.
  std::size_t screenLimit = 64 * 1024;
  // Asked about every 50 ms while the program runs; returning false ends it. Empty: never asked.
  std::function<bool()> keepGoing;
};

struct ProcessOutcome {
  enum class End {
    kExited,      // it ended by itself: exitCode
    kSignalled,   // a signal ended it (POSIX): signal
    kTimedOut,    // it ran past the time limit and was ended
    kStopped,     // keepGoing asked to stop, and it was ended
    kNotStarted,  // it could not be started: startError
  };
  End end = End::kNotStarted;
  int exitCode = -1;
  int signal = 0;
  std::string screen;           // the first screenLimit bytes printed
  std::size_t screenBytes = 0;  // all bytes printed, kept or not
  std::string startError;       // why it could not be started, in words
};

class ProcessRunner {
 public:
  virtual ~ProcessRunner() = default;
  // Runs the program to its end, its time limit or a stop. Never throws for what the program
  // does; the outcome says how it ended.
  virtual ProcessOutcome run(const ProcessRequest& request) = 0;
};

// The runner of the platform the program runs on.
ProcessRunner& platformProcessRunner();

// Where programs are looked for: the folders of the PATH environment variable, in order.
std::vector<std::filesystem::path> programSearchFolders();
// The file name of a program called `name` on this platform ("phreeqc", "phreeqc.exe").
std::filesystem::path programFileName(const std::filesystem::path& name);
// True when `path` is a regular file this user may run.
bool isRunnableFile(const std::filesystem::path& path);
// Where the platform's usual installers put a program called `name`, newest first where the
// folder names tell; empty where there are none to look at.
std::vector<std::filesystem::path> usualProgramLocations(const std::string& name);

}  // namespace quenbrax
