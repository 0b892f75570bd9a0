// The worksheet part, streamed row by row. row(n) scans forward to row n, keeps that row's
// cells as raw values and suspends the parser at the row's end; rows before it are passed over
// with no more work than tracking their numbers. A later row resumes the scan; an earlier one
// starts it again from the beginning of the part. SheetReader owns its parser state and borrows
// the package, which must outlive it. Move-only.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "workbook/xlsx/read_ahead.h"
#include "workbook/xlsx/zip_package.h"

namespace quenbrax::xlsx {

// One cell as the sheet XML has it, not yet interpreted.
struct RawCell {
  enum class Type {
    kNumber,
    kSharedString,
    kInlineString,
    kFormulaString,
    kBoolean,
    kError,
    kDate,
    kUnknown
  };
  int column = 0;  // 1-based
  Type type = Type::kNumber;
  std::string typeName;     // the t attribute as written, for kUnknown
  long long style = -1;     // the s attribute (0-based cell style), -1 when absent
  bool hasValue = false;    // a <v> or <is> was present
  bool hasFormula = false;  // an <f> was present
  std::string text;         // the <v> text, or the inline string's <t> runs (escapes not decoded)
};

// How the sheet is read: the defaults are for real use; tests change them to compare.
struct SheetReaderOptions {
  bool skipRows = true;               // rows before the wanted one pass the parser by (RowSkipper)
  std::size_t chunkSize = 64 * 1024;  // bytes the row skipper draws from the part at a time
  bool readAhead = true;              // the part is read ahead in a worker thread (ReadAhead)
  ReadAheadOptions readAheadOptions = {};  // when and how far
};

class SheetReader {
 public:
  // `sheetName` and the package's file name go into failure descriptions.
  SheetReader(const ZipPackage& package, std::string partName, std::string sheetName,
              SheetReaderOptions options = {});
  SheetReader(SheetReader&&) noexcept;
  SheetReader& operator=(SheetReader&&) noexcept;
  ~SheetReader();

  // The cells of 1-based `row` in column order (none for a row without cells). The reference
  // stays valid until the next call. Fails with kMalformedWorkbook for broken XML, a part whose
  // root element is no worksheet, or a row or cell reference that is malformed, beyond
  // XFD1048576 or out of order, and with kCellTextTooLong for a cell text beyond the limit.
  const std::vector<RawCell>& row(int row);

  // The first row at or after 1-based `row` that has cells, or 0 when no row from `row` on has
  // any; its cells are then what row() gives. Scans forward as row() does, and fails as it does.
  int nextRowWithCells(int row);

  // Drops where the scan stands, so that the next row() reads the part from its beginning: after
  // a failure, the next read starts afresh instead of resuming a broken scan.
  void rewind();

  // Gives back the open part; the reader can no longer be used.
  void close();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace quenbrax::xlsx
