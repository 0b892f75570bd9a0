// Where output lines go. Each line is followed by CR LF. A write that fails throws
// Failure(kOutputWriteFailed); nothing is ever read back.
#pragma once

#include <string_view>

namespace quenbrax {

class LineSink {
 public:
  virtual ~LineSink() = default;
  // Writes `line` and then CR LF.
  virtual void writeLine(std::string_view line) = 0;
};

}  // namespace quenbrax
