// The scan that leaves the rows before the wanted one out of a worksheet part, as a pure function
// of the bytes it is shown: no I/O, no buffer of its own. The parser is to get the part up to and
// including the start tag of sheetData; then, while the wanted row lies ahead, nothing: the bytes
// are scanned for row starts (their r attributes read, rows without one counted on from the
// previous row) and for comments, CDATA sections and processing instructions, which are passed
// over whole. Inside a row the scan goes from tag to tag, each tag to the '>' that ends it with
// its quoted attribute values, so that markup written inside a value is never taken for a row's
// end or start. The first row numbered at or after the wanted one is handed over complete, from
// its '<' to its end; when no such row is left, the bytes from the end tag of sheetData on. A row
// handed to a reader that vouches for it itself (setQuickHand) is found by its end tag alone,
// and walked tag by tag only if that reader leaves it to the parser after all.
//
// Whatever the scan cannot vouch for goes to the parser instead, from the start of the row it
// stands in (or the place between rows) to the end of the part: another element between rows, a
// row nested in a row, sheetData inside a row, an r that is no row number or is out of order, a
// '<' inside a tag or one of its attribute values (which would let a row forge a later one), an
// unknown markup declaration, an encoding that is not ASCII-compatible, a row or token too long to
// keep, a part that ends early, or a parser that asks for more after the row it was given. The
// parser then reads on as it would without the scan and reports what it finds. Rows that are
// passed over are not checked for well-formedness otherwise; their numbers are.
//
// The caller holds the bytes (RowSkipper is the one that reads them from the part): it shows the
// scan everything it holds, appends more when asked, and may drop bytes before keepFrom().
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "workbook/xlsx/byte_scan.h"

namespace quenbrax::xlsx {

// The longest comment, CDATA section, processing instruction or tag the scan passes over itself;
// a longer one goes to the parser.
inline constexpr std::size_t kMaxSkippedTokenBytes = 64 * 1024;
// The most bytes of one row that are held for the scan, and the most text one row the sheet
// reader keeps may hold in all its cells together, so that a hostile row cannot exhaust memory.
inline constexpr std::size_t kMaxRowTextBytes = 16 * 1024 * 1024;

class RowScanner {
 public:
  // What the holder of the bytes is to do next.
  struct Step {
    enum class Kind {
      kEmit,         // give the parser held bytes [begin, end), then scan again
      kMore,         // append more bytes (or say that none follow), then scan again
      kPassThrough,  // give the parser every held byte from begin on, then the rest of the part
    };
    Kind kind = Kind::kMore;
    std::size_t begin = 0;
    std::size_t end = 0;
    int row = 0;  // for kEmit: the number of the row the bytes hold whole; 0 for other bytes
  };

  // The 1-based row the parser is to get next: rows numbered below it are passed over. Raising
  // it after a row has been handed over resumes the scan behind that row.
  void setTargetRow(int row) { targetRow_ = row; }
  // While on, a row to be handed over is found by its end tag alone, the first "</row>" (with
  // the rows' prefix, blanks allowed before the '>') after its start tag, without the tag walk:
  // for a holder that gives such a row to a reader that refuses whatever the tag walk would not
  // vouch for (markup inside values or tags, comments, CDATA, ...), and otherwise has it scanned
  // again by rescanHandedRow(). Takes effect from the next row start the scan reaches.
  void setQuickHand(bool on) { quickHand_ = on; }
  // True when the last step emitted a row found by its end tag alone.
  bool handedQuick() const { return handedQuick_; }
  // Takes back the row the last step emitted, found by its end tag alone: the next scan walks it
  // tag by tag from its start tag on, as if it had never been handed over, and emits it (or
  // passes it through) as the tag walk finds it. Only right after that step (handedQuick()).
  void rescanHandedRow();
  // The number of the last row passed over without the parser seeing it; 0 when none. The
  // parser's row count must go on from there.
  int lastSkippedRow() const { return skippedThrough_; }
  // True once everything from some point on goes to the parser unchanged.
  bool passingThrough() const { return mode_ == Mode::kPassThrough; }
  // False once the XML declaration has named an encoding other than UTF-8 (US-ASCII or
  // ISO-8859-1, the others being passed through).
  bool utf8() const { return utf8_; }

  // Scans on through `held`, the bytes held: what the previous call was shown, less what was
  // dropped in front, with any new bytes appended. `atEnd`: no byte follows them. Never kMore
  // when atEnd is true; nothing more to do after kPassThrough.
  Step scan(std::string_view held, bool atEnd);
  // The first held byte the scan still needs; the holder may drop the bytes before it while
  // nothing emitted is waiting to go on.
  std::size_t keepFrom() const { return keepFrom_; }
  // The holder dropped the first `count` held bytes (at most keepFrom()).
  void drop(std::size_t count);

 private:
  enum class Mode {
    kPrologue,     // before the start tag of sheetData: every byte goes on
    kBetweenRows,  // inside sheetData, outside any row
    kSkippingRow,  // inside a row that is passed over
    kHandingRow,   // inside the wanted row, which is kept until its end and then handed over
    kPassThrough,  // every byte goes on
  };
  enum class Progress { kDone, kMore };
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  Progress scanPrologue();
  Progress scanBetweenRows();
  Progress scanRow();
  // The row being handed over, up to its first end tag (see setQuickHand).
  Progress scanRowQuick();

  // A comment, CDATA section or processing instruction at pos_ ('<' then '!' or '?'): moves pos_
  // past it, or asks for more, or gives up.
  enum class Markup { kPassed, kMore, kUnknown };
  Markup passMarkup();
  // passMarkup(), and when the scan cannot vouch for the markup, everything from keepFrom_ on to
  // the parser: the progress to return, or nothing when the markup was passed over.
  std::optional<Progress> passMarkupOrHandOver();
  // The row start tag at pos_, which ends at `tagEnd` and carries the r attribute `r`: decides
  // what becomes of the row.
  Progress startRow(std::size_t tagEnd, bool selfClosing, std::optional<std::string_view> r);
  void endRow(std::size_t end);

  // Everything from `from` on goes to the parser.
  void passThroughFrom(std::size_t from);
  void emit(std::size_t begin, std::size_t end, int row = 0);
  // The markup bits of up to 64 held bytes from `at` on become the window the scan looks through.
  void loadWindow(std::size_t at);
  // Moves pos_ (in a row, between tags) on, a window of 64 bytes at a time, past the tags that
  // need no closer look: those that end at the first '>' after their '<', hold double quotes
  // only, paired, and none of the bytes that MarkupBits::closer marks. Stops at the first window
  // that holds any other tag, or at the end of the held bytes.
  void passPlainTags();
  // The next '<' at or after `from`, or end_.
  std::size_t nextLessThan(std::size_t from);
  // One past the '>' that ends the tag whose '<' is at `lt`, quoted attribute values passed over
  // whole; kNone when a '<' stands in the tag, in a value or not (the parser is to judge it);
  // end_ when the held bytes end first.
  std::size_t tagEnd(std::size_t lt);
  void forgetWindow() { windowStart_ = windowEnd_ = 0; }
  std::string_view text(std::size_t from, std::size_t to) const {
    return std::string_view(data_ + from, to - from);
  }

  const char* data_ = nullptr;  // the held bytes while scan() runs
  std::size_t end_ = 0;         // how many bytes are held
  std::size_t pos_ = 0;         // where the scan stands
  std::size_t keepFrom_ = 0;    // the start of what must stay held (the row or token under way)
  std::size_t emitted_ = 0;     // in the prologue: the end of what has gone on
  std::size_t emitBegin_ = 0, emitEnd_ = 0;  // bytes ready to go on
  int emitRow_ = 0;                          // the row they hold whole, or 0
  std::size_t passFrom_ = 0;                 // in kPassThrough: the first byte that goes on
  Mode mode_ = Mode::kPrologue;
  std::string prefix_;     // "" or "x:": the prefix of sheetData, which rows must share
  std::string rowEndTag_;  // "</" + prefix_ + "row"
  bool utf8_ = true;       // what the XML declaration says of the encoding
  int targetRow_ = 1;
  int lastRow_ = 0;         // the number of the last row whose start the scan passed
  int skippedThrough_ = 0;  // the number of the last row passed over whole
  // Inside rows: the markup bits of held bytes [windowStart_, windowEnd_), at most 64 of them.
  std::size_t windowStart_ = 0, windowEnd_ = 0;
  MarkupBits window_;
  bool quickHand_ = false;         // see setQuickHand
  bool quickRow_ = false;          // the row being handed over is found by its end tag alone
  bool handedQuick_ = false;       // the last step emitted such a row
  std::size_t rowTagEnd_ = 0;      // one past the start tag of the row being handed over
  std::size_t handedBegin_ = 0;    // the start of the row the last step emitted
  std::size_t quickSearched_ = 0;  // no end tag of that row starts before here
  // The markup at markupStart_ has no terminator before markupSearched_ (so that a long one is
  // not searched again from its start after every read).
  std::size_t markupStart_ = kNone, markupSearched_ = 0;
};

}  // namespace quenbrax::xlsx
