// runChild on Windows: CreateProcessW with a UTF-16 command line quoted as the C runtime parses
// it, standard output and error into files, the kill timer as a wait with a time-out.
#include <windows.h>
// After windows.h: K32GetProcessMemoryInfo, which kernel32 holds.
#define PSAPI_VERSION 2
#include <psapi.h>

#include <stdexcept>
#include <string>

#include "child_process.h"
#include "xlsx_fixture.h"

namespace quenbrax::testing {

namespace {

std::wstring wide(const std::string& utf8) {
  const std::u8string text(utf8.begin(), utf8.end());
  return std::filesystem::path(text).native();
}

// `argument` quoted so that CommandLineToArgvW and the C runtime give it back unchanged:
// backslashes are literal except before a quote, where they and the quote are escaped.
std::wstring quoted(const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    return argument;
  }
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    if (c == L'"')
      out.append(backslashes * 2 + 1, L'\\');
    else
      out.append(backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, L'\\');
  out += L'"';
  return out;
}

HANDLE inheritable(const std::filesystem::path& path, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES attributes{sizeof attributes, nullptr, TRUE};
  const HANDLE handle = ::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      &attributes, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    throw std::runtime_error("cannot open " + path.string() + " for the child");
  }
  return handle;
}

}  // namespace

ChildOutcome runChild(const std::filesystem::path& program,
                      const std::vector<std::string>& arguments,
                      const std::filesystem::path& workingDir, const std::filesystem::path& scratch,
                      const ChildLimits& limits) {
  if (limits.maxFileBytes >= 0) {
    throw std::runtime_error("a limit on the size of the child's files is POSIX only");
  }
  const std::filesystem::path outPath = scratch / "child-stdout.txt";
  const std::filesystem::path errPath = scratch / "child-stderr.txt";
  std::wstring commandLine = quoted(program.native());
  for (const std::string& argument : arguments) commandLine += L" " + quoted(wide(argument));

  const HANDLE in = inheritable(L"NUL", GENERIC_READ, OPEN_EXISTING);
  const HANDLE out = inheritable(outPath, GENERIC_WRITE, CREATE_ALWAYS);
  const HANDLE err = inheritable(errPath, GENERIC_WRITE, CREATE_ALWAYS);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION process{};
  const BOOL started =
      ::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                       CREATE_NO_WINDOW, nullptr, workingDir.c_str(), &startup, &process);
  ::CloseHandle(in);
  ::CloseHandle(out);
  ::CloseHandle(err);
  if (!started) throw std::runtime_error("CreateProcessW failed for " + program.string());

  ChildOutcome outcome;
  const DWORD wait = limits.killAfterSeconds > 0 ? limits.killAfterSeconds * 1000 : INFINITE;
  if (::WaitForSingleObject(process.hProcess, wait) == WAIT_TIMEOUT) {
    // What SIGALRM is to the POSIX runner: the child was ended by the kill timer.
    ::TerminateProcess(process.hProcess, 1);
    ::WaitForSingleObject(process.hProcess, INFINITE);
    outcome.signal = 14;
  } else {
    DWORD code = 0;
    ::GetExitCodeProcess(process.hProcess, &code);
    outcome.exitCode = static_cast<int>(code);
  }
  PROCESS_MEMORY_COUNTERS memory{};
  if (::K32GetProcessMemoryInfo(process.hProcess, &memory, sizeof memory)) {
    outcome.peakRssKiB = static_cast<long long>(memory.PeakWorkingSetSize / 1024);
  }
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  outcome.out = readFile(outPath);
  outcome.err = readFile(errPath);
  return outcome;
}

}  // namespace quenbrax::testing
