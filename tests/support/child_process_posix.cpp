#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "child_process.h"
#include "xlsx_fixture.h"

namespace quenbrax::testing {

ChildOutcome runChild(const std::filesystem::path& program,
                      const std::vector<std::string>& arguments,
                      const std::filesystem::path& workingDir, const std::filesystem::path& scratch,
                      const ChildLimits& limits) {
  const std::filesystem::path outPath = scratch / "child-stdout.txt";
  const std::filesystem::path errPath = scratch / "child-stderr.txt";
  std::vector<std::string> argv = {program.string()};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<char*> pointers;
  for (std::string& argument : argv) pointers.push_back(argument.data());
  pointers.push_back(nullptr);

  // Under a file size limit the child's standard output and error go through pipes, which the
  // limit does not cover; the parent copies them into the files once the child has ended.
  const bool piped = limits.maxFileBytes >= 0;
  int outPipe[2] = {-1, -1};
  int errPipe[2] = {-1, -1};
  if (piped && (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0)) {
    throw std::runtime_error("pipe failed");
  }
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // In the child only async-signal-safe calls until exec; any failure ends it with 127.
    const int in = ::open("/dev/null", O_RDONLY);
    const int out =
        piped ? outPipe[1] : ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err =
        piped ? errPipe[1] : ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 ||
        ::dup2(err, 2) < 0 || ::chdir(workingDir.c_str()) != 0) {
      ::_exit(127);
    }
    if (limits.maxFileBytes >= 0) {
      // Ignored, SIGXFSZ no longer kills the writer: its write() fails with EFBIG instead.
      ::signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{static_cast<rlim_t>(limits.maxFileBytes),
                         static_cast<rlim_t>(limits.maxFileBytes)};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(127);
    }
    // A pending alarm survives execv(); SIGALRM's default action ends the program.
    if (limits.killAfterSeconds > 0) {
      ::signal(SIGALRM, SIG_DFL);
      ::alarm(limits.killAfterSeconds);
    }
    ::execv(pointers[0], pointers.data());
    ::_exit(127);
  }
  std::string pipedOut;
  std::string pipedErr;
  if (piped) {
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    // Both texts are short (a path, one failure line), far below what a pipe buffers.
    for (const auto& [fd, text] : {std::pair{errPipe[0], &pipedErr}, {outPipe[0], &pipedOut}}) {
      char buffer[4096];
      for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        text->append(buffer, static_cast<std::size_t>(got));
      }
      ::close(fd);
    }
    writeFile(outPath, pipedOut);
    writeFile(errPath, pipedErr);
  }
  int status = 0;
  rusage usage{};
  pid_t waited;
  do {
    waited = ::wait4(pid, &status, 0, &usage);
  } while (waited < 0 && errno == EINTR);
  if (waited != pid) throw std::runtime_error("wait4 failed");
  ChildOutcome outcome;
  if (WIFEXITED(status)) outcome.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
  outcome.peakRssKiB = usage.ru_maxrss;
  outcome.out = readFile(outPath);
  outcome.err = readFile(errPath);
  return outcome;
}

}  // namespace quenbrax::testing
