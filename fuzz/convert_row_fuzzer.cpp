// Opens the input as a workbook and writes the solution input of row 2 into a sink that
// discards it, then checks the row, as a run does between opening the workbook and closing it;
// the row is written once more with half the limit for values below the detection limit. A
// Failure is an expected end.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "failure.h"
#include "phreeqc/line_sink.h"
#include "phreeqc/solution_input_writer.h"
#include "values/below_limit.h"
#include "values/findings.h"
#include "workbook/analysis_workbook.h"

namespace {

class DiscardingSink : public quenbrax::LineSink {
 public:
  void writeLine(std::string_view line) override { bytes_ += line.size() + 2; }

 private:
  std::size_t bytes_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    quenbrax::AnalysisWorkbook workbook =
        quenbrax::AnalysisWorkbook::open(quenbrax::memoryByteSource(
            std::string(reinterpret_cast<const char*>(data), size), "input.xlsx"));
    DiscardingSink sink;
    quenbrax::SolutionInputWriter::write(sink, workbook, 2);
    (void)quenbrax::checkRow(workbook, 2, quenbrax::BelowLimit::kKeep);
    quenbrax::SolutionInputWriter::write(sink, workbook, 2, quenbrax::BelowLimit::kHalf);
    (void)workbook.cell(2, 3).text();
    workbook.close();
  } catch (const quenbrax::Failure&) {
  }
  return 0;
}
