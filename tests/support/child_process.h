// Runs a program (quenbrax-convert, in the tests) as a child process, the way a user runs it, and
// reports what came of it: the exit status, the standard output and error texts and the child's
// peak resident memory. A limit on the
// size of files the child may write can be set (writes past it then fail with EFBIG rather than
// killing the child), so that a write that fails midway can be tried on the real file system,
// and a kill timer, so that a child that would hang cannot hang the test.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace quenbrax::testing {

struct ChildLimits {
  long long maxFileBytes = -1;  // RLIMIT_FSIZE for the child (POSIX only); -1 leaves it unlimited
  // A child still running after this many seconds is ended by SIGALRM (ChildOutcome::signal), so
  // that a run that would hang fails its test instead; 0 lets it run as long as it takes.
  unsigned killAfterSeconds = 0;
};

struct ChildOutcome {
  int exitCode = -1;          // -1 when the child did not exit normally
  int signal = 0;             // the signal that ended it, 0 when it exited
  std::string out;            // its standard output
  std::string err;            // its standard error
  long long peakRssKiB = -1;  // ru_maxrss of the child
};

// Runs the program at `program` with `arguments` (UTF-8) in `workingDir`; standard input is the
// null device.
// Standard output and error go to files in `scratch`, which must lie outside `workingDir` when a
// test checks the files left there.
ChildOutcome runChild(const std::filesystem::path& program,
                      const std::vector<std::string>& arguments,
                      const std::filesystem::path& workingDir, const std::filesystem::path& scratch,
                      const ChildLimits& limits = {});

// The number N of the first "Quenbrax: error N: " in `err`, or -1.
int reportedFailureNumber(const std::string& err);

// True when the tests run under AddressSanitizer, whose shadow memory makes peak memory figures
// meaningless.
bool underAddressSanitizer();

}  // namespace quenbrax::testing
