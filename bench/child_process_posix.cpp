/*
 * Forks a child that redirects its output, changes folder and becomes the program, while the
 * parent waits and turns the kernel's status and usage into a result. Separately, /proc gives this
 * process's own resident size to compare with a child's peak.
 */
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "child_process.h"

namespace quenbrax::bench {

ChildResult runChild(const std::filesystem::path& program,
                     const std::vector<std::string>& arguments,
                     const std::filesystem::path& workingFolder,
                     const std::filesystem::path& logFile) {
  // Everything the child needs is prepared before fork: after it, only async-signal-safe calls.
  const std::string programName = program.string();
  const std::string folderName = workingFolder.string();
  const std::string logName = logFile.string();
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(programName.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error(std::string("fork failed: ") + std::strerror(errno));
  if (pid == 0) {
    // Opened before chdir, so a relative log path starts from the parent's folder, but a relative
    // program path from the new one.
    const int log = open(logName.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (log < 0 || dup2(log, STDOUT_FILENO) < 0 || dup2(log, STDERR_FILENO) < 0 ||
        chdir(folderName.c_str()) != 0) {
      // Unlike exit, _exit does not run the exit handlers or flush the stdio buffers copied from
      // the parent.
      _exit(127);
    }
    execv(programName.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  pid_t waited;
  do {
    // wait4 gives this child's usage alone; an interrupting signal only repeats the wait.
    waited = wait4(pid, &status, 0, &usage);
  } while (waited < 0 && errno == EINTR);
  if (waited != pid) throw std::runtime_error(std::string("wait4 failed: ") + std::strerror(errno));

  ChildResult result;
  result.exited = WIFEXITED(status);
  result.exitCode = result.exited ? WEXITSTATUS(status) : WTERMSIG(status);
  result.peakResidentKiB = usage.ru_maxrss;  // Linux reports KiB
  return result;
}

long currentResidentKiB() {
  // /proc/self/statm: total and resident size, in pages.
  std::ifstream statm("/proc/self/statm");
  long totalPages = 0;
  long residentPages = 0;
  if (!(statm >> totalPages >> residentPages)) return 0;
  // With 4096-byte pages the factor is 4: 500 pages give 2000 KiB.
  return residentPages * (sysconf(_SC_PAGESIZE) / 1024);
}

}  // namespace quenbrax::bench
