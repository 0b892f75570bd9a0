#include "cli/console.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "xlsx_fixture.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>
#endif

namespace quenbrax {
namespace {

using testing::readFile;
using testing::TempDir;

const std::string kText = "C:\\vzorci \xC4\x8D\xC5\xA1\xC5\xBE\\ID_V-7-row_12.phrq\n";  // čšž

// A file (as when the output is redirected) receives the UTF-8 bytes unchanged and is no console.
TEST(Console, AFileReceivesTheUtf8BytesUnchanged) {
  TempDir dir;
  const std::filesystem::path path = dir / "out.txt";
#if defined(_WIN32)
  std::FILE* file = ::_wfopen(path.c_str(), L"wb");
#else
  std::FILE* file = std::fopen(path.c_str(), "wb");
#endif
  ASSERT_NE(file, nullptr);
  EXPECT_FALSE(cli::isConsole(file));
  cli::writeText(file, "first ");
  cli::writeText(file, kText);
  std::fclose(file);
  EXPECT_EQ(readFile(path), "first " + kText);
}

#if defined(_WIN32)

// A pipe is no console either: its reader gets the UTF-8 bytes.
TEST(Console, APipeReceivesTheUtf8BytesUnchanged) {
  int ends[2];
  ASSERT_EQ(::_pipe(ends, 4096, _O_BINARY), 0);
  std::FILE* writer = ::_fdopen(ends[1], "wb");
  ASSERT_NE(writer, nullptr);
  EXPECT_FALSE(cli::isConsole(writer));
  cli::writeText(writer, kText);
  std::fclose(writer);
  std::string got;
  char buffer[256];
  for (int n; (n = ::_read(ends[0], buffer, sizeof buffer)) > 0;) got.append(buffer, n);
  ::_close(ends[0]);
  EXPECT_EQ(got, kText);
}

// The null device is a character device, which _isatty() takes for a terminal; it is no console.
TEST(Console, TheNullDeviceIsNoConsole) {
  std::FILE* null = ::_wfopen(L"NUL", L"wb");
  ASSERT_NE(null, nullptr);
  EXPECT_FALSE(cli::isConsole(null));
  std::fclose(null);
}

// A console receives the text as UTF-16, so that it shows each character whatever its code page:
// read back from the console's screen, the characters are those of the text.
TEST(Console, AConsoleShowsEveryCharacterWhateverItsCodePage) {
  DWORD mode = 0;
  if (!::GetConsoleMode(::GetStdHandle(STD_OUTPUT_HANDLE), &mode)) {
    // Started without a console (by a test runner, say): a console of its own.
    ::FreeConsole();
    ::AllocConsole();
  }
  const HANDLE buffer =
      ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
  if (buffer == INVALID_HANDLE_VALUE || !::GetConsoleMode(buffer, &mode)) {
    // Wine has no console for a process without a terminal; ctest runs this test again in one,
    // where it must have one.
    if (std::getenv("QUENBRAX_TEST_IN_A_CONSOLE") != nullptr) FAIL() << "no console";
    GTEST_SKIP() << "no console can be had here (error " << ::GetLastError() << ")";
  }
  CONSOLE_SCREEN_BUFFER_INFO info{};
  ASSERT_TRUE(::GetConsoleScreenBufferInfo(buffer, &info)) << ::GetLastError();
  const COORD start = info.dwCursorPosition;
  // A code page in which č, š and ž have no narrow form.
  const UINT codePage = ::GetConsoleOutputCP();
  ::SetConsoleOutputCP(437);
  const int descriptor = ::_open_osfhandle(reinterpret_cast<intptr_t>(buffer), _O_WRONLY);
  ASSERT_NE(descriptor, -1);
  std::FILE* console = ::_fdopen(descriptor, "w");
  ASSERT_NE(console, nullptr);
  EXPECT_TRUE(cli::isConsole(console));
  cli::writeText(console, "vzorci \xC4\x8D\xC5\xA1\xC5\xBE");

  wchar_t shown[10] = {};
  DWORD read = 0;
  ASSERT_TRUE(::ReadConsoleOutputCharacterW(buffer, shown, 10, start, &read)) << ::GetLastError();
  EXPECT_EQ(std::wstring(shown, read).substr(0, 10), L"vzorci \u010D\u0161\u017E");
  std::fclose(console);
  ::SetConsoleOutputCP(codePage);
}

#else

// A terminal is a console; it too receives the UTF-8 bytes, which it shows as such.
TEST(Console, ATerminalReceivesTheUtf8Bytes) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  std::FILE* terminal = ::fdopen(slave, "w");
  ASSERT_NE(terminal, nullptr);
  EXPECT_TRUE(cli::isConsole(terminal));
  cli::writeText(terminal, "\xC4\x8D\xC5\xA1\xC5\xBE");
  std::fflush(terminal);
  char got[16] = {};
  const ssize_t n = ::read(master, got, sizeof got);
  std::fclose(terminal);
  ::close(master);
  EXPECT_EQ(std::string(got, n > 0 ? static_cast<std::size_t>(n) : 0), "\xC4\x8D\xC5\xA1\xC5\xBE");
}

#endif

}  // namespace
}  // namespace quenbrax
