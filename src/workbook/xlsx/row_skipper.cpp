#include "workbook/xlsx/row_skipper.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

#include "workbook/xlsx/cell_reference.h"
#include "workbook/xlsx/sheet_reader.h"

namespace quenbrax::xlsx {

namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// Inside a row the scan looks only at these bytes, which are rare in cell XML: 'w' ends "row"
// (a row end, or a row nested where none may be), 'D' stands in "sheetData", '!' and '?' follow
// the '<' of a comment, CDATA section or processing instruction, which may hide anything.
constexpr char kStreamChars[4] = {'w', 'D', '!', '?'};

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A byte of an XML name other than ':' (non-ASCII bytes count: names may hold any letter).
bool isNameChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-' ||
         u == '_' || u == '.' || u >= 0x80;
}

// What may follow an element name in a tag.
bool endsName(char c) { return isSpace(c) || c == '>' || c == '/'; }

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Whether the XML declaration `declaration` ("<?xml ... ?>") leaves the bytes ASCII-compatible,
// so that '<' and names can be found in them byte by byte.
bool asciiCompatible(std::string_view declaration) {
  const std::size_t at = declaration.find("encoding");
  if (at == std::string_view::npos) return true;  // UTF-8
  std::size_t i = at + 8;
  while (i < declaration.size() && isSpace(declaration[i])) ++i;
  if (i >= declaration.size() || declaration[i] != '=') return false;
  ++i;
  while (i < declaration.size() && isSpace(declaration[i])) ++i;
  if (i >= declaration.size() || (declaration[i] != '"' && declaration[i] != '\'')) return false;
  const std::size_t close = declaration.find(declaration[i], i + 1);
  if (close == std::string_view::npos) return false;
  const std::string_view name = declaration.substr(i + 1, close - i - 1);
  return equalsIgnoringCase(name, "UTF-8") || equalsIgnoringCase(name, "US-ASCII") ||
         equalsIgnoringCase(name, "ISO-8859-1");
}

}  // namespace

RowSkipper::RowSkipper(PartReader part, std::size_t chunkSize)
    : part_(std::move(part)), chunkSize_(std::max<std::size_t>(chunkSize, 1)) {
  buffer_.resize(std::max<std::size_t>(2 * chunkSize_, 4096));
  std::fill(std::begin(next_), std::end(next_), kNone);
}

std::size_t RowSkipper::read(char* buffer, std::size_t size) {
  if (size == 0) return 0;
  for (;;) {
    if (pendingBegin_ < pendingEnd_) {
      const std::size_t n = std::min(size, pendingEnd_ - pendingBegin_);
      std::memcpy(buffer, buffer_.data() + pendingBegin_, n);
      pendingBegin_ += n;
      return n;
    }
    if (mode_ == Mode::kPassThrough) {
      if (atEnd_) return 0;
      const std::size_t got = part_.read(buffer, size);
      if (got == 0) atEnd_ = true;
      return got;
    }
    scan();
  }
}

void RowSkipper::scan() {
  for (;;) {
    Step step = Step::kMore;
    switch (mode_) {
      case Mode::kPrologue:
        step = scanPrologue();
        break;
      case Mode::kBetweenRows:
        step = scanBetweenRows();
        break;
      case Mode::kSkippingRow:
      case Mode::kHandingRow:
        step = scanRow();
        break;
      case Mode::kPassThrough:
        return;
    }
    if (pendingBegin_ < pendingEnd_ || mode_ == Mode::kPassThrough) return;
    if (step == Step::kDone) continue;
    if (mode_ == Mode::kPrologue && emitted_ < keepFrom_) {
      // What the prologue has passed goes on before more is read.
      pendingBegin_ = emitted_;
      pendingEnd_ = emitted_ = keepFrom_;
      return;
    }
    const std::size_t from = mode_ == Mode::kPrologue ? emitted_ : keepFrom_;
    // A row too long to keep, or a part that ends inside a row or token: the parser reads it.
    if (end_ - keepFrom_ > kMaxRowTextBytes || !refill()) {
      passThroughFrom(from);
      return;
    }
  }
}

bool RowSkipper::refill() {
  if (atEnd_) return false;
  if (buffer_.size() - end_ < chunkSize_) {
    if (keepFrom_ > 0) {
      // Only the row or token under way stays; nothing is pending while the scan runs.
      const std::size_t shift = keepFrom_;
      std::memmove(buffer_.data(), buffer_.data() + shift, end_ - shift);
      end_ -= shift;
      pos_ -= shift;
      keepFrom_ = 0;
      emitted_ -= std::min(emitted_, shift);
      if (markupStart_ != kNone) {
        markupStart_ -= shift;
        markupSearched_ -= shift;
      }
      pendingBegin_ = pendingEnd_ = 0;
    }
    if (buffer_.size() - end_ < chunkSize_) {
      buffer_.resize(std::max(buffer_.size() * 2, end_ + chunkSize_));
    }
  }
  const std::size_t got = part_.read(buffer_.data() + end_, chunkSize_);
  std::fill(std::begin(next_), std::end(next_), kNone);
  if (got == 0) {
    atEnd_ = true;
    return false;
  }
  end_ += got;
  return true;
}

void RowSkipper::passThroughFrom(std::size_t from) {
  pendingBegin_ = from;
  pendingEnd_ = end_;
  mode_ = Mode::kPassThrough;
}

std::size_t RowSkipper::next(int stream) {
  std::size_t& cached = next_[stream];
  if (cached != kNone && cached >= pos_) return cached;
  const void* found = std::memchr(buffer_.data() + pos_, kStreamChars[stream], end_ - pos_);
  cached = found == nullptr
               ? end_
               : static_cast<std::size_t>(static_cast<const char*>(found) - buffer_.data());
  return cached;
}

RowSkipper::Markup RowSkipper::passMarkup() {
  const char* data = buffer_.data();
  std::string_view start, terminator;
  if (data[pos_ + 1] == '?') {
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
    const std::size_t found = std::string_view(data, end_).find(terminator, from);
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

std::optional<RowSkipper::Step> RowSkipper::passMarkupOrHandOver() {
  const Markup markup = passMarkup();
  if (markup == Markup::kMore) return Step::kMore;
  if (markup == Markup::kUnknown) {
    passThroughFrom(keepFrom_);
    return Step::kDone;
  }
  return std::nullopt;
}

RowSkipper::Step RowSkipper::scanPrologue() {
  const char* data = buffer_.data();
  if (pos_ == 0 && emitted_ == 0) {
    // UTF-16 (with or without its byte order mark) cannot be scanned byte by byte.
    if (end_ < 4) return Step::kMore;
    const auto b0 = static_cast<unsigned char>(data[0]), b1 = static_cast<unsigned char>(data[1]);
    if ((b0 == 0xFE && b1 == 0xFF) || (b0 == 0xFF && b1 == 0xFE) ||
        std::memchr(data, '\0', 4) != nullptr) {
      passThroughFrom(0);
      return Step::kDone;
    }
  }
  for (;;) {
    const void* found = std::memchr(data + pos_, '<', end_ - pos_);
    if (found == nullptr) {
      pos_ = keepFrom_ = end_;
      return Step::kMore;
    }
    pos_ = keepFrom_ = static_cast<std::size_t>(static_cast<const char*>(found) - data);
    if (end_ - pos_ < 2) return Step::kMore;
    const char c = data[pos_ + 1];
    if (c == '!' || c == '?') {
      const std::size_t start = pos_;
      const Markup markup = passMarkup();
      if (markup == Markup::kMore) return Step::kMore;
      if (markup == Markup::kUnknown) {
        passThroughFrom(emitted_);
        return Step::kDone;
      }
      const std::string_view token = text(start, pos_);
      if (token.size() > 6 && token.substr(0, 5) == "<?xml" && isSpace(token[5]) &&
          !asciiCompatible(token)) {
        passThroughFrom(emitted_);
        return Step::kDone;
      }
      continue;
    }
    // A tag: its name, then its end, found past quoted attribute values (which may hold '>').
    std::size_t i = pos_ + 1 + (c == '/' ? 1 : 0);
    const std::size_t nameStart = i;
    while (i < end_ && (isNameChar(data[i]) || data[i] == ':')) ++i;
    std::size_t tagEnd = kNone;
    for (std::size_t j = i; j < end_; ++j) {
      if (data[j] == '"' || data[j] == '\'') {
        const void* close = std::memchr(data + j + 1, data[j], end_ - j - 1);
        if (close == nullptr) break;
        j = static_cast<std::size_t>(static_cast<const char*>(close) - data);
      } else if (data[j] == '>') {
        tagEnd = j + 1;
        break;
      }
    }
    if (tagEnd == kNone) {
      if (end_ - pos_ > kMaxSkippedTokenBytes) {
        passThroughFrom(emitted_);
        return Step::kDone;
      }
      return Step::kMore;
    }
    const std::string_view name = text(nameStart, i);
    const std::size_t colon = name.find(':');
    const std::string_view local = colon == std::string_view::npos ? name : name.substr(colon + 1);
    if (local == "sheetData") {
      const bool selfClosing = data[tagEnd - 2] == '/';
      if (c == '/' || selfClosing || local.find(':') != std::string_view::npos) {
        passThroughFrom(emitted_);  // no rows to pass over, or nothing the scan understands
        return Step::kDone;
      }
      prefix_ = std::string(name.substr(0, name.size() - local.size()));
      pendingBegin_ = emitted_;
      pendingEnd_ = tagEnd;
      pos_ = keepFrom_ = emitted_ = tagEnd;
      mode_ = Mode::kBetweenRows;
      return Step::kDone;
    }
    pos_ = tagEnd;
  }
}

RowSkipper::Step RowSkipper::scanBetweenRows() {
  if (targetRow_ <= lastRow_) {
    // The parser asks for more though it has had its row: it reads on by itself.
    passThroughFrom(keepFrom_);
    return Step::kDone;
  }
  const char* data = buffer_.data();
  for (;;) {
    while (pos_ < end_ && isSpace(data[pos_])) ++pos_;
    keepFrom_ = pos_;
    if (pos_ == end_) return Step::kMore;
    if (data[pos_] != '<') {
      passThroughFrom(pos_);  // text between rows
      return Step::kDone;
    }
    if (end_ - pos_ < 2) return Step::kMore;
    const char c = data[pos_ + 1];
    if (c == '!' || c == '?') {
      if (const std::optional<Step> step = passMarkupOrHandOver()) return *step;
      continue;
    }
    // "<" prefix "row" or "</" prefix "sheetData", each followed by what may end a name.
    const bool endTag = c == '/';
    const std::string_view local = endTag ? "sheetData" : "row";
    const std::size_t nameStart = pos_ + (endTag ? 2 : 1);
    const std::size_t nameEnd = nameStart + prefix_.size() + local.size();
    if (end_ <= nameEnd) return Step::kMore;
    const bool named = text(nameStart, nameStart + prefix_.size()) == prefix_ &&
                       text(nameStart + prefix_.size(), nameEnd) == local &&
                       endsName(data[nameEnd]);
    if (!named || endTag) {
      // The end of sheetData: the parser reads the rest and the part's checksum is checked.
      // Anything else between rows goes to the parser too.
      passThroughFrom(pos_);
      return Step::kDone;
    }
    const Step step = startRow(nameEnd);
    if (step == Step::kMore || mode_ != Mode::kBetweenRows || pendingBegin_ < pendingEnd_) {
      return step;
    }
  }
}

RowSkipper::Step RowSkipper::startRow(std::size_t nameEnd) {
  const char* data = buffer_.data();
  auto more = [&] {
    if (end_ - pos_ > kMaxSkippedTokenBytes) {
      passThroughFrom(pos_);
      return Step::kDone;
    }
    return Step::kMore;
  };
  auto refuse = [&] {
    passThroughFrom(pos_);  // the parser judges the tag
    return Step::kDone;
  };
  std::optional<std::string_view> r;
  std::size_t i = nameEnd;
  std::size_t tagEnd = 0;
  bool selfClosing = false;
  for (;;) {
    const std::size_t before = i;
    while (i < end_ && isSpace(data[i])) ++i;
    if (i == end_) return more();
    if (data[i] == '>') {
      tagEnd = i + 1;
      break;
    }
    if (data[i] == '/') {
      if (i + 1 == end_) return more();
      if (data[i + 1] != '>') return refuse();
      tagEnd = i + 2;
      selfClosing = true;
      break;
    }
    if (i == before && before != nameEnd) return refuse();  // attributes need blanks between
    const std::size_t nameStart = i;
    while (i < end_ && (isNameChar(data[i]) || data[i] == ':')) ++i;
    if (i == end_) return more();
    if (i == nameStart) return refuse();
    const std::string_view name = text(nameStart, i);
    while (i < end_ && isSpace(data[i])) ++i;
    if (i == end_) return more();
    if (data[i] != '=') return refuse();
    ++i;
    while (i < end_ && isSpace(data[i])) ++i;
    if (i == end_) return more();
    if (data[i] != '"' && data[i] != '\'') return refuse();
    const void* close = std::memchr(data + i + 1, data[i], end_ - i - 1);
    if (close == nullptr) return more();
    const auto valueEnd = static_cast<std::size_t>(static_cast<const char*>(close) - data);
    if (name == "r") {
      if (r) return refuse();  // a repeated attribute
      r = text(i + 1, valueEnd);
    }
    i = valueEnd + 1;
  }
  int row = 0;
  if (r) {
    // An r the plain digits do not give (references, blanks, anything else) is the parser's.
    const std::optional<int> parsed = parseRowDigits(*r);
    if (!parsed || *parsed <= lastRow_) return refuse();
    row = *parsed;
  } else {
    row = lastRow_ + 1;  // a row without r follows the previous one
    if (row > kMaxRow) return refuse();
  }
  lastRow_ = row;
  const std::size_t start = pos_;
  keepFrom_ = start;
  pos_ = tagEnd;
  if (row >= targetRow_) {
    if (selfClosing) {
      pendingBegin_ = start;
      pendingEnd_ = tagEnd;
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
  return Step::kDone;
}

void RowSkipper::endRow(std::size_t end) {
  if (mode_ == Mode::kSkippingRow) {
    skippedThrough_ = lastRow_;
  } else {
    pendingBegin_ = keepFrom_;
    pendingEnd_ = end;
  }
  mode_ = Mode::kBetweenRows;
  pos_ = keepFrom_ = end;
}

RowSkipper::Step RowSkipper::scanRow() {
  const char* data = buffer_.data();
  // The tag whose local name starts at `at`: 0 for none, 1 for a start tag, 2 for an end tag;
  // `prefix` gets its prefix with the colon. Looks back no further than the row's start.
  auto tagAt = [&](std::size_t at, std::string_view& prefix) {
    std::size_t nameStart = at;
    if (at > keepFrom_ && data[at - 1] == ':') {
      nameStart = at - 1;
      while (nameStart > keepFrom_ && isNameChar(data[nameStart - 1])) --nameStart;
      if (nameStart == at - 1) return 0;
    }
    prefix = text(nameStart, at);
    if (nameStart > keepFrom_ && data[nameStart - 1] == '<') return 1;
    if (nameStart > keepFrom_ + 1 && data[nameStart - 1] == '/' && data[nameStart - 2] == '<') {
      return 2;
    }
    return 0;
  };
  for (;;) {
    std::size_t hit = end_;
    for (int stream = 0; stream < 4; ++stream) hit = std::min(hit, next(stream));
    if (hit == end_) {
      pos_ = end_;
      return Step::kMore;
    }
    pos_ = hit;
    std::string_view prefix;
    switch (data[hit]) {
      case 'w': {
        if (hit < keepFrom_ + 3 || data[hit - 2] != 'r' || data[hit - 1] != 'o') break;
        if (hit + 1 == end_) return Step::kMore;
        if (!endsName(data[hit + 1])) break;
        const int tag = tagAt(hit - 2, prefix);
        if (tag == 0) break;
        if (tag == 2 && prefix == prefix_) {
          const void* close = std::memchr(data + hit + 1, '>', end_ - hit - 1);
          if (close == nullptr) return Step::kMore;
          endRow(static_cast<std::size_t>(static_cast<const char*>(close) - data) + 1);
          return Step::kDone;
        }
        passThroughFrom(keepFrom_);  // a row inside a row
        return Step::kDone;
      }
      case 'D': {
        if (hit < keepFrom_ + 6 || text(hit - 5, hit) != "sheet") break;
        if (end_ - hit < 5) return Step::kMore;
        if (text(hit + 1, hit + 4) != "ata" || !endsName(data[hit + 4])) break;
        if (tagAt(hit - 5, prefix) == 0) break;
        passThroughFrom(keepFrom_);  // sheetData inside a row, or a row never closed
        return Step::kDone;
      }
      default: {  // '!' or '?'
        if (hit == keepFrom_ || data[hit - 1] != '<') break;
        pos_ = hit - 1;
        if (const std::optional<Step> step = passMarkupOrHandOver()) return *step;
        continue;
      }
    }
    pos_ = hit + 1;
  }
}

}  // namespace quenbrax::xlsx
