// The bytes of a worksheet part on their way to the XML parser, with the rows before the wanted
// one left out (see RowScanner for what is left out and what goes to the parser instead), so that
// passing over a hundred thousand rows costs little more than inflating them. RowSkipper holds
// the bytes the scan needs, refills them from the part in chunks and serves what the scan lets
// through. It owns the part reader it draws from; its own owner is a PartReader.
#pragma once

#include <cstddef>
#include <vector>

#include "workbook/xlsx/part_source.h"
#include "workbook/xlsx/row_scanner.h"

namespace quenbrax::xlsx {

class RowSkipper final : public PartSource {
 public:
  // Draws the part's bytes from `part`, `chunkSize` bytes at a time (at least 1).
  RowSkipper(PartReader part, std::size_t chunkSize);

  // See RowScanner.
  void setTargetRow(int row) { scanner_.setTargetRow(row); }
  int lastSkippedRow() const { return scanner_.lastSkippedRow(); }
  bool passingThrough() const { return scanner_.passingThrough(); }

  // The next bytes for the parser; 0 only at the end of the part. Fails as the part's read.
  std::size_t read(char* buffer, std::size_t size) override;

 private:
  // Reads one more chunk behind what is held, first dropping what the scan no longer needs.
  void refill();

  PartReader part_;
  std::size_t chunkSize_;
  RowScanner scanner_;
  std::vector<char> buffer_;
  std::size_t end_ = 0;                            // bytes held in buffer_
  std::size_t pendingBegin_ = 0, pendingEnd_ = 0;  // bytes ready to go on
  bool atEnd_ = false;                             // the part has given its last byte
  bool passing_ = false;  // everything after the pending bytes comes from the part directly
};

}  // namespace quenbrax::xlsx
