// The open workbook with its sheet "analize". The .xlsx/.xlsm package is read directly:
// workbook-wide tables (sheet list, styles, date system) load at open; the sheet XML and the
// shared strings are streamed and never held whole. A cell read on a row not read yet scans the
// sheet forward to that row, keeps that row's cells and suspends the parser; a read on an earlier
// row starts the scan again. The run owns the object for one conversion; move-only.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "workbook/cell_source.h"
#include "workbook/sheet_view.h"

namespace quenbrax {

inline constexpr const char* kSheetName = "analize";
inline constexpr int kMaxRow = 1048576;   // the last row a worksheet allows
inline constexpr int kMaxColumn = 16384;  // XFD, the last column a worksheet allows

class AnalysisWorkbook : public CellSource, public SheetView {
 public:
  // Opens the package at `path` (whatever its extension) and finds the sheet "analize" (matched
  // without regard to case). Fails with kNotAWorkbook, kPasswordProtected, kUnsupportedFormat,
  // kSheetNotFound (the description lists the sheets there are) or kMalformedWorkbook.
  static AnalysisWorkbook open(const std::filesystem::path& path);
  // The same, for a named sheet (matched without regard to case): for the tests and the preview.
  static AnalysisWorkbook openSheet(const std::filesystem::path& path, std::string_view sheetName);

  AnalysisWorkbook(AnalysisWorkbook&&) noexcept;
  AnalysisWorkbook& operator=(AnalysisWorkbook&&) noexcept;
  ~AnalysisWorkbook() override;

  // The cell's value; an error value fails with kCellHoldsError naming the cell (for example
  // "BE12"), a formula whose result the file does not store with kNoFormulaResult. A row
  // outside 1..kMaxRow or a column outside 1..kMaxColumn fails with kCellOutOfRange. A row
  // without cells gives empty cells.
  CellValue cell(int row, int column) override;
  // As cell(), but an error value is returned as a kError value and a formula without a stored
  // result as an empty cell instead of failing (for showing the sheet).
  CellValue rawCell(int row, int column);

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

// "BE12" for row 12, column 57.
std::string cellReference(int row, int column);

}  // namespace quenbrax
