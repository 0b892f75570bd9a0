// The bytes of a worksheet part on their way to the XML parser, with the rows before the wanted
// one left out (see RowScanner for what is left out and what goes to the parser instead), so that
// passing over a hundred thousand rows costs little more than inflating them. RowSkipper holds
// the bytes the scan needs, refills them from the part in chunks and serves what the scan lets
// through. It owns the part reader it draws from; its own owner is a PartReader.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "workbook/package/part_source.h"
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
  bool utf8() const { return scanner_.utf8(); }

  // Where the parser has read every byte it was given and will ask for more: the row the scan
  // hands over next, whole, which read() is to give the parser unless dropRow() says otherwise.
  // The row may be found by its end tag alone, without the scan's tag walk: whoever takes it
  // (dropRow) must refuse what that walk would not vouch for. Should read() give it to the
  // parser instead, the scan first walks it again tag by tag, so that the parser gets what it
  // would have got from the walk.
  // The bytes stay valid until the next call on the skipper. Nothing when the next bytes for the
  // parser are no complete row (the part from some point on); read() then gives them. Fails as
  // the part's read.
  struct HandedRow {
    std::string_view bytes;
    int row = 0;
  };
  std::optional<HandedRow> nextRow();
  // The row nextRow() gave was read without the parser, which is never to get it.
  void dropRow() {
    pendingBegin_ = pendingEnd_;
    handedQuick_ = false;
  }

  // The next bytes for the parser; 0 only at the end of the part. Fails as the part's read.
  std::size_t read(char* buffer, std::size_t size) override;

 private:
  // Scans on until there are bytes for the parser: the step that gave them.
  RowScanner::Step scanForParser();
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
  // The pending bytes are a row nextRow() found by its end tag alone (RowScanner::setQuickHand),
  // for a reader that vouches for it; the parser never gets them as they are.
  bool handedQuick_ = false;
};

}  // namespace quenbrax::xlsx
