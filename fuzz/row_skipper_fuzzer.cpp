// The input's first three bytes name three rows (1 to 16) to read in that order; the rest is the
// sheet part of a package. The rows are read once with the row skipper in front of the parser and
// once with the parser reading every byte. Where the parser alone reads a row, the skipper must
// give the same cells at every chunk size: it may leave out only what the parser would have read
// to no effect. (Where the parser alone fails, the skipper may read on: the rows it passes over
// are not checked for well-formedness.) A difference aborts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "failure.h"
#include "raw_cells_text.h"
#include "workbook/analysis_workbook.h"
#include "workbook/package/zip_package.h"
#include "workbook/xlsx/sheet_reader.h"
#include "zip_builder.h"

namespace {

using quenbrax::xlsx::SheetReaderOptions;

// The cells of each read as text, up to the first failure (which a run does not read past).
std::vector<std::string> readRows(const quenbrax::ZipPackage& package,
                                  const std::vector<int>& reads,
                                  const SheetReaderOptions& options) {
  std::vector<std::string> outcomes;
  quenbrax::xlsx::SheetReader reader(package, "xl/sheet.xml", "analize", options);
  for (const int row : reads) {
    try {
      outcomes.push_back(quenbrax::testing::rawCellsText(reader.row(row)));
    } catch (const quenbrax::Failure&) {
      break;
    }
  }
  return outcomes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  std::vector<int> reads;
  for (std::size_t i = 0; i < 3; ++i) reads.push_back(1 + data[i] % 16);
  const std::string sheet(reinterpret_cast<const char*>(data) + 3, size - 3);
  quenbrax::ZipPackage package = quenbrax::ZipPackage::open(quenbrax::memoryByteSource(
      quenbrax::testing::ZipBuilder().add("xl/sheet.xml", sheet, false).bytes(), "input.xlsx"));
  const std::vector<std::string> alone = readRows(package, reads, {.skipRows = false});
  for (const std::size_t chunk : {std::size_t{3}, std::size_t{65536}}) {
    const std::vector<std::string> skipped =
        readRows(package, reads, {.skipRows = true, .chunkSize = chunk});
    if (skipped.size() < alone.size()) std::abort();
    for (std::size_t i = 0; i < alone.size(); ++i) {
      if (skipped[i] != alone[i]) std::abort();
    }
  }
  return 0;
}
