#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "cli/console.h"

namespace quenbrax::cli {

namespace {

// The console behind `stream`, or nullptr when it is a file, a pipe or a device. _isatty() is no
// test: it is true for the null device as well.
HANDLE consoleOf(std::FILE* stream) {
  const intptr_t handle = ::_get_osfhandle(::_fileno(stream));
  if (handle == -1) return nullptr;
  DWORD mode = 0;
  if (!::GetConsoleMode(reinterpret_cast<HANDLE>(handle), &mode)) return nullptr;
  return reinterpret_cast<HANDLE>(handle);
}

std::wstring utf16Of(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int size = static_cast<int>(utf8.size());
  const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring text(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, text.data(), length);
  return text;
}

}  // namespace

bool isConsole(std::FILE* stream) { return consoleOf(stream) != nullptr; }

void writeText(std::FILE* stream, std::string_view utf8) {
  const HANDLE console = consoleOf(stream);
  if (console == nullptr) {
    std::fwrite(utf8.data(), 1, utf8.size(), stream);
    return;
  }
  // What the stream has buffered goes first, so that the order of the texts holds.
  std::fflush(stream);
  const std::wstring text = utf16Of(utf8);
  std::size_t done = 0;
  while (done < text.size()) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size() - done, 16384));
    if (!::WriteConsoleW(console, text.data() + done, chunk, &written, nullptr) || written == 0) {
      return;
    }
    done += written;
  }
}

}  // namespace quenbrax::cli
