// Opens the input as a legacy .xls workbook and reads cells of its sheet "analize" as a run and
// the preview do. The first byte chooses what the rest is: 0, the workbook stream, which the
// target wraps in a sound compound file so that the BIFF records get the fuzzer's attention; any
// other value, the whole file, compound file tables included. A Failure is the expected end for
// most inputs; anything else (a crash, a sanitizer report, another exception, a hang) is a
// finding.
#include <cstddef>
#include <cstdint>
#include <string>

#include "failure.h"
#include "workbook/analysis_workbook.h"
#include "xls_builder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string file =
      data[0] == 0 ? quenbrax::testing::CompoundFileBuilder().stream("Workbook", rest).bytes()
                   : rest;
  try {
    quenbrax::AnalysisWorkbook workbook =
        quenbrax::AnalysisWorkbook::open(quenbrax::memoryByteSource(file, "input.xls"));
    for (const auto& [row, column] : {std::pair{1, 1}, {2, 3}, {2, 13}, {1, 2}, {3, 60}, {9, 1}}) {
      try {
        const quenbrax::CellValue value = workbook.rawCell(row, column);
        (void)value.text();
        (void)value.isFilled();
      } catch (const quenbrax::Failure&) {
        break;
      }
    }
    try {
      for (int row = workbook.nextRowWithCells(1); row != 0 && row < 70000;
           row = workbook.nextRowWithCells(row + 1)) {
        (void)workbook.cell(row, 3).isFilled();
      }
    } catch (const quenbrax::Failure&) {
    }
    (void)workbook.rows(1, 30, 20);
    workbook.close();
  } catch (const quenbrax::Failure&) {
  }
  return 0;
}
