// Output lines written to a WritableFile: each line and its CR LF go out in one write, so a file
// whose write fails keeps every whole line before the failing one. The sink does not own the
// file and never closes it.
#pragma once

#include <string>
#include <string_view>

#include "files/file_system.h"
#include "phreeqc/line_sink.h"

namespace quenbrax {

class FileLineSink : public LineSink {
 public:
  explicit FileLineSink(WritableFile& file) : file_(file) {}

  // Writes `line` and CR LF; fails as WritableFile::write does (kOutputWriteFailed).
  void writeLine(std::string_view line) override {
    buffer_.assign(line);
    buffer_.append("\r\n");
    file_.write(buffer_);
  }

 private:
  WritableFile& file_;
  std::string buffer_;
};

}  // namespace quenbrax
