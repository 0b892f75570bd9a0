// The Windows process runner: CreateProcessW with a quoted UTF-16 command line and the program's
// path given apart, so that nothing is looked up and no shell is involved. The process is put in
// a job object before it runs, so that ending the job ends whatever it started; it inherits only
// its three standard handles. Two threads read its standard output and error.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "phreeqc/process_runner.h"
#include "phreeqc/windows_command_line.h"

namespace quenbrax {

namespace {

using Clock = std::chrono::steady_clock;

// Length of one wait on the process in run(), and so how late a time limit or a stop can be
// noticed. With a limit of 120 ms the checks after about 50 and 100 ms pass, and the one after
// about 150 ms ends the process.
constexpr std::chrono::milliseconds kAskEvery{50};

// Sole owner of a Windows handle, closed when the object goes out of scope, which covers the early
// returns of run(). Copying is deleted because two owners would close the same handle twice.
class Handle {
 public:
  Handle() = default;
  explicit Handle(HANDLE handle) : handle_(handle) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() { reset(); }
  HANDLE get() const { return handle_; }
  // For calls that store a new handle through a pointer, such as CreatePipe. What was held before
  // is closed first, or it would leak when overwritten.
  HANDLE* out() {
    reset();
    return &handle_;
  }
  // Both values are tested because the API has two ways to say "no handle": CreateFileW fails with
  // INVALID_HANDLE_VALUE, CreateJobObjectW with null.
  bool valid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
  void reset() {
    if (valid()) CloseHandle(handle_);
    handle_ = nullptr;
  }

 private:
  HANDLE handle_ = nullptr;
};

// Has to be called directly after the call that failed, since a later API call may overwrite the
// thread's last error.
std::string lastErrorText() {
  return std::system_category().message(static_cast<int>(GetLastError()));
}

// What both reading threads put together, in the order it came.
class Screen {
 public:
  explicit Screen(std::size_t limit) : limit_(limit) {}
  void keep(const char* bytes, std::size_t size) {
    const std::lock_guard<std::mutex> lock(mutex_);
    bytes_ += size;
    // The size test comes first so that the unsigned subtraction cannot wrap. With a limit of 10
    // and 8 bytes held, a chunk of 5 adds 2 to the text and 5 to the count, giving 10 kept of 13
    // printed.
    if (text_.size() < limit_) text_.append(bytes, std::min(size, limit_ - text_.size()));
  }
  void moveTo(ProcessOutcome& outcome) {
    const std::lock_guard<std::mutex> lock(mutex_);
    outcome.screen = std::move(text_);
    outcome.screenBytes = bytes_;
  }

 private:
  std::mutex mutex_;
  std::size_t limit_;
  std::size_t bytes_ = 0;
  std::string text_;
};

// Body of a reading thread, one per pipe. ReadFile blocks until bytes arrive and fails once the
// last write end is closed, which is what ends the loop.
void readAll(HANDLE pipe, Screen& screen) {
  std::vector<char> buffer(64 * 1024);
  DWORD got = 0;
  while (ReadFile(pipe, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr) &&
         got > 0) {
    screen.keep(buffer.data(), got);
  }
}

class WindowsProcessRunner : public ProcessRunner {
 public:
  // Sets up pipes, handle list and job, creates the process suspended, and resumes it once it is
  // in the job and both readers run. A failure on the way returns with startError set and `end`
  // still at its initial kNotStarted.
  ProcessOutcome run(const ProcessRequest& request) override {
    ProcessOutcome outcome;
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    Handle outRead, outWrite, errRead, errWrite;
    // CreatePipe makes both ends inheritable here, so the flag is taken off the read ends again,
    // which stay with this process.
    if (!CreatePipe(outRead.out(), outWrite.out(), &inheritable, 0) ||
        !CreatePipe(errRead.out(), errWrite.out(), &inheritable, 0) ||
        !SetHandleInformation(outRead.get(), HANDLE_FLAG_INHERIT, 0) ||
        !SetHandleInformation(errRead.get(), HANDLE_FLAG_INHERIT, 0)) {
      outcome.startError = lastErrorText();
      return outcome;
    }
    Handle input(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                             OPEN_EXISTING, 0, nullptr));
    if (!input.valid()) {
      outcome.startError = lastErrorText();
      return outcome;
    }

    // Only the three standard handles are inherited.
    HANDLE inherited[] = {input.get(), outWrite.get(), errWrite.get()};
    SIZE_T attributesSize = 0;
    // This first call only asks how many bytes the list needs. It is expected to fail, so its
    // result is not looked at.
    InitializeProcThreadAttributeList(nullptr, 1, 0, &attributesSize);
    std::vector<char> attributesBytes(attributesSize);
    auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributesBytes.data());
    if (!InitializeProcThreadAttributeList(attributes, 1, 0, &attributesSize)) {
      outcome.startError = lastErrorText();
      return outcome;
    }
    // Declared after attributesBytes and therefore destroyed before it: the list is deleted while
    // its storage still exists, on early returns too.
    struct AttributesEnd {
      LPPROC_THREAD_ATTRIBUTE_LIST list;
      ~AttributesEnd() { DeleteProcThreadAttributeList(list); }
    } attributesEnd{attributes};
    // The list keeps a pointer to `inherited`, not a copy, so that array must outlive the list.
    if (!UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                                   sizeof inherited, nullptr, nullptr)) {
      outcome.startError = lastErrorText();
      return outcome;
    }

    STARTUPINFOEXW startup{};
    // The size is that of the extended structure. Together with EXTENDED_STARTUPINFO_PRESENT it
    // makes CreateProcessW read lpAttributeList.
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = input.get();
    startup.StartupInfo.hStdOutput = outWrite.get();
    startup.StartupInfo.hStdError = errWrite.get();
    startup.lpAttributeList = attributes;

    std::vector<std::wstring> arguments{request.program.wstring()};
    for (const std::filesystem::path& argument : request.arguments) {
      arguments.push_back(argument.wstring());
    }
    // Not const, because CreateProcessW may write into the command line buffer it is given.
    std::wstring commandLine = windowsCommandLine(arguments);
    const std::wstring program = request.program.wstring();
    const std::wstring folder = request.workingFolder.wstring();

    Handle job(CreateJobObjectW(nullptr, nullptr));
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    // Closing the last handle to the job ends what is still in it, so the processes do not outlive
    // this program if it dies during a run.
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!job.valid() || !SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation,
                                                 &limits, sizeof limits)) {
      outcome.startError = lastErrorText();
      return outcome;
    }

    PROCESS_INFORMATION process{};
    // Suspended, because a process started by the child before it joined the job would lie outside
    // it. Inheritance must be TRUE for the handle list to take effect; the list then narrows it.
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                        CREATE_SUSPENDED | CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT |
                            EXTENDED_STARTUPINFO_PRESENT,
                        nullptr, folder.c_str(), &startup.StartupInfo, &process)) {
      outcome.startError = lastErrorText();
      return outcome;
    }
    Handle processHandle(process.hProcess);
    Handle threadHandle(process.hThread);
    if (!AssignProcessToJobObject(job.get(), processHandle.get())) {
      outcome.startError = lastErrorText();
      // The process is not in the job, so closing the job would not end it. It is still suspended
      // and has to be terminated by its own handle.
      TerminateProcess(processHandle.get(), 1);
      WaitForSingleObject(processHandle.get(), INFINITE);
      return outcome;
    }
    // The child holds the write ends now; with ours closed, the readers see the end of the
    // pipes once every process of the job has ended.
    input.reset();
    outWrite.reset();
    errWrite.reset();

    Screen screen(request.screenLimit);
    // Two threads, because reading one pipe to its end first could leave the program blocked on
    // the other once that is full.
    std::thread outReader(readAll, outRead.get(), std::ref(screen));
    std::thread errReader(readAll, errRead.get(), std::ref(screen));
    ResumeThread(threadHandle.get());

    // The time limit counts from the resume, so the setup above is not charged to the program.
    const Clock::time_point deadline = Clock::now() + request.timeLimit;
    ProcessOutcome::End end = ProcessOutcome::End::kExited;
    // A process that ends during a wait leaves the loop as kExited, even if the deadline passed in
    // that same wait. When the limit is reached, keepGoing is no longer asked.
    while (WaitForSingleObject(processHandle.get(), static_cast<DWORD>(kAskEvery.count())) ==
           WAIT_TIMEOUT) {
      if (Clock::now() >= deadline) {
        end = ProcessOutcome::End::kTimedOut;
        break;
      }
      if (request.keepGoing && !request.keepGoing()) {
        end = ProcessOutcome::End::kStopped;
        break;
      }
    }
    if (end != ProcessOutcome::End::kExited) {
      TerminateJobObject(job.get(), 1);
      // Termination is only requested by the call above, so the process is waited for before going
      // on. exitCode stays -1 in this case.
      WaitForSingleObject(processHandle.get(), INFINITE);
    } else {
      DWORD code = 0;
      GetExitCodeProcess(processHandle.get(), &code);
      // Windows codes are unsigned 32-bit, so a crash shows as a negative number: 0xC0000005
      // becomes -1073741819. It is still reported as kExited, as this runner does not set
      // kSignalled.
      outcome.exitCode = static_cast<int>(code);
    }
    // Whatever the program started and left behind is ended with the job, so the pipes close.
    TerminateJobObject(job.get(), 1);
    // Both joins come before moveTo(), so that the last bytes are in the text, and before the
    // pipes and `screen` go out of scope.
    outReader.join();
    errReader.join();
    screen.moveTo(outcome);
    outcome.end = end;
    return outcome;
  }
};

// An unset variable gives an empty path, which the callers below take as nothing to look at.
std::filesystem::path environmentPath(const wchar_t* name) {
  const wchar_t* value = _wgetenv(name);
  return value == nullptr ? std::filesystem::path() : std::filesystem::path(value);
}

}  // namespace

ProcessRunner& platformProcessRunner() {
  static WindowsProcessRunner runner;
  return runner;
}

std::vector<std::filesystem::path> programSearchFolders() {
  std::vector<std::filesystem::path> folders;
  const std::wstring path = environmentPath(L"PATH").wstring();
  std::size_t start = 0;
  // The bound includes path.size() so that a last entry is handled like the others. `A;;"B"` gives
  // A and B: unlike on POSIX, an empty entry is dropped.
  while (start <= path.size()) {
    std::size_t end = path.find(L';', start);
    if (end == std::wstring::npos) end = path.size();
    std::wstring folder = path.substr(start, end - start);
    // A folder in quotes, as some installers write them.
    if (folder.size() >= 2 && folder.front() == L'"' && folder.back() == L'"') {
      folder = folder.substr(1, folder.size() - 2);
    }
    if (!folder.empty()) folders.emplace_back(folder);
    start = end + 1;
  }
  return folders;
}

std::filesystem::path programFileName(const std::filesystem::path& name) {
  // Appends instead of replacing an extension, so a dot in the name survives: "tool-1.2" becomes
  // "tool-1.2.exe".
  return std::filesystem::path(name).concat(".exe");
}

bool isRunnableFile(const std::filesystem::path& path) {
  std::error_code error;
  // Only the file type is tested here, with no check of a permission to run. The error_code
  // overload makes an unreachable path false instead of throwing.
  return std::filesystem::is_regular_file(path, error);
}

std::vector<std::filesystem::path> usualProgramLocations(const std::string& name) {
  // The USGS batch version installs as <Program Files>\USGS\phreeqc-<version>\bin\phreeqc.exe,
  // with its databases in <Program Files>\USGS\phreeqc-<version>\database.
  std::vector<std::filesystem::path> found;
  // Two of these variables can name the same folder, hence the search in `found` before a
  // candidate is added.
  for (const wchar_t* variable : {L"ProgramFiles", L"ProgramFiles(x86)", L"ProgramW6432"}) {
    const std::filesystem::path programFiles = environmentPath(variable);
    if (programFiles.empty()) continue;
    std::error_code error;
    std::vector<std::filesystem::path> versions;
    // A missing USGS folder sets `error`, and the loop ends without a pass.
    for (std::filesystem::directory_iterator it(programFiles / "USGS", error), end;
         !error && it != end; it.increment(error)) {
      const std::filesystem::path candidate = it->path() / "bin" / programFileName(name);
      if (isRunnableFile(candidate) &&
          std::find(found.begin(), found.end(), candidate) == found.end()) {
        versions.push_back(candidate);
      }
    }
    // Newest first by the folder's name; "phreeqc-3.8.6-17100-x64" after "phreeqc-3.7.3-15968".
    std::sort(versions.begin(), versions.end(), [](const auto& a, const auto& b) {
      // Two steps up lead from the program file through "bin" to the version folder, whose name is
      // compared.
      return a.parent_path().parent_path().filename() > b.parent_path().parent_path().filename();
    });
    found.insert(found.end(), versions.begin(), versions.end());
  }
  return found;
}

}  // namespace quenbrax
