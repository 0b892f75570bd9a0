// Opens the input as a workbook, reads a few cells of its sheet "analize" (the first rows, the
// identifier column, a far cell) and closes it. A Failure is the expected end for most inputs;
// anything else (a crash, a sanitizer report, another exception) is a finding.
#include <cstddef>
#include <cstdint>
#include <string>

#include "failure.h"
#include "workbook/analysis_workbook.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    quenbrax::AnalysisWorkbook workbook =
        quenbrax::AnalysisWorkbook::open(quenbrax::memoryByteSource(
            std::string(reinterpret_cast<const char*>(data), size), "input.xlsx"));
    for (const auto& [row, column] : {std::pair{1, 1}, {2, 3}, {2, 13}, {1, 2}, {3, 60}, {9, 1}}) {
      try {
        const quenbrax::CellValue value = workbook.rawCell(row, column);
        (void)value.text();
        (void)value.isFilled();
      } catch (const quenbrax::Failure&) {
        break;  // a damaged sheet: later reads would start the scan again
      }
    }
    workbook.close();
  } catch (const quenbrax::Failure&) {
  }
  return 0;
}
