// Fakes shared by the conversion tests: a sheet held in memory that records which cells were
// read and can fail on the Nth read, and an output file held in memory that can fail on the Nth
// write. Both fail the way the real ones do, with a Failure.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "conversion/file_system.h"
#include "workbook/cell_source.h"
#include "workbook/failure.h"

namespace quenbrax::testing {

class FakeSheet : public CellSource {
 public:
  FakeSheet& set(int row, int column, CellValue value) {
    cells_[{row, column}] = std::move(value);
    return *this;
  }
  // The `n`th read (1-based) and every later one fails as a row outside the sheet does.
  FakeSheet& failOnRead(int n) {
    failOnRead_ = n;
    return *this;
  }

  CellValue cell(int row, int column) override {
    reads_.emplace_back(row, column);
    if (failOnRead_ > 0 && static_cast<int>(reads_.size()) >= failOnRead_) {
      throw Failure(FailureCode::kCellOutOfRange, "fake read failure");
    }
    const auto found = cells_.find({row, column});
    return found == cells_.end() ? CellValue::empty() : found->second;
  }

  // Every (row, column) read, in order.
  const std::vector<std::pair<int, int>>& reads() const { return reads_; }

 private:
  std::map<std::pair<int, int>, CellValue> cells_;
  std::vector<std::pair<int, int>> reads_;
  int failOnRead_ = 0;
};

class MemoryFile : public WritableFile {
 public:
  // The `n`th write (1-based) and every later one fails, as a full disk would.
  explicit MemoryFile(int failOnWrite = 0) : failOnWrite_(failOnWrite) {}

  void write(std::string_view bytes) override {
    ++writes_;
    if (failOnWrite_ > 0 && writes_ >= failOnWrite_) {
      throw Failure(FailureCode::kOutputWriteFailed, "fake write failure");
    }
    bytes_.append(bytes);
  }
  void close() override { closed_ = true; }

  const std::string& bytes() const { return bytes_; }
  bool closed() const { return closed_; }

 private:
  std::string bytes_;
  int writes_ = 0;
  int failOnWrite_;
  bool closed_ = false;
};

// `bytes` cut after each CR LF; a last piece without CR LF is kept as it is.
inline std::vector<std::string> splitLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(bytes.substr(start, end - start));
  }
  if (start < bytes.size()) lines.push_back(bytes.substr(start));
  return lines;
}

}  // namespace quenbrax::testing
