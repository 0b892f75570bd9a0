// The POSIX process runner: fork, then in the child only async-signal-safe calls up to execv;
// the child leads a process group of its own, so that ending the group ends whatever it started.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "phreeqc/process_runner.h"

namespace quenbrax {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds kAskEvery{50};
// How long the pipes are still read after the program has ended, should something it started
// hold them open.
constexpr std::chrono::milliseconds kDrainAfterEnd{1000};

class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() { reset(); }
  int get() const { return fd_; }
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

bool makePipe(Descriptor& readEnd, Descriptor& writeEnd) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  readEnd.reset(fds[0]);
  writeEnd.reset(fds[1]);
  return true;
}

std::string reason(int error) { return std::system_category().message(error); }

// Waits for the child to end; its status, or -1 when it cannot be waited for.
int waitFor(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return status;
}

void recordStatus(int status, ProcessOutcome& outcome) {
  if (WIFEXITED(status)) {
    outcome.end = ProcessOutcome::End::kExited;
    outcome.exitCode = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    outcome.end = ProcessOutcome::End::kSignalled;
    outcome.signal = WTERMSIG(status);
  }
}

class PosixProcessRunner : public ProcessRunner {
 public:
  ProcessOutcome run(const ProcessRequest& request) override {
    ProcessOutcome outcome;
    // Everything the child needs is made before fork: after it only async-signal-safe calls.
    const std::string program = request.program.string();
    const std::string folder = request.workingFolder.string();
    std::vector<std::string> arguments{program};
    for (const std::filesystem::path& argument : request.arguments) {
      arguments.push_back(argument.string());
    }
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    Descriptor input(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    Descriptor outRead, outWrite, errRead, errWrite, execRead, execWrite;
    if (input.get() < 0 || !makePipe(outRead, outWrite) || !makePipe(errRead, errWrite) ||
        !makePipe(execRead, execWrite)) {
      outcome.startError = reason(errno);
      return outcome;
    }

    const pid_t pid = ::fork();
    if (pid < 0) {
      outcome.startError = reason(errno);
      return outcome;
    }
    if (pid == 0) {
      ::setpgid(0, 0);
      ::signal(SIGPIPE, SIG_DFL);
      sigset_t none;
      sigemptyset(&none);
      ::sigprocmask(SIG_SETMASK, &none, nullptr);
      int error = 0;
      if (::dup2(input.get(), 0) < 0 || ::dup2(outWrite.get(), 1) < 0 ||
          ::dup2(errWrite.get(), 2) < 0) {
        error = errno;
      } else if (::chdir(folder.c_str()) != 0) {
        error = errno;
      } else {
        ::execv(program.c_str(), argv.data());
        error = errno;
      }
      // The parent learns why through the pipe that exec would have closed.
      [[maybe_unused]] const ssize_t written = ::write(execWrite.get(), &error, sizeof error);
      ::_exit(127);
    }
    ::setpgid(pid, pid);  // as the child does, so that neither depends on which runs first
    input.reset();
    outWrite.reset();
    errWrite.reset();
    execWrite.reset();

    int error = 0;
    ssize_t got;
    do {
      got = ::read(execRead.get(), &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    if (got == static_cast<ssize_t>(sizeof error)) {
      waitFor(pid);
      outcome.startError = reason(error);
      return outcome;
    }

    watch(pid, request, outRead, errRead, outcome);
    return outcome;
  }

 private:
  // Reads both pipes while the child runs, ends it at the time limit or a stop, and records how
  // it ended.
  static void watch(pid_t pid, const ProcessRequest& request, Descriptor& outRead,
                    Descriptor& errRead, ProcessOutcome& outcome) {
    const Clock::time_point deadline = Clock::now() + request.timeLimit;
    Clock::time_point nextAsk = Clock::now() + kAskEvery;
    Clock::time_point endedAt{};
    bool ended = false;
    int status = 0;
    std::vector<char> buffer(64 * 1024);
    while (true) {
      if (!ended) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) {
          ended = true;
          endedAt = Clock::now();
        }
      }
      const bool pipesOpen = outRead.get() >= 0 || errRead.get() >= 0;
      if (ended && (!pipesOpen || Clock::now() - endedAt > kDrainAfterEnd)) break;

      const Clock::time_point now = Clock::now();
      if (!ended && now >= deadline) {
        endGroup(pid, ProcessOutcome::End::kTimedOut, outcome);
        return;
      }
      if (!ended && request.keepGoing && now >= nextAsk) {
        nextAsk = now + kAskEvery;
        if (!request.keepGoing()) {
          endGroup(pid, ProcessOutcome::End::kStopped, outcome);
          return;
        }
      }

      pollfd fds[2];
      nfds_t count = 0;
      for (Descriptor* pipe : {&outRead, &errRead}) {
        if (pipe->get() >= 0) fds[count++] = {pipe->get(), POLLIN, 0};
      }
      // Short waits: the child's end is noticed by waitpid, not by a signal.
      const auto wait = std::chrono::milliseconds(count == 0 ? 10 : 20);
      if (count == 0) {
        ::poll(nullptr, 0, static_cast<int>(wait.count()));
        continue;
      }
      // A failed poll (a signal, or no memory for it) is tried again; the time limit still holds.
      if (::poll(fds, count, static_cast<int>(wait.count())) < 0) continue;
      for (nfds_t i = 0; i < count; ++i) {
        if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
        Descriptor& pipe = fds[i].fd == outRead.get() ? outRead : errRead;
        const ssize_t got = ::read(pipe.get(), buffer.data(), buffer.size());
        if (got > 0) {
          keep(outcome, request.screenLimit, buffer.data(), static_cast<std::size_t>(got));
        } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
          pipe.reset();
        }
      }
    }
    // The program has ended; what still holds its pipes open is something it started, and is
    // ended with its group.
    if (outRead.get() >= 0 || errRead.get() >= 0) ::kill(-pid, SIGKILL);
    recordStatus(status, outcome);
  }

  static void keep(ProcessOutcome& outcome, std::size_t limit, const char* bytes,
                   std::size_t size) {
    outcome.screenBytes += size;
    if (outcome.screen.size() < limit) {
      outcome.screen.append(bytes, std::min(size, limit - outcome.screen.size()));
    }
  }

  // Ends the child's process group and waits for the child.
  static void endGroup(pid_t pid, ProcessOutcome::End end, ProcessOutcome& outcome) {
    ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL);
    waitFor(pid);
    outcome.end = end;
  }
};

}  // namespace

ProcessRunner& platformProcessRunner() {
  static PosixProcessRunner runner;
  return runner;
}

std::vector<std::filesystem::path> programSearchFolders() {
  std::vector<std::filesystem::path> folders;
  const char* path = std::getenv("PATH");
  if (path == nullptr) return folders;
  std::string_view rest = path;
  while (true) {
    const std::size_t colon = rest.find(':');
    const std::string_view folder = rest.substr(0, colon);
    // An empty entry is the current folder, by the shell's rule.
    folders.emplace_back(folder.empty() ? std::string_view(".") : folder);
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return folders;
}

std::filesystem::path programFileName(const std::filesystem::path& name) { return name; }

bool isRunnableFile(const std::filesystem::path& path) {
  struct stat status;
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

std::vector<std::filesystem::path> usualProgramLocations(const std::string&) { return {}; }

}  // namespace quenbrax
