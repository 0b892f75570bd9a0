// A sheet view held in memory for the preview's tests: it answers rows() from the cells set, as
// far as a row where the test makes it stop, leaves out the empty rows at the end as the real
// view does, and records every request.
#pragma once

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "workbook/sheet_view.h"

namespace quenbrax::testing {

class FakeSheetView : public SheetView {
 public:
  explicit FakeSheetView(std::filesystem::path path = "/data/vzorci.xlsx",
                         std::string sheetName = "analize")
      : path_(std::move(path)), sheetName_(std::move(sheetName)) {}

  FakeSheetView& set(int row, int column, CellValue value) {
    cells_[{row, column}] = std::move(value);
    return *this;
  }
  // Row `row` (1-based) and every later one cannot be read, because of `reason`.
  FakeSheetView& stopAt(int row, std::string reason) {
    stopRow_ = row;
    reason_ = std::move(reason);
    return *this;
  }

  const std::filesystem::path& path() const override { return path_; }
  const std::string& sheetName() const override { return sheetName_; }
  SheetRows rows(int first, int last, int columns) override {
    requests.push_back({first, last, columns});
    SheetRows rows;
    rows.first = first;
    std::size_t usedRows = 0;
    for (int row = first; row <= last; ++row) {
      if (stopRow_ > 0 && row >= stopRow_) {
        rows.stoppedAtRow = row;
        rows.stoppedBecause = reason_;
        break;
      }
      std::vector<CellValue> values;
      for (int column = 1; column <= columns; ++column) {
        const auto found = cells_.find({row, column});
        values.push_back(found == cells_.end() ? CellValue::empty() : found->second);
      }
      const bool filled = std::any_of(values.begin(), values.end(),
                                      [](const CellValue& value) { return value.isFilled(); });
      rows.cells.push_back(std::move(values));
      if (filled) usedRows = rows.cells.size();
    }
    rows.cells.resize(usedRows);
    return rows;
  }

  struct Request {
    int first, last, columns;
    bool operator==(const Request&) const = default;
  };
  std::vector<Request> requests;

 private:
  std::filesystem::path path_;
  std::string sheetName_;
  std::map<std::pair<int, int>, CellValue> cells_;
  int stopRow_ = 0;
  std::string reason_;
};

}  // namespace quenbrax::testing
