// The open workbook with its sheet "analize", whichever format the file's content shows: an
// Office Open XML package (.xlsx, .xlsm, .xltx, .xltm), read by xlsx/, or an OpenDocument
// spreadsheet (.ods), read by ods/. The format's reader (see format_reader.h) streams the sheet
// and holds one row at a time: a cell read on a row not read yet reads on to that row, a read on
// an earlier row starts again. What is the same in every format is done here: the address
// checks, the cells found by column and converted once while their row is held, the error values
// and the formulas without a stored result. The run owns the object for one conversion;
// move-only.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "workbook/byte_source.h"
#include "workbook/cell_reference.h"
#include "workbook/cell_source.h"
#include "workbook/sheet_view.h"

namespace quenbrax {

inline constexpr const char* kSheetName = "analize";

class AnalysisWorkbook : public CellSource, public SheetView {
 public:
  // Opens the workbook whose bytes `source` gives (whatever the file's extension) and finds the
  // sheet "analize" (matched without regard to case). The workbook owns the source until it is
  // closed. Fails with kWorkbookNotReadable when the bytes cannot be read, kNotAWorkbook,
  // kPasswordProtected, kUnsupportedFormat, kSheetNotFound (the description lists the sheets
  // there are) or kMalformedWorkbook.
  static AnalysisWorkbook open(std::unique_ptr<ByteSource> source);
  // The same for the file at `path`, opened once for both the sniffing and the zip reading.
  // Fails as fileByteSource and open(source) do.
  static AnalysisWorkbook open(const std::filesystem::path& path);
  // As open(source), for any sheet named `sheetName` (matched without regard to case) instead of
  // "analize": for the tests and the benchmarks.
  static AnalysisWorkbook openNamedSheet(std::unique_ptr<ByteSource> source,
                                         std::string_view sheetName);

  AnalysisWorkbook(AnalysisWorkbook&&) noexcept;
  AnalysisWorkbook& operator=(AnalysisWorkbook&&) noexcept;
  ~AnalysisWorkbook() override;

  // The cell's value; an error value fails with kCellHoldsError naming the cell (for example
  // "BE12"), a formula whose result the file does not store with kNoFormulaResult. A row
  // outside 1..kMaxRow or a column outside 1..kMaxColumn fails with kCellOutOfRange. A row
  // without cells gives empty cells. The row's cells are converted once each while the row is
  // held: the reference stays valid until a cell of another row is read.
  const CellValue& cell(int row, int column) override;
  // See CellSource: an error value is returned, not refused. Fails otherwise as cell() does.
  const CellValue& cellOrError(int row, int column) override;
  // As cell(), but an error value is returned as a kError value and a formula without a stored
  // result as an empty cell instead of failing (for showing the sheet).
  CellValue rawCell(int row, int column);
  // See CellSource; a row outside 1..kMaxRow fails with kCellOutOfRange.
  int nextRowWithCells(int row) override;

  // Gives back the package; the workbook is never saved. Further reads fail.
  void close();

  const std::filesystem::path& path() const override;
  // The sheet's name as the workbook spells it ("ANALIZE", say).
  const std::string& sheetName() const override;
  // See SheetView. A later cell() reads as if rows() had never been called.
  SheetRows rows(int first, int last, int columns) override;

 private:
  struct Impl;
  explicit AnalysisWorkbook(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace quenbrax
