// The benchmark workbooks: realistic sheets "analize" with a header row and a fixed number of
// analysis rows over all 118 columns, their content defined cell by cell by a deterministic model,
// and the writer that saves them with libxlsxwriter. The model is random-access (any cell can be
// computed on its own from its row and column), so the tests can check any row of a written
// workbook without generating the rest. The caller owns the paths; nothing here keeps state.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "workbook/cell_value.h"

namespace quenbrax::bench {

inline constexpr int kBenchColumns = 118;  // every column the analysis sheet layout defines

// The file format a benchmark workbook is written in.
enum class BenchFormat { kXlsx, kOds, kXls };

struct BenchWorkbookShape {
  std::string fileName;  // for example "analize_1k.xlsx"
  int dataRows;          // analysis rows below the header row 1
  // true: libxlsxwriter's normal mode, whose texts go to the shared-strings table (names and
  // identifiers distinct per row); false: constant-memory mode, whose texts are inline strings.
  bool sharedStrings;
  // Blanks written between each row's end tag and the next row (0 for none): a sheet that is
  // mostly padding, which the reader must pass over at about the cost of inflating it.
  std::uint64_t blanksBetweenRows = 0;
  // kOds: the same cells in an OpenDocument spreadsheet, written as LibreOffice writes them
  // (sharedStrings and blanksBetweenRows do not apply). kXls: in a legacy Excel 97-2003 workbook
  // (BIFF8; texts in its shared strings table; at most 65,535 analyses; blanksBetweenRows does
  // not apply), which has no zip entry: sheetEntry() is for the other two.
  BenchFormat format = BenchFormat::kXlsx;

  int lastRow() const { return dataRows + 1; }  // 1-based sheet row of the last analysis
  // The zip entry that holds the sheet's rows.
  const char* sheetEntry() const {
    return format == BenchFormat::kOds ? "content.xml" : "xl/worksheets/sheet1.xml";
  }
};

// The workbooks the benchmark measures, smallest first; the first is the reference size.
std::span<const BenchWorkbookShape> benchWorkbooks();

// The value the model puts at a 1-based row and column: row 1 holds the column titles, rows 2 to
// lastRow the analyses; anything outside the sheet's rows and columns is empty. Numbers are short
// decimals; dates are serials in the 1900 date system.
CellValue benchCell(const BenchWorkbookShape& shape, int row, int column);

// Writes the workbook for `shape` at `path` (its only sheet is "analize"; an .ods through libzip,
// its content.xml generated row by row as libzip compresses it), through a temporary
// name in the same folder that is renamed when the file is complete, so an interrupted run leaves
// no workbook that looks finished. A padded sheet is streamed into the package, never held.
// Throws std::runtime_error when libxlsxwriter, libzip or the file system fails.
void writeBenchWorkbook(const BenchWorkbookShape& shape, const std::filesystem::path& path);

}  // namespace quenbrax::bench
