// A Windows command line that gives a program exactly the arguments meant, as the C runtime's
// parser (and CommandLineToArgvW) splits it: an argument with a blank, a tab or a quote, or an
// empty one, is quoted; a quote inside is escaped with a backslash, and the backslashes before a
// quote or the closing quote are doubled. Pure text, so that it is tested on every platform.
#pragma once

#include <string>
#include <vector>

namespace quenbrax {

// The arguments, the program's own path first, joined into one command line.
std::wstring windowsCommandLine(const std::vector<std::wstring>& arguments);

}  // namespace quenbrax
