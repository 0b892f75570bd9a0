#include "workbook/ods/row_skipper.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <utility>

#include "workbook/cell_reference.h"
#include "workbook/cell_text.h"

namespace quenbrax::ods {

namespace {

constexpr std::size_t kChunkSize = 64 * 1024;
// The longest tag the skipper reads itself; a longer one goes to the parser.
constexpr std::size_t kMaxTagBytes = 64 * 1024;
constexpr std::int64_t kCountCap = std::int64_t{1} << 40;

constexpr std::string_view kRootName = "office:document-content";
constexpr std::pair<std::string_view, std::string_view> kBindings[] = {
    {"xmlns:office", "urn:oasis:names:tc:opendocument:xmlns:office:1.0"},
    {"xmlns:table", "urn:oasis:names:tc:opendocument:xmlns:table:1.0"},
    {"xmlns:text", "urn:oasis:names:tc:opendocument:xmlns:text:1.0"},
};

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// The bytes that matter in a tag's attributes: its end, quotes, and the '<' that none may hold.
constexpr auto kSpecial = [] {
  std::array<bool, 256> special{};
  for (const unsigned char c : {'<', '>', '"', '\''}) special[c] = true;
  return special;
}();

// The name after its prefix.
std::string_view localName(std::string_view name) {
  const std::size_t colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// A repeat count as the reader takes it: digits, at least 1, cut at kCountCap.
bool parseCount(std::string_view text, std::int64_t& count) {
  text = trimXmlSpace(text);
  if (text.empty() || text.size() > 64) return false;
  std::int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = std::min(value * 10 + (c - '0'), kCountCap);
  }
  if (value < 1) return false;
  count = value;
  return true;
}

}  // namespace

RowSkipper::RowSkipper(PartReader part, std::string sheetName)
    : part_(std::move(part)), sheetName_(std::move(sheetName)) {
  buffer_.resize(2 * kChunkSize);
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
      if (begin_ < end_) {
        emit(end_);
        continue;
      }
      if (atEnd_) return 0;
      return part_.read(buffer, size);
    }
    advance();
  }
}

bool RowSkipper::refill() {
  if (atEnd_) return false;
  // Nothing is pending here: what lies before begin_ has gone on or was left out.
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
    pendingBegin_ = pendingEnd_ = 0;
  }
  if (buffer_.size() - end_ < kChunkSize)
    buffer_.resize(std::max(buffer_.size() * 2, end_ + kChunkSize));
  const std::size_t got = part_.read(buffer_.data() + end_, kChunkSize);
  if (got == 0) {
    atEnd_ = true;
    return false;
  }
  end_ += got;
  return true;
}

void RowSkipper::advance() {
  if (begin_ == end_ && !refill()) {
    mode_ = Mode::kPassThrough;
    return;
  }
  if (mode_ == Mode::kSeekTable) {
    seekTable();
  } else {
    inTable();
  }
}

void RowSkipper::emit(std::size_t end) {
  pendingBegin_ = begin_;
  pendingEnd_ = end;
  begin_ = end;
}

void RowSkipper::leaveOut(std::size_t end) {
  const char* const held = buffer_.data();
  std::size_t lineBreaks = 0;
  std::size_t lastLine = begin_;
  for (std::size_t at = begin_; at < end;) {
    const void* found = std::memchr(held + at, '\n', end - at);
    if (found == nullptr) break;
    ++lineBreaks;
    at = lastLine = static_cast<std::size_t>(static_cast<const char*>(found) - held) + 1;
  }
  // The characters of the last line: its bytes but the UTF-8 continuation bytes (10xxxxxx),
  // eight at a time.
  std::size_t continuation = 0;
  std::size_t at = lastLine;
  for (; at + 8 <= end; at += 8) {
    std::uint64_t word;
    std::memcpy(&word, held + at, 8);
    // A 1 in each byte that is one, summed across the bytes by the multiplication.
    const std::uint64_t ones = (word & ~(word << 1) & 0x8080808080808080ULL) >> 7;
    continuation += static_cast<std::size_t>((ones * 0x0101010101010101ULL) >> 56);
  }
  for (; at < end; ++at) {
    if ((static_cast<unsigned char>(held[at]) & 0xC0) == 0x80) ++continuation;
  }
  const std::size_t characters = end - lastLine - continuation;
  begin_ = end;
  if (passedOver_) passedOver_(lineBreaks, characters);
}

void RowSkipper::passThroughFrom(std::size_t at) {
  // Everything from `at` on goes to the parser, the bytes before it as the scan had them.
  if (at > begin_) {
    emit(at);
  }
  mode_ = Mode::kPassThrough;
}

bool RowSkipper::readTag(std::size_t at, Tag& tag, bool& more, bool& refused) const {
  more = refused = false;
  std::size_t pos = at + 1;
  const auto need = [&](std::size_t i) {
    if (i < end_) return true;
    if (i - at > kMaxTagBytes || atEnd_) {
      refused = true;
    } else {
      more = true;
    }
    return false;
  };
  if (!need(pos)) return false;
  tag.end = buffer_[pos] == '/';
  if (tag.end) ++pos;
  const std::size_t nameBegin = pos;
  for (;;) {
    if (!need(pos)) return false;
    const char c = buffer_[pos];
    if (isXmlSpace(c) || c == '/' || c == '>') break;
    if (c == '<' || c == '!' || c == '?' || c == '"' || c == '\'') {
      refused = true;
      return false;
    }
    ++pos;
  }
  tag.name = std::string_view(buffer_.data() + nameBegin, pos - nameBegin);
  if (tag.name.empty()) {
    refused = true;
    return false;
  }
  const std::size_t attributesBegin = pos;
  // The '>' that ends the tag is the first one outside quoted values, and no '<' stands in a
  // tag, quoted or not.
  const char* const held = buffer_.data();
  char quote = 0;
  for (;; ++pos) {
    if (pos >= end_ && !need(pos)) return false;
    const char c = held[pos];
    if (!kSpecial[static_cast<unsigned char>(c)]) continue;
    if (c == '<') {
      refused = true;
      return false;
    }
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      break;
    }
  }
  tag.selfClosing = pos > attributesBegin && buffer_[pos - 1] == '/';
  if (tag.end && tag.selfClosing) {
    refused = true;
    return false;
  }
  tag.attributes = buffer_.data() + attributesBegin;
  tag.attributesLength = pos - attributesBegin - (tag.selfClosing ? 1 : 0);
  tag.length = pos + 1 - at;
  return true;
}

bool RowSkipper::attribute(const Tag& tag, std::string_view name, std::string_view& value) {
  const std::string_view text(tag.attributes, tag.attributesLength);
  std::size_t pos = 0;
  for (;;) {
    while (pos < text.size() && isXmlSpace(text[pos])) ++pos;
    if (pos >= text.size()) return false;
    const std::size_t nameBegin = pos;
    while (pos < text.size() && !isXmlSpace(text[pos]) && text[pos] != '=') ++pos;
    const std::string_view found = text.substr(nameBegin, pos - nameBegin);
    while (pos < text.size() && isXmlSpace(text[pos])) ++pos;
    if (pos >= text.size() || text[pos] != '=') return false;
    ++pos;
    while (pos < text.size() && isXmlSpace(text[pos])) ++pos;
    if (pos >= text.size() || (text[pos] != '"' && text[pos] != '\'')) return false;
    const char quote = text[pos++];
    const std::size_t valueBegin = pos;
    while (pos < text.size() && text[pos] != quote) ++pos;
    if (pos >= text.size()) return false;
    if (found == name) {
      value = text.substr(valueBegin, pos - valueBegin);
      return true;
    }
    ++pos;
  }
}

bool RowSkipper::readElement(std::size_t at, const Tag& start, Element& element, bool& more,
                             bool& refused) const {
  more = refused = false;
  element = Element();
  if (start.selfClosing) {
    element.end = at + start.length;
    return true;
  }
  int depth = 1;
  std::size_t pos = at + start.length;
  Tag tag;
  for (;;) {
    if (pos - at > kMaxSkippedRowBytes) {
      refused = true;
      return false;
    }
    const void* found = pos < end_ ? std::memchr(buffer_.data() + pos, '<', end_ - pos) : nullptr;
    if (found == nullptr) {
      if (atEnd_) {
        refused = true;
      } else {
        more = true;
      }
      return false;
    }
    pos = static_cast<std::size_t>(static_cast<const char*>(found) - buffer_.data());
    if (!readTag(pos, tag, more, refused)) return false;
    const std::string_view bytes(buffer_.data() + pos, tag.length);
    if (tag.end) {
      if (--depth == 0) {
        if (tag.name != start.name) {
          refused = true;
          return false;
        }
        element.end = pos + tag.length;
        return true;
      }
    } else {
      if (contains(bytes, "xmlns")) {
        refused = true;
        return false;
      }
      if (localName(tag.name) == "table-row") element.rows = true;
      if (localName(tag.name) == "table") element.table = true;
      if (!element.mayHaveCells && (tag.name == "text:p" || contains(bytes, "office:value-type") ||
                                    contains(bytes, "table:formula"))) {
        element.mayHaveCells = true;
      }
      if (!tag.selfClosing) ++depth;
    }
    pos += tag.length;
  }
}

void RowSkipper::seekTable() {
  // Everything goes to the parser; the bytes go on in one piece up to the table's start tag, or
  // as far as they are held.
  std::size_t pos = begin_;
  Tag tag;
  for (;;) {
    const void* found = pos < end_ ? std::memchr(buffer_.data() + pos, '<', end_ - pos) : nullptr;
    if (found == nullptr) {
      emit(end_);
      return;
    }
    pos = static_cast<std::size_t>(static_cast<const char*>(found) - buffer_.data());
    const std::string_view rest(buffer_.data() + pos, end_ - pos);
    if (rest.size() < 9 && !atEnd_) {
      // Too little to tell a comment, CDATA section or processing instruction from a tag.
      if (pos > begin_) {
        emit(pos);
      } else if (!refill()) {
        passThroughFrom(pos);
      }
      return;
    }
    if (startsWith(rest, "<!--") || startsWith(rest, "<?")) {
      const std::string_view close = rest[1] == '!' ? "-->" : "?>";
      const std::size_t endAt = rest.find(close);
      if (endAt == std::string_view::npos) {
        if (pos > begin_) {
          emit(pos);
        } else if (rest.size() > kMaxTagBytes || !refill()) {
          passThroughFrom(pos);
        }
        return;
      }
      pos += endAt + close.size();
      continue;
    }
    if (startsWith(rest, "<!")) return passThroughFrom(pos);
    bool more = false;
    bool refused = false;
    if (!readTag(pos, tag, more, refused)) {
      if (refused) return passThroughFrom(pos);
      if (pos > begin_) {
        emit(pos);
      } else if (!refill()) {
        passThroughFrom(pos);
      }
      return;
    }
    const std::string_view attributes(tag.attributes, tag.attributesLength);
    if (tag.end) {
      --depth_;
      if (depth_ < spreadsheetDepth_) spreadsheetDepth_ = 0;
    } else if (!rootChecked_) {
      rootChecked_ = true;
      if (tag.name != kRootName) return passThroughFrom(pos);
      // Each namespace bound once, to its usual prefix, and no default namespace: then a name
      // as written says what it is.
      const std::string_view bytes(buffer_.data() + pos, tag.length);
      if (contains(attributes, "xmlns=")) return passThroughFrom(pos);
      for (const auto& [name, uri] : kBindings) {
        std::string_view value;
        if (!attribute(tag, name, value) || value != uri) return passThroughFrom(pos);
        if (bytes.find(uri) != bytes.rfind(uri)) return passThroughFrom(pos);
      }
      if (!tag.selfClosing) ++depth_;
    } else {
      if (contains(attributes, "xmlns")) return passThroughFrom(pos);
      if (tag.name == "office:spreadsheet" && spreadsheetDepth_ == 0)
        spreadsheetDepth_ = depth_ + 1;
      if (tag.name == "table:table" && spreadsheetDepth_ != 0 && depth_ == spreadsheetDepth_) {
        std::string_view name;
        if (!attribute(tag, "table:name", name)) name = "";
        if (name.find_first_of("&\t\n\r") != std::string_view::npos) return passThroughFrom(pos);
        if (sheetNamesEqual(name, sheetName_)) {
          if (tag.selfClosing) return passThroughFrom(pos);
          emit(pos + tag.length);
          mode_ = Mode::kInTable;
          return;
        }
      }
      if (!tag.selfClosing) ++depth_;
    }
    pos += tag.length;
  }
}

void RowSkipper::inTable() {
  for (;;) {
    std::size_t pos = begin_;
    while (pos < end_ && isXmlSpace(buffer_[pos])) ++pos;
    if (pos == end_) {
      if (atEnd_) return passThroughFrom(begin_);
      if (!refill()) return passThroughFrom(begin_);
      continue;
    }
    if (buffer_[pos] != '<') return passThroughFrom(begin_);  // text between rows
    if (end_ - pos < 2 && !atEnd_) {
      if (!refill()) return passThroughFrom(begin_);
      continue;
    }
    if (pos + 1 < end_ && (buffer_[pos + 1] == '!' || buffer_[pos + 1] == '?')) {
      return passThroughFrom(begin_);
    }
    Tag tag;
    bool more = false;
    bool refused = false;
    if (!readTag(pos, tag, more, refused)) {
      if (refused || !refill()) return passThroughFrom(begin_);
      continue;
    }
    // The end of the table, or of anything else: the parser reads on from here.
    if (tag.end) return passThroughFrom(begin_);
    if (contains(std::string_view(tag.attributes, tag.attributesLength), "xmlns")) {
      return passThroughFrom(begin_);
    }
    Element element;
    if (!readElement(pos, tag, element, more, refused)) {
      if (refused || !refill()) return passThroughFrom(begin_);
      continue;
    }
    // A table in it, or (in a row) a row in a row: not a row the skipper can count.
    if (element.table || (tag.name == "table:table-row" && element.rows)) {
      return passThroughFrom(begin_);
    }
    if (tag.name != "table:table-row") {
      if (localName(tag.name) == "table-row") return passThroughFrom(begin_);
      // Columns, forms and the like go to the parser whole; rows inside another element are
      // left to it from here on, as the skipper does not count them.
      if (element.rows) return passThroughFrom(begin_);
      return emit(element.end);
    }
    std::int64_t count = 1;
    std::string_view repeated;
    if (attribute(tag, "table:number-rows-repeated", repeated) && !parseCount(repeated, count)) {
      return passThroughFrom(begin_);
    }
    const std::int64_t first = nextRow_;
    const std::int64_t last = std::min(nextRow_ + count - 1, kCountCap);
    nextRow_ = last + 1;
    if (last >= target_ || first > kMaxRow) return emit(element.end);
    leaveOut(element.end);
    rowsLeftOut_ += last - first + 1;
    if (element.mayHaveCells) lastLeftOutWithCells_ = last;
  }
}

}  // namespace quenbrax::ods
