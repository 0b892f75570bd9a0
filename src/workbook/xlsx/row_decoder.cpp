#include "workbook/xlsx/row_decoder.h"

#include <algorithm>
#include <charconv>
#include <initializer_list>

#include "workbook/cell_reference.h"
#include "workbook/xlsx/ooxml_text.h"
#include "workbook/xlsx/row_scanner.h"

namespace quenbrax::xlsx {

namespace {

// The most prefixed attributes one tag may carry here; real writers put one on a row at most.
constexpr std::size_t kMaxPrefixedAttributes = 4;

// A start, end or empty-element tag: its name, and the values of r, s and t (the only
// attributes the sheet reader reads, on a cell).
struct Tag {
  bool endTag = false;
  bool selfClosing = false;
  std::string_view prefix;  // empty when the name has none
  std::string_view local;
  std::string_view qualified;  // prefix, colon and local name, as written
  std::optional<std::string_view> r, s, t;
};

// What a byte is in a text or an attribute value: one that needs no closer look, or not.
struct ByteClasses {
  bool plainText[256] = {};   // goes into a text as it is
  bool plainValue[256] = {};  // stands in an attribute value as it is
  bool nameChar[256] = {};    // continues an NCName
  constexpr ByteClasses() {
    for (int c = 0x20; c < 0x80; ++c) {
      plainText[c] = c != '<' && c != '&' && c != ']';
      plainValue[c] = c != '<' && c != '&' && c != '"' && c != '\'';
      nameChar[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '_' || c == '-' || c == '.';
    }
    plainText['\t'] = true;
  }
};
constexpr ByteClasses kBytes;

bool byteIs(const bool (&table)[256], char c) { return table[static_cast<unsigned char>(c)]; }

bool isNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }

// The index of `name` among `names`, or -1.
int indexIn(std::string_view name, std::initializer_list<std::string_view> names) {
  int index = 0;
  for (const std::string_view known : names) {
    if (name == known) return index;
    ++index;
  }
  return -1;
}

// The elements of a rich text run's properties, all empty ones.
bool isRunProperty(std::string_view name) {
  return indexIn(name, {"b", "i", "strike", "condense", "extend", "outline", "shadow", "u",
                        "vertAlign", "sz", "color", "rFont", "family", "charset", "scheme"}) >= 0;
}

// The unprefixed attributes each element may carry, numbered (so that a repeated one is told by
// its bit); all are ignored but r, s and t of a cell, which are 0, 1 and 2 there. -1 for an
// attribute the element does not carry. Prefixed attributes (x14ac:dyDescent, xml:space) are
// taken on any element whose prefix is bound.
int attributeIndex(std::string_view element, std::string_view name) {
  if (element == "c") {
    if (name.size() == 1) {
      switch (name[0]) {
        case 'r':
          return 0;
        case 's':
          return 1;
        case 't':
          return 2;
        default:
          return -1;
      }
    }
    return indexIn(name, {"", "", "", "cm", "vm", "ph"});
  }
  if (element == "row") {
    return indexIn(name, {"r", "spans", "s", "customFormat", "ht", "hidden", "customHeight",
                          "outlineLevel", "collapsed", "thickTop", "thickBot", "ph"});
  }
  if (element == "f") {
    return indexIn(
        name, {"t", "ref", "si", "aca", "ca", "dt2D", "dtr", "del1", "del2", "r1", "r2", "bx"});
  }
  if (element == "rPh") return indexIn(name, {"sb", "eb"});
  if (element == "phoneticPr") return indexIn(name, {"fontId", "type", "alignment"});
  // The run properties of rich text: <b/>, <sz val="11"/>, <color rgb="FF000000"/> and the like.
  if (isRunProperty(element))
    return indexIn(name, {"val", "rgb", "theme", "tint", "indexed", "auto"});
  return -1;  // <v>, <is>, <t>, <r>, <rPr>
}

// The length of the UTF-8 character at `p` (at most `available` bytes), by the rules the parser
// checks: no overlong form, no surrogate, nothing beyond U+10FFFF, and neither U+FFFE nor U+FFFF;
// 0 when the bytes are no such character.
std::size_t utf8Length(const unsigned char* p, std::size_t available) {
  const auto continuation = [](unsigned char c) { return (c & 0xC0) == 0x80; };
  const unsigned char lead = p[0];
  if (lead >= 0xC2 && lead <= 0xDF) return available >= 2 && continuation(p[1]) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    if (available < 3 || !continuation(p[1]) || !continuation(p[2])) return 0;
    if (lead == 0xE0 && p[1] < 0xA0) return 0;                  // overlong
    if (lead == 0xED && p[1] > 0x9F) return 0;                  // a surrogate
    if (lead == 0xEF && p[1] == 0xBF && p[2] > 0xBD) return 0;  // U+FFFE, U+FFFF
    return 3;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    if (available < 4 || !continuation(p[1]) || !continuation(p[2]) || !continuation(p[3])) {
      return 0;
    }
    if (lead == 0xF0 && p[1] < 0x90) return 0;  // overlong
    if (lead == 0xF4 && p[1] > 0x8F) return 0;  // beyond U+10FFFF
    return 4;
  }
  return 0;
}

// Whether a character reference may name `c`: the characters XML allows.
bool xmlCharacter(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

class Decoder {
 public:
  Decoder(std::string_view bytes, const RowDecodeContext& context, std::vector<RawCell>& cells)
      : data_(bytes.data()), end_(bytes.size()), context_(context), cells_(cells) {
    rowDigitsEnd_ = std::to_chars(rowDigits_, rowDigits_ + sizeof rowDigits_, context.row).ptr;
  }

  std::optional<RowExtent> decode() {
    if (!row()) return std::nullopt;
    cells_.resize(used_);
    RowExtent extent;
    extent.lineBreaks = lineBreaks_;
    extent.lastLineCharacters = end_ - lineStart_ - continuationBytes_;
    return extent;
  }

 private:
  // row: its start tag, then blanks and cells up to its end tag, which ends the bytes.
  bool row() {
    Tag tag;
    if (!startTag(tag) || tag.local != "row") return false;
    if (tag.selfClosing) return pos_ == end_;
    const std::string_view name = tag.qualified;
    for (;;) {
      blanks();
      const Plain plain = plainCell();
      if (plain == Plain::kRefused) return false;
      if (plain == Plain::kDecoded) continue;
      if (!nextTag(tag)) return false;
      if (tag.endTag) return tag.qualified == name && pos_ == end_;
      if (tag.local != "c" || !cell(tag)) return false;
    }
  }

  // The usual cell, read in one go: <c> with r, s and t in double quotes after single blanks,
  // then nothing, a <v> or an inline string of one <t>, each of printable ASCII text without
  // references, then </c>. kOther, with nothing read, for any other shape, which cell() reads.
  enum class Plain { kDecoded, kRefused, kOther };
  Plain plainCell() {
    const char* p = data_ + pos_;
    const char* const end = data_ + end_;
    const auto at = [&p, end](std::string_view text) {
      return static_cast<std::size_t>(end - p) >= text.size() &&
             std::string_view(p, text.size()) == text;
    };
    if (!at("<c")) return Plain::kOther;
    p += 2;
    std::optional<std::string_view> r, s, t;
    bool selfClosing = false;
    for (;;) {
      if (p == end) return Plain::kOther;
      if (*p == '>') {
        ++p;
        break;
      }
      if (at("/>")) {
        p += 2;
        selfClosing = true;
        break;
      }
      if (end - p < 5 || p[0] != ' ' || p[2] != '=' || p[3] != '"') return Plain::kOther;
      std::optional<std::string_view>* value = p[1] == 'r'   ? &r
                                               : p[1] == 's' ? &s
                                               : p[1] == 't' ? &t
                                                             : nullptr;
      if (value == nullptr || value->has_value()) return Plain::kOther;
      p += 4;
      const char* start = p;
      while (p != end && byteIs(kBytes.plainValue, *p)) ++p;
      if (p == end || *p != '"') return Plain::kOther;
      *value = std::string_view(start, static_cast<std::size_t>(p - start));
      ++p;
    }
    const bool inlineString = t && *t == "inlineStr";
    std::optional<std::string_view> text;
    if (!selfClosing) {
      std::string_view close = "</c>";
      if (!inlineString && at("<v>")) {
        p += 3;
        close = "</v></c>";
      } else if (inlineString && at("<is><t>")) {
        p += 7;
        close = "</t></is></c>";
      }
      if (close.size() > 4) {
        const char* start = p;
        while (p != end && byteIs(kBytes.plainText, *p)) ++p;
        text = std::string_view(start, static_cast<std::size_t>(p - start));
      }
      if (!at(close)) return Plain::kOther;
      p += close.size();
    }
    RawCell* cell = startCell(r, s, t);
    if (cell == nullptr) return Plain::kRefused;
    if (text) {
      cell->hasValue = true;
      cell->text.assign(*text);
      rowTextBytes_ += text->size();
      if (text->size() > kMaxRawCellTextBytes || rowTextBytes_ > kMaxRowTextBytes) {
        return Plain::kRefused;
      }
    }
    pos_ = static_cast<std::size_t>(p - data_);
    return Plain::kDecoded;
  }

  // A new cell with the attributes r, s and t as given, as the sheet reader reads them; nothing
  // when it would fail on them.
  RawCell* startCell(std::optional<std::string_view> r, std::optional<std::string_view> s,
                     std::optional<std::string_view> t) {
    RawCell& cell = newCell();
    if (r) {
      const std::optional<int> column = columnOf(*r);
      if (!column || *column <= lastColumn_) return nullptr;
      cell.column = *column;
    } else {
      cell.column = lastColumn_ + 1;
      if (cell.column > kMaxColumn) return nullptr;
    }
    lastColumn_ = cell.column;
    if (t) {
      cell.type = rawCellType(*t);
      if (cell.type == RawCell::Type::kUnknown) cell.typeName = *t;
    }
    if (s) {
      long long style = -1;
      const auto [end, error] = std::from_chars(s->data(), s->data() + s->size(), style);
      if (error != std::errc() || end != s->data() + s->size() || style < 0) return nullptr;
      cell.style = style;
    }
    return &cell;
  }

  // The column of the cell reference `r` when it names a cell of this row.
  std::optional<int> columnOf(std::string_view r) const {
    // The usual form first: capital letters, then the row's number as the row has it.
    std::size_t letters = 0;
    int column = 0;
    while (letters < r.size() && letters < 3 && r[letters] >= 'A' && r[letters] <= 'Z') {
      column = column * 26 + (r[letters] - 'A' + 1);
      ++letters;
    }
    if (letters > 0 && column <= kMaxColumn && r.substr(letters) == rowDigits()) return column;
    const std::optional<CellPosition> position = parseCellReference(r);
    if (!position || position->row != context_.row) return std::nullopt;
    return position->column;
  }

  std::string_view rowDigits() const {
    return std::string_view(rowDigits_, static_cast<std::size_t>(rowDigitsEnd_ - rowDigits_));
  }

  // A cell from its start tag `tag` on, as the sheet reader collects one.
  bool cell(const Tag& tag) {
    RawCell* started = startCell(tag.r, tag.s, tag.t);
    if (started == nullptr) return false;
    RawCell& cell = *started;
    if (tag.selfClosing) return true;
    const std::string_view name = tag.qualified;
    const bool inlineString = cell.type == RawCell::Type::kInlineString;
    Tag child;
    for (;;) {
      if (!nextTag(child)) return false;
      if (child.endTag) return child.qualified == name;
      if (child.local == "f") {
        cell.hasFormula = true;
        if (!skipTextElement(child)) return false;
      } else if (child.local == "v") {
        // Beside an inline string a <v> counts as a value, but the string is the <is> alone.
        cell.hasValue = true;
        if (inlineString) {
          if (!skipTextElement(child)) return false;
        } else {
          cell.text.clear();
          if (!textElement(child, &cell)) return false;
        }
      } else if (child.local == "is" && inlineString) {
        cell.hasValue = true;
        if (!inlineText(child, cell)) return false;
      } else {
        return false;
      }
    }
  }

  // The content of <is>, its start tag `tag`: <t> runs, rich text runs <r> of properties and a
  // <t>, phonetic hints <rPh> (left out) and phonetic properties.
  bool inlineText(const Tag& tag, RawCell& cell) {
    if (tag.selfClosing) return true;
    const std::string_view name = tag.qualified;
    Tag child;
    for (;;) {
      if (!nextTag(child)) return false;
      if (child.endTag) return child.qualified == name;
      if (child.local == "t") {
        if (!textElement(child, &cell)) return false;
      } else if (child.local == "r") {
        if (!run(child, cell)) return false;
      } else if (child.local == "rPh") {
        if (!phonetic(child)) return false;
      } else if (child.local != "phoneticPr" || !child.selfClosing) {
        return false;
      }
    }
  }

  bool run(const Tag& tag, RawCell& cell) {
    if (tag.selfClosing) return true;
    const std::string_view name = tag.qualified;
    Tag child;
    for (;;) {
      if (!nextTag(child)) return false;
      if (child.endTag) return child.qualified == name;
      if (child.local == "t") {
        if (!textElement(child, &cell)) return false;
      } else if (child.local == "rPr") {
        if (!runProperties(child)) return false;
      } else {
        return false;
      }
    }
  }

  bool runProperties(const Tag& tag) {
    if (tag.selfClosing) return true;
    const std::string_view name = tag.qualified;
    Tag child;
    for (;;) {
      if (!nextTag(child)) return false;
      if (child.endTag) return child.qualified == name;
      if (!isRunProperty(child.local) || !child.selfClosing) return false;
    }
  }

  // <rPh>: <t> texts that are no part of the cell's text.
  bool phonetic(const Tag& tag) {
    if (tag.selfClosing) return true;
    const std::string_view name = tag.qualified;
    Tag child;
    for (;;) {
      if (!nextTag(child)) return false;
      if (child.endTag) return child.qualified == name;
      if (child.local != "t" || !skipTextElement(child)) return false;
    }
  }

  bool skipTextElement(const Tag& tag) { return textElement(tag, nullptr); }

  // An element of text alone, its start tag `tag`: the text is appended to the cell's (when
  // given), then its end tag.
  bool textElement(const Tag& tag, RawCell* cell) {
    if (tag.selfClosing) return true;
    if (!text(cell)) return false;
    return endTag(tag.qualified);
  }

  // The next tag after blanks and line feeds (the only text the decoder lets stand between tags).
  bool nextTag(Tag& tag) {
    blanks();
    return this->tag(tag);
  }

  // The end tag of the element named `qualified` at pos_.
  bool endTag(std::string_view qualified) {
    const std::size_t n = qualified.size();
    if (end_ - pos_ >= n + 3 && data_[pos_] == '<' && data_[pos_ + 1] == '/' &&
        std::string_view(data_ + pos_ + 2, n) == qualified && data_[pos_ + 2 + n] == '>') {
      pos_ += n + 3;  // the usual form, without blanks
      return true;
    }
    Tag closing;
    return this->tag(closing) && closing.endTag && closing.qualified == qualified;
  }

  bool startTag(Tag& tag) { return this->tag(tag) && !tag.endTag; }

  // The tag at pos_: its name, its attributes (checked against what its element may carry) and
  // its end. False for anything but a plain start, end or empty-element tag.
  bool tag(Tag& tag) {
    tag.selfClosing = false;
    tag.r = tag.s = tag.t = std::nullopt;
    if (pos_ + 1 >= end_ || data_[pos_] != '<') return false;
    ++pos_;
    tag.endTag = data_[pos_] == '/';
    if (tag.endTag) ++pos_;
    const std::size_t nameStart = pos_;
    if (!qualifiedName(tag.prefix, tag.local) || !elementPrefixBound(tag.prefix)) return false;
    tag.qualified = std::string_view(data_ + nameStart, pos_ - nameStart);
    const bool cell = tag.local == "c";
    unsigned seen = 0;  // the bits of the unprefixed attributes met
    std::string_view prefixed[kMaxPrefixedAttributes];
    std::size_t prefixedCount = 0;
    for (;;) {
      const bool blank = blanks();
      if (pos_ >= end_) return false;
      const char c = data_[pos_];
      if (c == '>') {
        ++pos_;
        return true;
      }
      if (tag.endTag) return false;
      if (c == '/') {
        if (pos_ + 1 >= end_ || data_[pos_ + 1] != '>') return false;
        pos_ += 2;
        tag.selfClosing = true;
        return true;
      }
      if (!blank) return false;
      std::string_view prefix, local, value;
      if (!qualifiedName(prefix, local)) return false;
      int index = -1;
      if (prefix.empty()) {
        index = attributeIndex(tag.local, local);
        if (index < 0 || (seen >> index & 1) != 0) return false;  // unknown, or repeated
        seen |= 1u << index;
      } else {
        // Two prefixed attributes of one local name might be one attribute under two prefixes
        // of the same namespace, which only the parser can tell.
        if (!attributePrefixBound(prefix) || prefixedCount == kMaxPrefixedAttributes) return false;
        for (std::size_t i = 0; i < prefixedCount; ++i) {
          if (prefixed[i] == local) return false;
        }
        prefixed[prefixedCount++] = local;
      }
      blanks();
      if (pos_ >= end_ || data_[pos_] != '=') return false;
      ++pos_;
      blanks();
      if (!this->value(value)) return false;
      if (cell && index == 0) tag.r = value;
      if (cell && index == 1) tag.s = value;
      if (cell && index == 2) tag.t = value;
    }
  }

  // An NCName, a colon and another one, or a single NCName, of ASCII letters, digits, '-', '.'
  // and '_'.
  bool qualifiedName(std::string_view& prefix, std::string_view& local) {
    const std::size_t start = pos_;
    if (!name()) return false;
    if (pos_ < end_ && data_[pos_] == ':') {
      prefix = std::string_view(data_ + start, pos_ - start);
      ++pos_;
      const std::size_t localStart = pos_;
      if (!name()) return false;
      local = std::string_view(data_ + localStart, pos_ - localStart);
    } else {
      prefix = {};
      local = std::string_view(data_ + start, pos_ - start);
    }
    return pos_ < end_;
  }

  bool name() {
    if (pos_ >= end_ || !isNameStart(data_[pos_])) return false;
    ++pos_;
    while (pos_ < end_ && byteIs(kBytes.nameChar, data_[pos_])) ++pos_;
    return true;
  }

  bool elementPrefixBound(std::string_view prefix) const {
    if (prefix.empty()) return true;
    const std::span<const std::string> bound = context_.boundPrefixes;
    return std::find(bound.begin(), bound.end(), prefix) != bound.end();
  }

  // xml: is bound everywhere; xmlns: declares a prefix, which would change what is bound.
  bool attributePrefixBound(std::string_view prefix) const {
    return prefix == "xml" || (prefix != "xmlns" && elementPrefixBound(prefix));
  }

  // Blanks, tabs and line feeds inside a tag; true when there was one.
  bool blanks() {
    const std::size_t start = pos_;
    while (pos_ < end_) {
      const char c = data_[pos_];
      if (c == '\n') {
        lineFeed();
      } else if (c != ' ' && c != '\t') {
        break;
      }
      ++pos_;
    }
    return pos_ > start;
  }

  // A quoted attribute value of printable ASCII without '<' or '&', so that the parser gives it
  // as written (it turns tabs and line feeds in values into blanks, and decodes references).
  bool value(std::string_view& value) {
    if (pos_ >= end_ || (data_[pos_] != '"' && data_[pos_] != '\'')) return false;
    const char quote = data_[pos_++];
    const std::size_t start = pos_;
    // Either quote may stand in a value the other one delimits.
    while (pos_ < end_ && (byteIs(kBytes.plainValue, data_[pos_]) ||
                           (data_[pos_] != quote && (data_[pos_] == '"' || data_[pos_] == '\'')))) {
      ++pos_;
    }
    if (pos_ >= end_ || data_[pos_] != quote) return false;
    value = std::string_view(data_ + start, pos_ - start);
    ++pos_;
    return true;
  }

  // Character data up to the next '<', decoded as the parser gives it, appended to the cell's
  // text when a cell is given.
  bool text(RawCell* cell) {
    const std::size_t before = cell != nullptr ? cell->text.size() : 0;
    std::size_t start = pos_;
    const auto flush = [&](std::size_t to) {
      if (cell != nullptr) cell->text.append(data_ + start, to - start);
    };
    while (pos_ < end_) {
      while (pos_ < end_ && byteIs(kBytes.plainText, data_[pos_])) ++pos_;
      if (pos_ >= end_) break;
      const auto c = static_cast<unsigned char>(data_[pos_]);
      if (c == '<') break;
      if (c == '&') {
        flush(pos_);
        if (!reference(cell)) return false;
        start = pos_;
        continue;
      }
      if (c == ']' && end_ - pos_ >= 3 && data_[pos_ + 1] == ']' && data_[pos_ + 2] == '>') {
        return false;  // "]]>" may not stand in text
      }
      if (c < 0x20) {
        if (c == '\n') {
          lineFeed();
        } else if (c != '\t') {
          return false;  // a carriage return (which the parser turns into a line feed), a control
        }
      } else if (c >= 0x80) {
        if (!context_.utf8) return false;
        const std::size_t length =
            utf8Length(reinterpret_cast<const unsigned char*>(data_ + pos_), end_ - pos_);
        if (length == 0) return false;
        continuationBytes_ += length - 1;
        pos_ += length;
        continue;
      }
      ++pos_;
    }
    if (pos_ >= end_) return false;
    flush(pos_);
    if (cell != nullptr) {
      rowTextBytes_ += cell->text.size() - before;
      if (cell->text.size() > kMaxRawCellTextBytes || rowTextBytes_ > kMaxRowTextBytes) {
        return false;  // the sheet reader fails on it: the parser is to read the row
      }
    }
    return true;
  }

  // The reference at pos_ ('&'): one of the five the XML defines, or a character reference to a
  // character XML allows.
  bool reference(RawCell* cell) {
    const std::size_t semicolon = std::string_view(data_, end_).find(';', pos_);
    if (semicolon == std::string_view::npos || semicolon - pos_ > 12) return false;
    const std::string_view name(data_ + pos_ + 1, semicolon - pos_ - 1);
    std::string decoded;
    if (name == "amp") {
      decoded = "&";
    } else if (name == "lt") {
      decoded = "<";
    } else if (name == "gt") {
      decoded = ">";
    } else if (name == "quot") {
      decoded = "\"";
    } else if (name == "apos") {
      decoded = "'";
    } else if (name.size() >= 2 && name[0] == '#') {
      const bool hex = name[1] == 'x';
      const std::string_view digits = name.substr(hex ? 2 : 1);
      unsigned long code = 0;
      const auto [end, error] =
          std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
      if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() ||
          digits.front() == '+' || digits.front() == '-' || code > 0x10FFFF ||
          !xmlCharacter(static_cast<char32_t>(code))) {
        return false;
      }
      appendUtf8(decoded, static_cast<char32_t>(code));
    } else {
      return false;  // an entity no document without a type declaration defines
    }
    if (cell != nullptr) cell->text += decoded;
    pos_ = semicolon + 1;
    return true;
  }

  void lineFeed() {
    ++lineBreaks_;
    lineStart_ = pos_ + 1;
    continuationBytes_ = 0;
  }

  // The next cell of the row, its storage reused from an earlier decode where there is one.
  RawCell& newCell() {
    if (used_ == cells_.size()) cells_.emplace_back();
    RawCell& cell = cells_[used_++];
    cell.type = RawCell::Type::kNumber;
    cell.typeName.clear();
    cell.style = -1;
    cell.hasValue = cell.hasFormula = false;
    cell.text.clear();
    return cell;
  }

  const char* data_;
  std::size_t end_;
  std::size_t pos_ = 0;
  const RowDecodeContext& context_;
  std::vector<RawCell>& cells_;
  std::size_t used_ = 0;
  int lastColumn_ = 0;
  char rowDigits_[16] = {};  // the row's number in decimal
  char* rowDigitsEnd_ = rowDigits_;
  std::size_t rowTextBytes_ = 0;
  std::size_t lineBreaks_ = 0;
  std::size_t lineStart_ = 0;          // the first byte after the last line feed
  std::size_t continuationBytes_ = 0;  // UTF-8 continuation bytes since then
};

}  // namespace

std::optional<RowExtent> decodeRow(std::string_view bytes, const RowDecodeContext& context,
                                   std::vector<RawCell>& cells) {
  return Decoder(bytes, context, cells).decode();
}

}  // namespace quenbrax::xlsx
