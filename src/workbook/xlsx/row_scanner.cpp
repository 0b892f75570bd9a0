#include "workbook/xlsx/row_scanner.h"

#include <algorithm>
#include <cstring>

#include "workbook/xlsx/cell_reference.h"
#include "workbook/xlsx/ooxml_text.h"

namespace quenbrax::xlsx {

namespace {

// Inside a row the scan looks only at these bytes, which are rare in cell XML: 'w' ends "row"
// (a row end, or a row nested where none may be), 'D' stands in "sheetData", '!' and '?' follow
// the '<' of a comment, CDATA section or processing instruction, which may hide anything.
constexpr char kStreamChars[4] = {'w', 'D', '!', '?'};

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
    if (attribute == "r") {
      if (tag.r) return invalid();  // a repeated attribute
      tag.r = std::string_view(data + i + 1, valueEnd - i - 1);
    }
    i = valueEnd + 1;
  }
  tag.status = Tag::Status::kComplete;
  return tag;
}

// Whether the XML declaration `declaration` ("<?xml ... ?>") leaves the bytes ASCII-compatible,
// so that '<' and names can be found in them byte by byte.
bool asciiCompatible(std::string_view declaration) {
  const std::size_t at = declaration.find("encoding");
  if (at == std::string_view::npos) return true;  // UTF-8
  std::size_t i = at + 8;
  while (i < declaration.size() && isXmlSpace(declaration[i])) ++i;
  if (i >= declaration.size() || declaration[i] != '=') return false;
  ++i;
  while (i < declaration.size() && isXmlSpace(declaration[i])) ++i;
  if (i >= declaration.size() || (declaration[i] != '"' && declaration[i] != '\'')) return false;
  const std::size_t close = declaration.find(declaration[i], i + 1);
  if (close == std::string_view::npos) return false;
  const std::string_view name = declaration.substr(i + 1, close - i - 1);
  return equalsIgnoringAsciiCase(name, "UTF-8") || equalsIgnoringAsciiCase(name, "US-ASCII") ||
         equalsIgnoringAsciiCase(name, "ISO-8859-1");
}

}  // namespace

RowScanner::Step RowScanner::scan(std::string_view held, bool atEnd) {
  if (held.size() != end_) forgetOccurrences();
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
      case Mode::kHandingRow:
        progress = scanRow();
        break;
      case Mode::kPassThrough:
        return {Step::Kind::kPassThrough, passFrom_, end_};
    }
    if (emitBegin_ < emitEnd_) {
      const Step step{Step::Kind::kEmit, emitBegin_, emitEnd_};
      emitBegin_ = emitEnd_ = 0;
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
  if (markupStart_ != kNone) {
    markupStart_ -= count;
    markupSearched_ -= count;
  }
  forgetOccurrences();
}

void RowScanner::forgetOccurrences() { std::fill(std::begin(next_), std::end(next_), kNone); }

void RowScanner::passThroughFrom(std::size_t from) {
  passFrom_ = from;
  mode_ = Mode::kPassThrough;
}

void RowScanner::emit(std::size_t begin, std::size_t end) {
  emitBegin_ = begin;
  emitEnd_ = end;
}

std::size_t RowScanner::next(int stream) {
  std::size_t& cached = next_[stream];
  if (cached != kNone && cached >= pos_) return cached;
  const void* found = std::memchr(data_ + pos_, kStreamChars[stream], end_ - pos_);
  cached =
      found == nullptr ? end_ : static_cast<std::size_t>(static_cast<const char*>(found) - data_);
  return cached;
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
      if (token.size() > 6 && token.substr(0, 5) == "<?xml" && isXmlSpace(token[5]) &&
          !asciiCompatible(token)) {
        passThroughFrom(emitted_);
        return Progress::kDone;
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
    while (pos_ < end_ && isXmlSpace(data_[pos_])) ++pos_;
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
      emit(start, tagEnd);
      keepFrom_ = tagEnd;
    } else {
      mode_ = Mode::kHandingRow;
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
    emit(keepFrom_, end);
  }
  mode_ = Mode::kBetweenRows;
  pos_ = keepFrom_ = end;
}

RowScanner::Progress RowScanner::scanRow() {
  // The tag whose local name starts at `at`: 0 for none, 1 for a start tag, 2 for an end tag;
  // `prefix` gets its prefix with the colon. Looks back no further than the row's start.
  auto tagAt = [&](std::size_t at, std::string_view& prefix) {
    std::size_t nameStart = at;
    if (at > keepFrom_ && data_[at - 1] == ':') {
      nameStart = at - 1;
      while (nameStart > keepFrom_ && isNameChar(data_[nameStart - 1])) --nameStart;
      if (nameStart == at - 1) return 0;
    }
    prefix = text(nameStart, at);
    if (nameStart > keepFrom_ && data_[nameStart - 1] == '<') return 1;
    if (nameStart > keepFrom_ + 1 && data_[nameStart - 1] == '/' && data_[nameStart - 2] == '<') {
      return 2;
    }
    return 0;
  };
  for (;;) {
    std::size_t hit = end_;
    for (int stream = 0; stream < 4; ++stream) hit = std::min(hit, next(stream));
    if (hit == end_) {
      pos_ = end_;
      return Progress::kMore;
    }
    pos_ = hit;
    std::string_view prefix;
    switch (data_[hit]) {
      case 'w': {
        if (hit < keepFrom_ + 3 || data_[hit - 2] != 'r' || data_[hit - 1] != 'o') break;
        if (hit + 1 == end_) return Progress::kMore;
        if (!endsName(data_[hit + 1])) break;
        const int tag = tagAt(hit - 2, prefix);
        if (tag == 0) break;
        if (tag == 2 && prefix == prefix_) {
          const void* close = std::memchr(data_ + hit + 1, '>', end_ - hit - 1);
          if (close == nullptr) return Progress::kMore;
          endRow(static_cast<std::size_t>(static_cast<const char*>(close) - data_) + 1);
          return Progress::kDone;
        }
        passThroughFrom(keepFrom_);  // a row inside a row
        return Progress::kDone;
      }
      case 'D': {
        if (hit < keepFrom_ + 6 || text(hit - 5, hit) != "sheet") break;
        if (end_ - hit < 5) return Progress::kMore;
        if (text(hit + 1, hit + 4) != "ata" || !endsName(data_[hit + 4])) break;
        if (tagAt(hit - 5, prefix) == 0) break;
        passThroughFrom(keepFrom_);  // sheetData inside a row, or a row never closed
        return Progress::kDone;
      }
      default: {  // '!' or '?'
        if (hit == keepFrom_ || data_[hit - 1] != '<') break;
        pos_ = hit - 1;
        if (const std::optional<Progress> progress = passMarkupOrHandOver()) return *progress;
        continue;
      }
    }
    pos_ = hit + 1;
  }
}

}  // namespace quenbrax::xlsx
