#include "workbook/xlsx/row_scanner.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "workbook/cell_reference.h"
#include "workbook/xlsx/ooxml_text.h"

namespace quenbrax::xlsx {

namespace {

// A byte of an XML name other than ':' (non-ASCII bytes count: names may hold any letter).
bool isNameChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-' ||
         u == '_' || u == '.' || u >= 0x80;
}

bool isQualifiedNameChar(char c) { return isNameChar(c) || c == ':'; }

// What may follow an element name in a tag.
bool endsName(char c) { return isXmlSpace(c) || c == '>' || c == '/'; }

// The name after a colon, or the whole name.
std::string_view localPart(std::string_view name) {
  const std::size_t colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// A start or end tag at `at` ('<', then a name or '/'), lexed as XML writes one: the name, then
// attributes (name, '=', a quoted value) with blanks between them, then '>' or "/>".
struct Tag {
  enum class Status { kComplete, kIncomplete, kInvalid };
  Status status = Status::kIncomplete;
  bool endTag = false;
  bool selfClosing = false;
  std::string_view name;
  std::size_t end = 0;                // one past its '>'
  std::optional<std::string_view> r;  // the value of the unprefixed r attribute
};

Tag lexTag(const char* data, std::size_t at, std::size_t end) {
  Tag tag;
  const auto invalid = [&tag] {
    tag.status = Tag::Status::kInvalid;
    return tag;
  };
  std::size_t i = at + 1;
  if (i < end && data[i] == '/') {
    tag.endTag = true;
    ++i;
  }
  const std::size_t nameStart = i;
  while (i < end && isQualifiedNameChar(data[i])) ++i;
  if (i == end) return tag;
  if (i == nameStart || !endsName(data[i])) return invalid();
  tag.name = std::string_view(data + nameStart, i - nameStart);
  const std::size_t nameEnd = i;
  for (;;) {
    const std::size_t before = i;
    while (i < end && isXmlSpace(data[i])) ++i;
    if (i == end) return tag;
    if (data[i] == '>') {
      tag.end = i + 1;
      break;
    }
    if (tag.endTag) return invalid();  // an end tag has no attributes
    if (data[i] == '/') {
      if (i + 1 == end) return tag;
      if (data[i + 1] != '>') return invalid();
      tag.end = i + 2;
      tag.selfClosing = true;
      break;
    }
    if (i == before && before != nameEnd) return invalid();  // attributes need blanks between
    const std::size_t attributeStart = i;
    while (i < end && isQualifiedNameChar(data[i])) ++i;
    if (i == end) return tag;
    if (i == attributeStart) return invalid();
    const std::string_view attribute(data + attributeStart, i - attributeStart);
    while (i < end && isXmlSpace(data[i])) ++i;
    if (i == end) return tag;
    if (data[i] != '=') return invalid();
    ++i;
    while (i < end && isXmlSpace(data[i])) ++i;
    if (i == end) return tag;
    if (data[i] != '"' && data[i] != '\'') return invalid();
    const void* close = std::memchr(data + i + 1, data[i], end - i - 1);
    if (close == nullptr) return tag;
    const auto valueEnd = static_cast<std::size_t>(static_cast<const char*>(close) - data);
    // A '<' may not stand in a value: one that holds "</row><row r=..." would forge rows.
    if (std::memchr(data + i + 1, '<', valueEnd - i - 1) != nullptr) return invalid();
    if (attribute == "r") {
      if (tag.r) return invalid();  // a repeated attribute
      tag.r = std::string_view(data + i + 1, valueEnd - i - 1);
    }
    i = valueEnd + 1;
  }
  tag.status = Tag::Status::kComplete;
  return tag;
}

// The encoding the XML declaration `declaration` ("<?xml ... ?>") names: "UTF-8" when it names
// none; nothing when its encoding cannot be read.
std::optional<std::string_view> declaredEncoding(std::string_view declaration) {
  const std::size_t at = declaration.find("encoding");
  if (at == std::string_view::npos) return "UTF-8";
  std::size_t i = at + 8;
  while (i < declaration.size() && isXmlSpace(declaration[i])) ++i;
  if (i >= declaration.size() || declaration[i] != '=') return std::nullopt;
  ++i;
  while (i < declaration.size() && isXmlSpace(declaration[i])) ++i;
  if (i >= declaration.size() || (declaration[i] != '"' && declaration[i] != '\'')) {
    return std::nullopt;
  }
  const std::size_t close = declaration.find(declaration[i], i + 1);
  if (close == std::string_view::npos) return std::nullopt;
  return declaration.substr(i + 1, close - i - 1);
}

// Whether the encoding `name` leaves the bytes ASCII-compatible, so that '<' and names can be
// found in them byte by byte.
bool asciiCompatible(std::string_view name) {
  return equalsIgnoringAsciiCase(name, "UTF-8") || equalsIgnoringAsciiCase(name, "US-ASCII") ||
         equalsIgnoringAsciiCase(name, "ISO-8859-1");
}

}  // namespace

RowScanner::Step RowScanner::scan(std::string_view held, bool atEnd) {
  handedQuick_ = false;
  if (held.size() != end_) forgetWindow();
  data_ = held.data();
  end_ = held.size();
  for (;;) {
    Progress progress = Progress::kMore;
    switch (mode_) {
      case Mode::kPrologue:
        progress = scanPrologue();
        break;
      case Mode::kBetweenRows:
        progress = scanBetweenRows();
        break;
      case Mode::kSkippingRow:
        progress = scanRow();
        break;
      case Mode::kHandingRow:
        progress = quickRow_ ? scanRowQuick() : scanRow();
        break;
      case Mode::kPassThrough:
        return {Step::Kind::kPassThrough, passFrom_, end_};
    }
    if (emitBegin_ < emitEnd_) {
      const Step step{Step::Kind::kEmit, emitBegin_, emitEnd_, emitRow_};
      emitBegin_ = emitEnd_ = 0;
      emitRow_ = 0;
      return step;
    }
    if (mode_ == Mode::kPassThrough) return {Step::Kind::kPassThrough, passFrom_, end_};
    if (progress == Progress::kDone) continue;
    if (mode_ == Mode::kPrologue && emitted_ < keepFrom_) {
      // What the prologue has passed goes on before more is read.
      const Step step{Step::Kind::kEmit, emitted_, keepFrom_};
      emitted_ = keepFrom_;
      return step;
    }
    // A row too long to keep, or a part that ends inside a row or token: the parser reads it.
    if (atEnd || end_ - keepFrom_ > kMaxRowTextBytes) {
      passThroughFrom(mode_ == Mode::kPrologue ? emitted_ : keepFrom_);
      return {Step::Kind::kPassThrough, passFrom_, end_};
    }
    return {Step::Kind::kMore, 0, 0};
  }
}

void RowScanner::drop(std::size_t count) {
  pos_ -= count;
  keepFrom_ -= count;
  end_ -= count;
  emitted_ -= std::min(emitted_, count);
  rowTagEnd_ -= std::min(rowTagEnd_, count);
  handedBegin_ -= std::min(handedBegin_, count);
  quickSearched_ -= std::min(quickSearched_, count);
  if (markupStart_ != kNone) {
    markupStart_ -= count;
    markupSearched_ -= count;
  }
  forgetWindow();
}

void RowScanner::passThroughFrom(std::size_t from) {
  passFrom_ = from;
  mode_ = Mode::kPassThrough;
}

void RowScanner::emit(std::size_t begin, std::size_t end, int row) {
  emitBegin_ = begin;
  emitEnd_ = end;
  emitRow_ = row;
}

void RowScanner::loadWindow(std::size_t at) {
  windowStart_ = at;
  windowEnd_ = std::min(end_, at + 64);
  window_ = markupBits(text(at, end_));
}

namespace {

// The bits of a window mask for window offsets below `n`.
std::uint64_t below(std::size_t n) {
  return n >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1;
}

// Bit i of the result is the parity of the bits 0 to i of `x`.
std::uint64_t prefixParity(std::uint64_t x) {
  x ^= x << 1;
  x ^= x << 2;
  x ^= x << 4;
  x ^= x << 8;
  x ^= x << 16;
  return x ^ (x << 32);
}

}  // namespace

std::size_t RowScanner::nextLessThan(std::size_t from) {
  if (from < windowStart_ || from >= windowEnd_) {
    if (from >= end_) return end_;
    loadWindow(from);
  }
  const std::uint64_t ahead = window_.lessThan & ~below(from - windowStart_);
  if (ahead != 0) return windowStart_ + static_cast<std::size_t>(std::countr_zero(ahead));
  // A long text: the rest is searched as a whole.
  return windowEnd_ + findLessThan(text(windowEnd_, end_));
}

std::size_t RowScanner::tagEnd(std::size_t lt) {
  // The common case: the tag ends within the window at the first '>' after its '<', with no '<'
  // before that '>' and the quotes of one kind only, paired (so that the '>' stands in no value).
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (lt < windowStart_ || lt >= windowEnd_ || attempt == 1) loadWindow(lt);
    const std::size_t open = lt - windowStart_;
    const std::uint64_t after = ~below(open + 1);
    const std::uint64_t closes = window_.greaterThan & after;
    if (closes == 0) {
      if (open == 0) break;  // longer than the window
      continue;              // the window began before the tag: look again from its '<'
    }
    const auto close = static_cast<std::size_t>(std::countr_zero(closes));
    const std::uint64_t inside = after & below(close);
    if ((window_.lessThan & inside) != 0) break;
    const int doubles = std::popcount(window_.doubleQuote & inside);
    const int singles = std::popcount(window_.singleQuote & inside);
    if ((singles == 0 && doubles % 2 == 0) || (doubles == 0 && singles % 2 == 0)) {
      return windowStart_ + close + 1;
    }
    break;
  }
  // Byte by byte, each quoted value passed over whole.
  for (std::size_t i = lt + 1; i < end_; ++i) {
    const char c = data_[i];
    if (c == '>') return i + 1;
    if (c == '<') return kNone;
    if (c != '"' && c != '\'') continue;
    const void* found = std::memchr(data_ + i + 1, c, end_ - i - 1);
    if (found == nullptr) return end_;
    const auto close = static_cast<std::size_t>(static_cast<const char*>(found) - data_);
    if (std::memchr(data_ + i + 1, '<', close - i - 1) != nullptr) return kNone;
    i = close;
  }
  return end_;
}

RowScanner::Markup RowScanner::passMarkup() {
  std::string_view start, terminator;
  if (data_[pos_ + 1] == '?') {
    start = "<?";
    terminator = "?>";
  } else {
    const std::string_view available = text(pos_, std::min(end_, pos_ + 9));
    for (const std::string_view opening :
         {std::string_view("<!--"), std::string_view("<![CDATA[")}) {
      const std::size_t n = std::min(available.size(), opening.size());
      if (available.substr(0, n) != opening.substr(0, n)) continue;
      if (n < opening.size()) return Markup::kMore;
      start = opening;
      terminator = opening.size() == 4 ? "-->" : "]]>";
    }
    if (start.empty()) return Markup::kUnknown;  // a declaration, which a sheet never holds
  }
  std::size_t from = pos_ + start.size();
  if (markupStart_ == pos_) from = std::max(from, markupSearched_ - (terminator.size() - 1));
  if (from <= end_) {
    // Comments and CDATA between cells are rare and short; a plain search is enough (and
    // portable, unlike memmem).
    const std::size_t found = std::string_view(data_, end_).find(terminator, from);
    if (found != std::string_view::npos) {
      pos_ = found + terminator.size();
      markupStart_ = kNone;
      return Markup::kPassed;
    }
  }
  markupStart_ = pos_;
  markupSearched_ = end_;
  return end_ - pos_ > kMaxSkippedTokenBytes ? Markup::kUnknown : Markup::kMore;
}

std::optional<RowScanner::Progress> RowScanner::passMarkupOrHandOver() {
  const Markup markup = passMarkup();
  if (markup == Markup::kMore) return Progress::kMore;
  if (markup == Markup::kUnknown) {
    passThroughFrom(keepFrom_);
    return Progress::kDone;
  }
  return std::nullopt;
}

RowScanner::Progress RowScanner::scanPrologue() {
  if (pos_ == 0 && emitted_ == 0) {
    // UTF-16 (with or without its byte order mark) cannot be scanned byte by byte.
    if (end_ < 4) return Progress::kMore;
    const auto b0 = static_cast<unsigned char>(data_[0]);
    const auto b1 = static_cast<unsigned char>(data_[1]);
    if ((b0 == 0xFE && b1 == 0xFF) || (b0 == 0xFF && b1 == 0xFE) ||
        std::memchr(data_, '\0', 4) != nullptr) {
      passThroughFrom(0);
      return Progress::kDone;
    }
  }
  for (;;) {
    const void* found = std::memchr(data_ + pos_, '<', end_ - pos_);
    if (found == nullptr) {
      pos_ = keepFrom_ = end_;
      return Progress::kMore;
    }
    pos_ = keepFrom_ = static_cast<std::size_t>(static_cast<const char*>(found) - data_);
    if (end_ - pos_ < 2) return Progress::kMore;
    const char c = data_[pos_ + 1];
    if (c == '!' || c == '?') {
      const std::size_t start = pos_;
      const Markup markup = passMarkup();
      if (markup == Markup::kMore) return Progress::kMore;
      if (markup == Markup::kUnknown) {
        passThroughFrom(emitted_);
        return Progress::kDone;
      }
      const std::string_view token = text(start, pos_);
      if (token.size() > 6 && token.substr(0, 5) == "<?xml" && isXmlSpace(token[5])) {
        const std::optional<std::string_view> encoding = declaredEncoding(token);
        if (!encoding || !asciiCompatible(*encoding)) {
          passThroughFrom(emitted_);
          return Progress::kDone;
        }
        utf8_ = equalsIgnoringAsciiCase(*encoding, "UTF-8");
      }
      continue;
    }
    const Tag tag = lexTag(data_, pos_, end_);
    if (tag.status == Tag::Status::kIncomplete && end_ - pos_ <= kMaxSkippedTokenBytes) {
      return Progress::kMore;
    }
    if (tag.status != Tag::Status::kComplete) {
      passThroughFrom(emitted_);  // a tag too long or not lexed: the parser judges it
      return Progress::kDone;
    }
    const std::string_view local = localPart(tag.name);
    if (local == "sheetData") {
      if (tag.endTag || tag.selfClosing || local.find(':') != std::string_view::npos) {
        passThroughFrom(emitted_);  // no rows to pass over, or nothing the scan understands
        return Progress::kDone;
      }
      prefix_ = std::string(tag.name.substr(0, tag.name.size() - local.size()));
      rowEndTag_ = "</" + prefix_ + "row";
      emit(emitted_, tag.end);
      pos_ = keepFrom_ = emitted_ = tag.end;
      mode_ = Mode::kBetweenRows;
      return Progress::kDone;
    }
    pos_ = tag.end;
  }
}

RowScanner::Progress RowScanner::scanBetweenRows() {
  if (targetRow_ <= lastRow_) {
    // The parser asks for more though it has had its row: it reads on by itself.
    passThroughFrom(keepFrom_);
    return Progress::kDone;
  }
  for (;;) {
    pos_ += findNonSpace(text(pos_, end_));
    keepFrom_ = pos_;
    if (pos_ == end_) return Progress::kMore;
    if (data_[pos_] != '<') {
      passThroughFrom(pos_);  // text between rows
      return Progress::kDone;
    }
    if (end_ - pos_ < 2) return Progress::kMore;
    const char c = data_[pos_ + 1];
    if (c == '!' || c == '?') {
      if (const std::optional<Progress> progress = passMarkupOrHandOver()) return *progress;
      continue;
    }
    const Tag tag = lexTag(data_, pos_, end_);
    if (tag.status == Tag::Status::kIncomplete && end_ - pos_ <= kMaxSkippedTokenBytes) {
      return Progress::kMore;
    }
    const bool row = tag.status == Tag::Status::kComplete && !tag.endTag &&
                     tag.name.size() == prefix_.size() + 3 &&
                     tag.name.substr(0, prefix_.size()) == prefix_ &&
                     tag.name.substr(prefix_.size()) == "row";
    if (!row) {
      // The end of sheetData: the parser reads the rest and the part's checksum is checked.
      // Anything else between rows, and a row tag the scan cannot read, goes to the parser too.
      passThroughFrom(pos_);
      return Progress::kDone;
    }
    startRow(tag.end, tag.selfClosing, tag.r);
    if (mode_ != Mode::kBetweenRows || emitBegin_ < emitEnd_) return Progress::kDone;
  }
}

RowScanner::Progress RowScanner::startRow(std::size_t tagEnd, bool selfClosing,
                                          std::optional<std::string_view> r) {
  int row = 0;
  if (r) {
    // An r the plain digits do not give (references, blanks, anything else) is the parser's.
    const std::optional<int> parsed = parseRowDigits(*r);
    if (!parsed || *parsed <= lastRow_) {
      passThroughFrom(pos_);
      return Progress::kDone;
    }
    row = *parsed;
  } else {
    row = lastRow_ + 1;  // a row without r follows the previous one
    if (row > kMaxRow) {
      passThroughFrom(pos_);
      return Progress::kDone;
    }
  }
  lastRow_ = row;
  const std::size_t start = pos_;
  keepFrom_ = start;
  pos_ = tagEnd;
  if (row >= targetRow_) {
    if (selfClosing) {
      emit(start, tagEnd, row);
      keepFrom_ = tagEnd;
    } else {
      mode_ = Mode::kHandingRow;
      quickRow_ = quickHand_;
      rowTagEnd_ = quickSearched_ = tagEnd;
    }
  } else if (selfClosing) {
    skippedThrough_ = row;
    keepFrom_ = tagEnd;
  } else {
    mode_ = Mode::kSkippingRow;
  }
  return Progress::kDone;
}

void RowScanner::endRow(std::size_t end) {
  if (mode_ == Mode::kSkippingRow) {
    skippedThrough_ = lastRow_;
  } else {
    emit(keepFrom_, end, lastRow_);
    handedBegin_ = keepFrom_;
    handedQuick_ = quickRow_;
    quickRow_ = false;
  }
  mode_ = Mode::kBetweenRows;
  pos_ = keepFrom_ = end;
}

void RowScanner::passPlainTags() {
  while (pos_ < end_) {
    if (pos_ < windowStart_ || pos_ >= windowEnd_) loadWindow(pos_);
    // Held in locals, so that the loop keeps them in registers.
    const MarkupBits bits = window_;
    const std::size_t start = windowStart_;
    const std::size_t length = windowEnd_ - start;
    std::size_t at = pos_ - start;
    // The whole window at once, when its tags are the plain kind: from `at` (between tags) its
    // '<' and '>' alternate, so that each tag ends at the first '>' after its '<'; the tags hold
    // double quotes only, an even number each, and no byte that needs a closer look. A tag left
    // open at the window's end is looked at again from its '<'. Any other window is left to
    // scanRow, one tag at a time.
    const std::uint64_t valid = ~below(at) & below(length);
    const std::uint64_t events = (bits.lessThan | bits.greaterThan) & valid;
    std::uint64_t segment = valid;
    std::size_t next = length;  // where the scan goes on after the segment
    if (events != 0) {
      const auto last = static_cast<std::size_t>(63 - std::countl_zero(events));
      if ((bits.lessThan >> last & 1) != 0) {
        segment &= below(last);
        next = last;
      }
    }
    const std::uint64_t opens = bits.lessThan & segment, closes = bits.greaterThan & segment;
    const std::uint64_t inTags = prefixParity(events & segment) & segment;  // '<' up to '>'
    const std::uint64_t quoteParity = prefixParity(bits.doubleQuote & inTags);
    const bool plain = (opens & ~inTags) == 0 && (closes & inTags) == 0 &&
                       std::popcount(events & segment) % 2 == 0 &&  // it ends between tags
                       (quoteParity & closes) == 0 &&
                       ((bits.singleQuote | bits.closer) & inTags) == 0;
    if (!plain || (next == at && next < length)) return;
    pos_ = start + next;
    if (next == length) continue;           // on to the next window
    if (next == 0 && length == 64) return;  // a tag as long as the window: scanRow reads it
    if (length < 64) return;                // a tag that goes on past the held bytes
    loadWindow(pos_);
  }
}

RowScanner::Progress RowScanner::scanRowQuick() {
  // The 'w' of each "row" is among the bytes markupBits marks as worth a closer look; few others
  // in a row are.
  const std::string_view endTag = rowEndTag_;
  for (std::size_t at = quickSearched_; at < end_; at += 64) {
    const MarkupBits bits = markupBits(text(at, std::min(end_, at + 64)));
    for (std::uint64_t closer = bits.closer; closer != 0; closer &= closer - 1) {
      const std::size_t w = at + static_cast<std::size_t>(std::countr_zero(closer));
      if (data_[w] != 'w' || w + 1 < rowTagEnd_ + endTag.size()) continue;
      if (text(w + 1 - endTag.size(), w + 1) != endTag) continue;
      std::size_t after = w + 1;
      while (after < end_ && isXmlSpace(data_[after])) ++after;
      if (after == end_) {
        quickSearched_ = w;  // seen again once more bytes are held
        pos_ = end_;
        return Progress::kMore;
      }
      if (data_[after] == '>') {
        endRow(after + 1);
        return Progress::kDone;
      }
      // "</rows" or the like: no end tag of the row; the reader refuses what holds it.
    }
  }
  quickSearched_ = end_;
  pos_ = end_;
  return Progress::kMore;
}

void RowScanner::rescanHandedRow() {
  if (!handedQuick_) return;
  handedQuick_ = false;
  emitBegin_ = emitEnd_ = 0;
  emitRow_ = 0;
  mode_ = Mode::kHandingRow;
  quickRow_ = false;
  keepFrom_ = handedBegin_;
  pos_ = rowTagEnd_;
  forgetWindow();
}

RowScanner::Progress RowScanner::scanRow() {
  // Tag by tag: the text between tags holds no '<', and each tag is passed over to its '>' with
  // its quoted values, so that no '<' or '>' inside a value is taken for markup. Most tags are
  // passed over by passPlainTags; the rest are read here.
  for (;;) {
    passPlainTags();
    const std::size_t lt = nextLessThan(pos_);
    if (lt == end_) {
      pos_ = end_;
      return Progress::kMore;
    }
    pos_ = lt;
    if (end_ - lt < 2) return Progress::kMore;
    const char first = data_[lt + 1];
    if (first == '!' || first == '?') {
      if (const std::optional<Progress> progress = passMarkupOrHandOver()) return *progress;
      continue;
    }
    const bool endTag = first == '/';
    std::size_t nameEnd = lt + (endTag ? 2 : 1);
    const std::size_t nameStart = nameEnd;
    while (nameEnd < end_ && isQualifiedNameChar(data_[nameEnd])) ++nameEnd;
    if (nameEnd == end_) return Progress::kMore;
    const std::size_t end = tagEnd(lt);
    if (end == end_) return Progress::kMore;
    if (end == kNone) {
      passThroughFrom(keepFrom_);  // a '<' inside a tag or one of its values
      return Progress::kDone;
    }
    const std::string_view name = text(nameStart, nameEnd);
    const std::string_view local = localPart(name);
    if (local == "row") {
      if (endTag && name.size() == prefix_.size() + 3 && name.starts_with(prefix_)) {
        endRow(end);
        return Progress::kDone;
      }
      passThroughFrom(keepFrom_);  // a row inside a row
      return Progress::kDone;
    }
    if (local == "sheetData") {
      passThroughFrom(keepFrom_);  // sheetData inside a row, or a row never closed
      return Progress::kDone;
    }
    pos_ = end;
  }
}

}  // namespace quenbrax::xlsx
