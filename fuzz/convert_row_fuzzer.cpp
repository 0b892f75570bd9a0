// Opens the input as a workbook and writes the solution input of row 2 into a sink that
// discards it, as a run does between opening the workbook and closing it. A Failure is an
// expected end.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "conversion/line_sink.h"
#include "conversion/solution_input_writer.h"
#include "failure.h"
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
    (void)workbook.cell(2, 3).text();
    workbook.close();
  } catch (const quenbrax::Failure&) {
  }
  return 0;
}
