// The bytes of a worksheet part on their way to the XML parser, with the rows before the wanted
// one left out, so that passing over a hundred thousand rows costs little more than inflating
// them. The parser gets the part up to and including the start tag of sheetData; then, while the
// wanted row lies ahead, nothing: the raw bytes are scanned for row starts (their r attributes
// read, rows without one counted on from the previous row) and for comments, CDATA sections and
// processing instructions, which are passed over whole. The first row numbered at or after the
// wanted one is handed over complete, from its '<' to its end; when no such row is left, the
// bytes from the end tag of sheetData on.
//
// Whatever the scan cannot vouch for goes to the parser instead, from the start of the row it
// stands in (or the place between rows) to the end of the part: another element between rows, a
// row nested in a row, sheetData inside a row, an r that is no row number or is out of order, an
// unknown markup declaration, an encoding that is not ASCII-compatible, a row or token too long to
// keep, a part that ends early, or a parser that asks for more after the row it was given. The
// parser then reads on as it would without this stage and reports what it finds. Rows that are
// passed over are not checked for well-formedness; their numbers are.
//
// RowSkipper owns the part reader it draws from. Move-only through its owner, PartReader.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "workbook/xlsx/zip_package.h"

namespace quenbrax::xlsx {

// The longest comment, CDATA section, processing instruction or tag the scan passes over itself;
// a longer one goes to the parser.
inline constexpr std::size_t kMaxSkippedTokenBytes = 64 * 1024;

class RowSkipper final : public PartSource {
 public:
  // Draws the part's bytes from `part`, `chunkSize` bytes at a time (at least 1).
  RowSkipper(PartReader part, std::size_t chunkSize);

  // The 1-based row the parser is to get next: rows numbered below it are passed over. Raising
  // it after a row has been handed over resumes the scan behind that row.
  void setTargetRow(int row) { targetRow_ = row; }
  // The number of the last row passed over without the parser seeing it; 0 when none. The
  // parser's row count must go on from there.
  int lastSkippedRow() const { return skippedThrough_; }
  // True once everything from some point on goes to the parser unchanged.
  bool passingThrough() const { return mode_ == Mode::kPassThrough; }

  // The next bytes for the parser; 0 only at the end of the part. Fails as PartReader::read.
  std::size_t read(char* buffer, std::size_t size) override;

 private:
  enum class Mode {
    kPrologue,     // before the start tag of sheetData: every byte goes on
    kBetweenRows,  // inside sheetData, outside any row
    kSkippingRow,  // inside a row that is passed over
    kHandingRow,   // inside the wanted row, which is kept until its end and then handed over
    kPassThrough,  // every byte goes on
  };
  enum class Step { kDone, kMore };

  // Scans until bytes are ready to go on (pending_) or the scan needs more input.
  void scan();
  Step scanPrologue();
  Step scanBetweenRows();
  Step scanRow();

  // A comment, CDATA section or processing instruction at pos_ ('<' then '!' or '?'): moves pos_
  // past it, or asks for more, or gives up.
  enum class Markup { kPassed, kMore, kUnknown };
  Markup passMarkup();
  // passMarkup(), and when the scan cannot vouch for the markup, everything from keepFrom_ on to
  // the parser: the step to return, or nothing when the markup was passed over.
  std::optional<Step> passMarkupOrHandOver();
  // The start tag of a row at pos_: reads its number and decides what becomes of it.
  Step startRow(std::size_t nameEnd);
  void endRow(std::size_t end);

  // Everything from `from` on goes to the parser.
  void passThroughFrom(std::size_t from);
  // Reads more input behind what is kept; false at the end of the part.
  bool refill();
  // The next occurrence of kStreamChars[stream] at or after pos_, or end_.
  std::size_t next(int stream);
  std::string_view text(std::size_t from, std::size_t to) const {
    return std::string_view(buffer_.data() + from, to - from);
  }

  PartReader part_;
  std::size_t chunkSize_;
  std::vector<char> buffer_;
  std::size_t end_ = 0;       // bytes held in buffer_
  std::size_t pos_ = 0;       // where the scan stands
  std::size_t keepFrom_ = 0;  // the start of what must stay held (the row or token under way)
  std::size_t emitted_ = 0;   // in the prologue: the end of what has gone on
  std::size_t pendingBegin_ = 0, pendingEnd_ = 0;  // bytes ready to go on
  bool atEnd_ = false;                             // the part has given its last byte
  Mode mode_ = Mode::kPrologue;
  std::string prefix_;  // "" or "x:": the prefix of sheetData, which rows must share
  int targetRow_ = 1;
  int lastRow_ = 0;           // the number of the last row whose start the scan passed
  int skippedThrough_ = 0;    // the number of the last row passed over whole
  std::size_t next_[4] = {};  // cached occurrences of kStreamChars, valid while >= pos_
  // The markup at markupStart_ has no terminator before markupSearched_ (so that a long one is
  // not searched again from its start after every read).
  std::size_t markupStart_ = static_cast<std::size_t>(-1), markupSearched_ = 0;
};

}  // namespace quenbrax::xlsx
