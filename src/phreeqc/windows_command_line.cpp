#include "phreeqc/windows_command_line.h"

#include <string>
#include <vector>

namespace quenbrax {

namespace {

void appendQuoted(std::wstring& line, const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line += argument;
    return;
  }
  line += L'"';
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    if (c == L'"') {
      // The backslashes before a quote are doubled, and the quote itself escaped.
      line.append(backslashes * 2 + 1, L'\\');
    } else {
      line.append(backslashes, L'\\');
    }
    backslashes = 0;
    line += c;
  }
  // Before the closing quote the backslashes are doubled, so that none escapes it.
  line.append(backslashes * 2, L'\\');
  line += L'"';
}

}  // namespace

std::wstring windowsCommandLine(const std::vector<std::wstring>& arguments) {
  std::wstring line;
  for (const std::wstring& argument : arguments) {
    if (!line.empty()) line += L' ';
    appendQuoted(line, argument);
  }
  return line;
}

}  // namespace quenbrax
