// Puts one more line into a closed output file after its first line. The lines that follow are
// copied behind it into a new file beside the output, which then takes the output's place: until
// then the output holds what it held, and a failure on the way leaves it so, with the new file
// removed again.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "files/file_system.h"

namespace quenbrax {

// The new file's name beside `output`: the output's name with ".tmp" added.
std::filesystem::path insertionPathOf(const std::filesystem::path& output);

// Puts `line` and CR LF after the first line feed of `output` (at its end when it has none).
// `line` may hold several lines, separated by CR LF.
// Fails with kOutputNotCreated when the new file cannot be created (a file of its name is there
// already, say) and with kOutputWriteFailed when reading, writing or replacing fails.
void insertLineAfterFirst(FileSystem& fs, const std::filesystem::path& output,
                          std::string_view line);

}  // namespace quenbrax
