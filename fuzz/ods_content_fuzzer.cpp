// The input's first three bytes name three rows (1 to 16) to read in that order; the rest is the
// content.xml of an OpenDocument spreadsheet package. The rows are read, and then walked, once
// with the row skipper in front of the parser and once with the parser reading every byte; the
// first eight cells of each row read through AnalysisWorkbook in turn are compared with the same
// row read through a workbook opened afresh for it alone. Where the parser alone reads a row, the
// skipper must give the same cells, and the same failure where the parser fails, except that rows
// it leaves out are not parsed (their failures may not come). A difference aborts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "failure.h"
#include "workbook/analysis_workbook.h"
#include "workbook/format_reader.h"
#include "workbook/ods/ods_reader.h"
#include "workbook/package/zip_package.h"
#include "zip_builder.h"

namespace {

using quenbrax::AnalysisWorkbook;
using quenbrax::CellValue;
using quenbrax::FormatReader;

constexpr int kColumns = 8;

// The cells of each row read in turn, then of the walk, as text; the reads stop at the first
// failure, which ends the list.
std::vector<std::string> readRows(const std::string& package, const std::vector<int>& reads,
                                  bool skipRows, bool& failed) {
  std::vector<std::string> outcomes;
  failed = false;
  try {
    std::unique_ptr<FormatReader> reader = quenbrax::ods::openSheet(
        quenbrax::ZipPackage::open(quenbrax::memoryByteSource(package, "input.ods")), "analize",
        {.skipRows = skipRows});
    for (const int row : reads) {
      std::string outcome;
      const std::vector<int> columns = reader->holdRow(row);
      for (std::size_t i = 0; i < columns.size(); ++i) {
        const std::optional<CellValue> value = reader->cellValue(i);
        outcome += std::to_string(columns[i]) + "=" +
                   (value ? std::to_string(static_cast<int>(value->kind())) + value->text()
                          : std::string("-")) +
                   ";";
      }
      outcomes.push_back(outcome);
    }
    for (int row = 1; row != 0 && row <= 64; ++row) {
      row = reader->nextRowWithCells(row);
      outcomes.push_back("next " + std::to_string(row));
      if (row == 0) break;
    }
  } catch (const quenbrax::Failure& failure) {
    outcomes.push_back("failure " + std::to_string(failure.number()));
    failed = true;
  }
  return outcomes;
}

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

  bool aloneFailed = false;
  bool skippedFailed = false;
  const std::vector<std::string> alone = readRows(package, reads, false, aloneFailed);
  const std::vector<std::string> skipped = readRows(package, reads, true, skippedFailed);
  // Up to the parser's failure the skipper reads the same; past it, it may read on.
  const std::size_t same = aloneFailed ? alone.size() - 1 : alone.size();
  if (skipped.size() < same) std::abort();
  for (std::size_t i = 0; i < same; ++i) {
    if (skipped[i] != alone[i]) std::abort();
  }
  if (!aloneFailed && skipped != alone) std::abort();

  const auto open = [&] {
    return AnalysisWorkbook::open(quenbrax::memoryByteSource(package, "input.ods"));
  };
  try {
    AnalysisWorkbook inTurn = open();
    for (const int row : reads) {
      const std::optional<std::vector<CellValue>> values = readRow(inTurn, row);
      if (!values) break;
      AnalysisWorkbook fresh = open();
      const std::optional<std::vector<CellValue>> first = readRow(fresh, row);
      if (first && *first != *values) std::abort();
    }
    (void)inTurn.rows(1, 20, kColumns);
    inTurn.close();
  } catch (const quenbrax::Failure&) {
  }
  return 0;
}
