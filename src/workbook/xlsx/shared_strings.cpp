/*
 * Collects the <si> entries of the part through parser callbacks and files each under its
 * position: in pool while keepAll holds, afterwards in extra if the row wants it. require() sets
 * wanted before it parses, because startElement() decides from it whether a string's text is
 * collected at all, and finishString() suspends the parse once target is complete. find() goes
 * through require() for an index that is neither held nor known to lie past the end, so a lookup
 * can also move the parse on or restart it.
 */
#include "workbook/xlsx/shared_strings.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "workbook/package/xml_stream.h"
#include "workbook/xlsx/ooxml_text.h"

namespace quenbrax::xlsx {

struct SharedStrings::State : XmlHandler {
  const ZipPackage* package = nullptr;  // null: there is no shared strings part
  std::string partName;
  std::optional<XmlStream> stream;

  // What one scan has found so far.
  std::size_t parsed = 0;                 // strings completed
  bool finished = false;                  // the part has ended
  // Once false it stays so until restart(): the pool holds an unbroken run of strings from index
  // 0, which is what lets offsets be indexed directly.
  bool keepAll = true;                    // still within the budget: every string is kept
  std::string pool;                       // kept strings, back to back
  // With "ab", "" and "cde" kept, pool is "abcde" and offsets is 0, 2, 2, 5; the leading 0 is why
  // keptCount() takes one off.
  std::vector<std::uint32_t> offsets{0};  // kept string i is pool[offsets[i], offsets[i+1])
  std::unordered_map<std::size_t, std::string> extra;  // needed strings beyond the budget
  // Such a string also has an empty entry in pool or extra, so later indices don't shift and
  // available() counts it as held.
  std::unordered_set<std::size_t> tooLong;             // kept or needed strings over the limit

  // What the current row needs.
  std::vector<std::size_t> wanted;  // sorted
  std::size_t target = 0;           // parse until this index is complete

  // The string being parsed.
  int depth = 0;
  bool inString = false;
  int phoneticDepth = 0;  // inside <rPh>: phonetic hints, not part of the text
  bool inText = false;
  bool keepCurrent = false;
  bool overflow = false;
  std::string current;

  std::size_t keptCount() const { return offsets.size() - 1; }
  bool isWanted(std::size_t index) const {
    return std::binary_search(wanted.begin(), wanted.end(), index);
  }
  bool available(std::size_t index) const { return index < keptCount() || extra.count(index) != 0; }

  void restart() {
    stream.reset();
    parsed = 0;
    // Without a package there is nothing to open, so the table counts as ended with no strings.
    finished = package == nullptr;
    keepAll = true;
    pool.clear();
    offsets.assign(1, 0);
    extra.clear();
    tooLong.clear();
    depth = 0;
    inString = inText = false;
    phoneticDepth = 0;
    if (package != nullptr) stream.emplace(package->openLargePart(partName), *this);
  }

  // Resumes where the last parse was suspended; each pass of the loop ends at a suspension or at
  // the end of the part, which may come before the index.
  void parseThrough(std::size_t index) {
    if (!stream && !finished) restart();
    target = index;
    while (!finished && parsed <= target) {
      if (!stream->parse()) finished = true;
    }
  }

  void startElement(std::string_view name, const char**) override {
    ++depth;
    if (depth == 2 && name == "si") {
      inString = true;
      phoneticDepth = 0;
      overflow = false;
      current.clear();
      // parsed is still the index of the string now starting, as it goes up only in
      // finishString().
      keepCurrent = keepAll || isWanted(parsed);
    } else if (inString && name == "rPh") {
      ++phoneticDepth;
    } else if (inString && name == "t" && phoneticDepth == 0 && keepCurrent) {
      inText = true;
      stream->setTextWanted(true);
    }
  }

  void endElement(std::string_view name) override {
    if (inText && name == "t") {
      inText = false;
      stream->setTextWanted(false);
    } else if (inString && name == "rPh") {
      --phoneticDepth;
    } else if (depth == 2 && inString && name == "si") {
      inString = false;
      finishString();
    }
    --depth;
  }

  void characters(std::string_view text) override {
    if (!inText || overflow) return;
    if (current.size() + text.size() > kMaxRawCellTextBytes) {
      overflow = true;  // too long whatever its escapes give; stop collecting
      current.clear();
      return;
    }
    current.append(text);
  }

  void finishString() {
    const std::size_t index = parsed++;
    if (keepCurrent) {
      std::string text = overflow ? std::string() : decodeEscapes(current);
      // The limit applies to the decoded text, so it is checked again here: _x0041_ is seven
      // characters raw but one once decoded.
      const bool over = overflow || utf16Length(text) > kMaxCellTextLength;
      if (over) {
        text.clear();
        tooLong.insert(index);
      }
      if (keepAll) {
        pool += text;
        offsets.push_back(static_cast<std::uint32_t>(pool.size()));
        // Checked after the string is added, so the one that reaches the budget is still kept. By
        // count, index 524,287 is the last in the pool and 524,288 the first that must be wanted
        // to be held.
        if (pool.size() >= kSharedStringsBudgetBytes || keptCount() >= kSharedStringsBudgetCount) {
          keepAll = false;
        }
      } else {
        extra.emplace(index, std::move(text));
      }
    }
    current.clear();
    if (index >= target) stream->suspend();
  }
};

SharedStrings::SharedStrings() : state_(std::make_unique<State>()) { state_->finished = true; }

SharedStrings::SharedStrings(const ZipPackage& package, std::string partName)
    : state_(std::make_unique<State>()) {
  state_->package = &package;
  state_->partName = std::move(partName);
}

// The stream calls back into State, which lives on the heap, so a move leaves the handler's
// address unchanged.
SharedStrings::SharedStrings(SharedStrings&&) noexcept = default;
SharedStrings& SharedStrings::operator=(SharedStrings&&) noexcept = default;
SharedStrings::~SharedStrings() = default;

void SharedStrings::require(std::vector<std::size_t> indices) {
  State& s = *state_;
  std::sort(indices.begin(), indices.end());
  indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
  s.wanted = std::move(indices);
  // Strings kept beyond the budget for the previous row are dropped unless this row needs them.
  for (auto it = s.extra.begin(); it != s.extra.end();) {
    if (s.isWanted(it->first)) {
      ++it;
    } else {
      s.tooLong.erase(it->first);
      it = s.extra.erase(it);
    }
  }
  if (s.wanted.empty()) return;
  bool passedOver = false;
  for (const std::size_t index : s.wanted) {
    // An index below parsed that isn't held was read while no row wanted it. If the pool ends at
    // 524,288 strings and 600,000 are parsed, a first need for 530,000 restarts from 0, and the
    // parse below then runs up to the highest wanted index.
    if (!s.available(index) && index < s.parsed) passedOver = true;
  }
  if (passedOver) s.restart();
  if (!s.finished && s.wanted.back() >= s.parsed) s.parseThrough(s.wanted.back());
}

SharedStrings::Lookup SharedStrings::find(std::size_t index) {
  State& s = *state_;
  if (!s.available(index) && !(s.finished && index >= s.parsed)) {
    // The row's other indices go along, since require() drops from extra whatever its list leaves
    // out.
    std::vector<std::size_t> indices = s.wanted;
    indices.push_back(index);
    require(std::move(indices));
  }
  // Asked first, because the empty entry of an over-long string would otherwise be returned as
  // kFound.
  if (s.tooLong.count(index) != 0) return {Status::kTooLong, {}};
  if (index < s.keptCount()) {
    return {Status::kFound, std::string_view(s.pool).substr(
                                s.offsets[index], s.offsets[index + 1] - s.offsets[index])};
  }
  const auto found = s.extra.find(index);
  if (found != s.extra.end()) return {Status::kFound, found->second};
  return {Status::kPastTable, {}};
}

}  // namespace quenbrax::xlsx
