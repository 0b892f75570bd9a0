/*
 * Asks isatty about the stream's descriptor and sends text through stdio's buffer unconverted.
 */
#include <unistd.h>

#include "cli/console.h"

namespace quenbrax::cli {

bool isConsole(std::FILE* stream) { return ::isatty(::fileno(stream)) != 0; }

void writeText(std::FILE* stream, std::string_view utf8) {
  std::fwrite(utf8.data(), 1, utf8.size(), stream);
}

}  // namespace quenbrax::cli
