// The input's first three bytes name three rows (1 to 16) to read in that order; the rest is the
// content.xml of an OpenDocument spreadsheet package. Each row's first eight cells are read in
// turn through one open workbook, and each again through a workbook opened afresh for that row
// alone: where both read a row, they must give the same values, whatever the scan read before
// (the rows held, the repeats, the restarts). The rows are then walked and shown. A Failure is
// the expected end for most inputs; a difference aborts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "failure.h"
#include "workbook/analysis_workbook.h"
#include "zip_builder.h"

namespace {

using quenbrax::AnalysisWorkbook;
using quenbrax::CellValue;

constexpr int kColumns = 8;

std::optional<std::vector<CellValue>> readRow(AnalysisWorkbook& workbook, int row) {
  std::vector<CellValue> values;
  try {
    for (int column = 1; column <= kColumns; ++column) {
      values.push_back(workbook.rawCell(row, column));
      (void)values.back().text();
    }
  } catch (const quenbrax::Failure&) {
    return std::nullopt;
  }
  return values;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  std::vector<int> reads;
  for (std::size_t i = 0; i < 3; ++i) reads.push_back(1 + data[i] % 16);
  const std::string content(reinterpret_cast<const char*>(data) + 3, size - 3);
  const std::string package =
      quenbrax::testing::ZipBuilder()
          .add("mimetype", "application/vnd.oasis.opendocument.spreadsheet", false)
          .add("content.xml", content, false)
          .bytes();
  const auto open = [&] {
    return AnalysisWorkbook::open(quenbrax::memoryByteSource(package, "input.ods"));
  };
  try {
    AnalysisWorkbook inTurn = open();
    for (const int row : reads) {
      const std::optional<std::vector<CellValue>> values = readRow(inTurn, row);
      if (!values) break;
      AnalysisWorkbook alone = open();
      const std::optional<std::vector<CellValue>> fresh = readRow(alone, row);
      if (fresh && *fresh != *values) std::abort();
    }
    try {
      for (int row = 1; row != 0 && row <= 64; ++row) {
        row = inTurn.nextRowWithCells(row);
        if (row == 0) break;
        (void)inTurn.rawCell(row, 1);
      }
    } catch (const quenbrax::Failure&) {
    }
    (void)inTurn.rows(1, 20, kColumns);
    inTurn.close();
  } catch (const quenbrax::Failure&) {
  }
  return 0;
}
