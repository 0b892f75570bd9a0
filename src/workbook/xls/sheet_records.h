// The cells of one worksheet of a .xls, read from the sheet's substream (its BOF to its EOF)
// row by row. The first read walks the substream's records once, keeping for each row the
// offset of its first cell record (at most 8 bytes for each of the 65,536 rows a BIFF sheet has)
// and whether the cell records come in ascending rows, as spreadsheet programs write them; a row
// is then read from its first record to the first cell of another row. Where the records do not
// come in row order (some writers put cells down in any order) a second walk lists the offsets
// of every row's cell records (8 bytes for each, as many as a small cell record takes), and a row
// is read from its own records. Nothing else of the sheet is held: one row's cells at a time.
// Borrows the stream, the globals and the shared strings, which must outlive it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "workbook/cell_value.h"
#include "workbook/xls/biff_records.h"
#include "workbook/xls/shared_string_table.h"
#include "workbook/xls/workbook_globals.h"

namespace quenbrax::xls {

// One cell as the sheet holds it.
struct SheetCell {
  int column = 0;  // 1-based
  CellValue value;
  // A formula whose result the workbook lacks (a text result without its STRING record): the
  // value is then empty.
  bool withoutResult = false;
};

class SheetRecords {
 public:
  // The sheet whose BOF lies at `offset` of `stream`; `sheetName` and `fileName` name it in
  // failures. Nothing is read until the first row is.
  SheetRecords(const CompoundStream& stream, std::string fileName, std::string sheetName,
               const WorkbookGlobals& globals, SharedStringTable& strings, std::uint32_t offset);

  // The cells of 1-based `row` in column order (none for a row without cells); the reference
  // stays valid until the next call. Fails with kMalformedWorkbook naming the record when a
  // record of the sheet is broken (a record past the stream's end, a field past its record's,
  // a cell whose format, shared string or error code does not exist, no EOF), and with
  // kCellTextTooLong for a text beyond a cell's limit.
  const std::vector<SheetCell>& row(int row);
  // The first row at or after 1-based `row` that has cell records, or 0 when none has.
  int nextRowWithCells(int row);
  // Forgets the row held, so that the next read goes as if none had been read (the shared
  // strings are the caller's).
  void rewind();

 private:
  void index();
  // Reads the cell records from `from` on into cells_, up to the first cell of a row other than
  // 0-based `row`.
  void collect(std::uint64_t from, std::uint32_t row);
  // Adds the cells of cell record `record` that lie in 0-based `row`; false when the record is
  // no cell record. `reader` stands after the record (a FORMULA reads its STRING from there).
  bool addCells(const BiffRecord& record, RecordReader& reader, std::uint32_t row);
  CellValue numberValue(double value, std::uint16_t xf, const BiffRecord& record,
                        const RecordReader& reader) const;
  void put(int column, CellValue value, bool withoutResult = false);
  std::string place(const BiffRecord& record, const RecordReader& reader, std::uint32_t row,
                    std::uint32_t column) const;

  const CompoundStream& stream_;
  std::string fileName_;
  std::string sheetName_;
  const WorkbookGlobals& globals_;
  SharedStringTable& strings_;
  std::uint32_t offset_;
  bool indexed_ = false;
  bool ordered_ = true;
  std::uint64_t body_ = 0;  // offset of the record after the sheet's BOF
  std::uint64_t end_ = 0;   // offset of the sheet's EOF record
  static constexpr std::uint64_t kNoRecord = ~std::uint64_t{0};
  std::vector<std::uint64_t> rowStarts_;  // by 0-based row: its first cell record, or kNoRecord
  // Where the records do not come in row order: the offsets of each row's cell records, those of
  // 0-based row r at listed_[rowFirst_[r]] up to listed_[rowFirst_[r + 1]].
  std::vector<std::uint64_t> rowFirst_;
  std::vector<std::uint64_t> listed_;
  RecordReader reader_;  // reads the rows; its buffer serves the next row too
  // Reads the listed records of a sheet out of row order, a few hundred bytes at a time.
  RecordReader scattered_;
  BiffRecord record_;
  int heldRow_ = 0;  // the 1-based row cells_ holds, 0 for none
  std::vector<SheetCell> cells_;
};

}  // namespace quenbrax::xls
