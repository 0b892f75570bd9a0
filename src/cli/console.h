// The program's standard output and error as the user sees them. The program's texts are UTF-8.
// A Windows console shows UTF-16, whatever its code page, so there the text is written to it as
// UTF-16; a pipe or a file, and every stream on POSIX, receives the UTF-8 bytes unchanged.
#pragma once

#include <cstdio>
#include <string_view>

namespace quenbrax::cli {

// True when `stream` is a terminal (on Windows a console); false for a file, a pipe or the null
// device.
bool isConsole(std::FILE* stream);

// Writes the UTF-8 text `utf8` to `stream`, as standard output or error; like printf, a failed
// write is not reported.
void writeText(std::FILE* stream, std::string_view utf8);

}  // namespace quenbrax::cli
