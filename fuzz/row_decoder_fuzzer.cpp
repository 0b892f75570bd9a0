// The input is the content of a sheet's sheetData, under a worksheet that binds the prefixes x
// and x14ac. Rows 1 to 16 are read one after another (then row 2 again) with the row decoder and
// without it, at two chunk sizes: the cells, and the failure with its description and the
// position it names, must be the same. So the decoder takes only rows the parser accepts, gives
// their cells as the parser's events do, and leaves later positions as they were. A difference
// aborts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "failure.h"
#include "raw_cells_text.h"
#include "workbook/package/zip_package.h"
#include "workbook/xlsx/sheet_reader.h"
#include "zip_builder.h"

namespace {

using quenbrax::xlsx::SheetReaderOptions;

std::vector<std::string> readInTurn(const quenbrax::ZipPackage& package,
                                    const SheetReaderOptions& options) {
  std::vector<std::string> outcomes;
  quenbrax::xlsx::SheetReader reader(package, "xl/sheet.xml", "analize", options);
  std::vector<int> reads;
  for (int n = 1; n <= 16; ++n) reads.push_back(n);
  reads.push_back(2);
  for (const int row : reads) {
    try {
      outcomes.push_back(quenbrax::testing::rawCellsText(reader.row(row)));
    } catch (const quenbrax::Failure& failure) {
      outcomes.push_back(std::to_string(failure.number()) + " " + failure.description());
      break;
    }
  }
  return outcomes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string sheet =
      std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<worksheet xmlns=\"") +
      quenbrax::testing::kMainNamespace + "\" xmlns:x=\"" + quenbrax::testing::kMainNamespace +
      "\" xmlns:x14ac=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/ac\">"
      "<sheetData>" +
      std::string(reinterpret_cast<const char*>(data), size) + "</sheetData></worksheet>";
  quenbrax::ZipPackage package = quenbrax::ZipPackage::open(quenbrax::memoryByteSource(
      quenbrax::testing::ZipBuilder().add("xl/sheet.xml", sheet, false).bytes(), "input.xlsx"));
  for (const std::size_t chunk : {std::size_t{3}, std::size_t{65536}}) {
    const std::vector<std::string> parsed =
        readInTurn(package, {.skipRows = true, .decodeRows = false, .chunkSize = chunk});
    const std::vector<std::string> decoded =
        readInTurn(package, {.skipRows = true, .decodeRows = true, .chunkSize = chunk});
    if (parsed != decoded) std::abort();
  }
  return 0;
}
