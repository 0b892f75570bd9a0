// Runs another program to its end and reports how it ended and its peak resident memory, as the
// kernel accounts it for that one process. The caller owns the program's files; the child's
// standard output and error go to a log file the caller names.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace quenbrax::bench {

struct ChildResult {
  bool exited = false;       // ended by exit(), not by a signal
  int exitCode = -1;         // exit() status when exited, else the signal number
  long peakResidentKiB = 0;  // the child's maximum resident set size, in KiB
};

// Starts `program` with `arguments` in the folder `workingFolder`, with standard output and
// error appended to `logFile`, and waits for it. Throws std::runtime_error when the program
// cannot be started or waited for.
ChildResult runChild(const std::filesystem::path& program,
                     const std::vector<std::string>& arguments,
                     const std::filesystem::path& workingFolder,
                     const std::filesystem::path& logFile);

// This process's resident memory now, in KiB, or 0 where the platform does not tell. A child
// started by fork counts this much as its own until it execs, so it is the floor under any peak
// that runChild reports.
long currentResidentKiB();

}  // namespace quenbrax::bench
