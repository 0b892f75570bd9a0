// The worksheet part, streamed row by row. row(n) scans forward to row n, keeps that row's
// cells as raw values and suspends the parser at the row's end; rows before it are passed over
// with no more work than tracking their numbers. A later row resumes the scan, and the rows it
// reads on are decoded without the parser where they have the shapes writers give them (see
// row_decoder.h); an earlier one starts the scan again from the beginning of the part.
// SheetReader owns its parser state and borrows the package, which must outlive it. Move-only.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "workbook/package/read_ahead.h"
#include "workbook/package/zip_package.h"
#include "workbook/xlsx/raw_cell.h"

namespace quenbrax::xlsx {

// How the sheet is read: the defaults are for real use; tests change them to compare.
struct SheetReaderOptions {
  bool skipRows = true;  // rows before the wanted one pass the parser by (RowSkipper)
  // With skipRows: once the parser has read a row, the rows the skipper hands over are decoded
  // without it where the row decoder can (decodeRow).
  bool decodeRows = true;
  std::size_t chunkSize = 64 * 1024;       // bytes the row skipper draws from the part at a time
  bool readAhead = true;                   // the part is read ahead in a worker thread (ReadAhead)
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
