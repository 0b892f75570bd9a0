/*
 * Reads the typed row list into a RowList and writes a RowList back as text. parseRowList gives
 * the answer to a ListReader, which normalizes it with listText, cuts it at the commas and gathers
 * the ranges in typed order together with the lowest open start; RowList::of then sorts and joins
 * them. isRowListAnswer looks at the same normalized text, so the choice between list and single
 * row rests on the characters the reader will see. Invalid input leaves the reader as a Failure
 * that quotes the answer as typed.
 */
#include "rows/row_list.h"

#include <algorithm>
#include <cstddef>

#include "failure.h"
#include "rows/row_number.h"
#include "workbook/analysis_workbook.h"

namespace quenbrax {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string rangeText(const RowRange& range) {
  if (range.first == range.last) return std::to_string(range.first);
  return std::to_string(range.first) + "-" + std::to_string(range.last);
}

// The answer as a list is read: without blanks, tabs and line feeds, each semicolon a comma, and
// each en dash or em dash between two digits a hyphen (as word processors and many keyboards
// type a range: "2–5").
std::string listText(std::string_view answer) {
  const std::string text = withoutBlanks(answer);
  constexpr std::string_view kEnDash = "\u2013";
  constexpr std::string_view kEmDash = "\u2014";
  std::string list;
  list.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::string_view rest = std::string_view(text).substr(i);
    if (text[i] == ';') {
      list += ',';
      ++i;
      continue;
    }
    if (rest.starts_with(kEnDash) || rest.starts_with(kEmDash)) {
      const std::size_t after = i + kEnDash.size();  // both are three bytes in UTF-8
      // The digit before is looked up in the output and the digit after in the input, so "2–5"
      // becomes "2-5", while the dash in "30–" stays as it is and readItem refuses it: an open
      // range needs a real hyphen.
      if (!list.empty() && isDigit(list.back()) && after < text.size() && isDigit(text[after])) {
        list += '-';
        i = after;
        continue;
      }
    }
    list += text[i];
    ++i;
  }
  return list;
}

// Reads one list answer; `answer` is kept as typed for the failure descriptions.
class ListReader {
 public:
  explicit ListReader(std::string_view answer) : answer_(answer) {}

  RowList read() {
    const std::string text = listText(answer_);
    std::size_t start = 0;
    // The text after the last comma is read as an item too, so "2," ends in an empty item and
    // fails, as does an answer with nothing in it.
    for (;;) {
      const std::size_t comma = text.find(',', start);
      const std::size_t end = comma == std::string::npos ? text.size() : comma;
      readItem(std::string_view(text).substr(start, end - start));
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    return RowList::of(std::move(ranges_), openFrom_);
  }

 private:
  // `item`: a row, first-last or first-.
  void readItem(std::string_view item) {
    if (item.empty()) {
      fail("holds an empty item; separate rows and ranges with single commas, as in 2-5, 9");
    }
    const std::size_t firstDigits = digitsAt(item, 0);
    if (firstDigits == 0) notAnItem(item);
    const int first = row(item.substr(0, firstDigits));
    if (firstDigits == item.size()) {
      ranges_.push_back({first, first});
      return;
    }
    if (item[firstDigits] != '-') notAnItem(item);
    const std::size_t lastStart = firstDigits + 1;
    if (lastStart == item.size()) {
      // Of several open ranges the lowest start covers the others: "30-, 12-" gives 12.
      openFrom_ = openFrom_ == 0 ? first : std::min(openFrom_, first);
      return;
    }
    const std::size_t lastDigits = digitsAt(item, lastStart);
    // The digits must reach the end of the item: in "2-5-9" they stop after the 5, so the item is
    // refused.
    if (lastDigits == 0 || lastStart + lastDigits != item.size()) notAnItem(item);
    const int last = row(item.substr(lastStart));
    if (first > last) {
      fail("holds the range " + std::string(item) +
           ", whose first row is greater than its last; write it as " + std::to_string(last) + "-" +
           std::to_string(first));
    }
    ranges_.push_back({first, last});
  }

  static std::size_t digitsAt(std::string_view text, std::size_t at) {
    std::size_t end = at;
    while (end < text.size() && isDigit(text[end])) ++end;
    return end - at;
  }

  // The row that `digits` name; fails outside 1..kMaxRow.
  int row(std::string_view digits) const {
    long long value = 0;
    for (char c : digits) {
      value = value * 10 + (c - '0');
      if (value > kMaxRow) break;  // out of range already; stop before it could overflow
    }
    if (value < 1 || value > kMaxRow) {
      fail("names row " + std::string(digits) + ", outside 1 to " + std::to_string(kMaxRow) +
           "; name rows of the sheet \"analize\" in that range");
    }
    return static_cast<int>(value);
  }

  [[noreturn]] void notAnItem(std::string_view item) const {
    fail("holds \"" + std::string(item) +
         "\", which is neither a row number nor a range; type rows and ranges such as 2-5, 9 "
         "or 30- (from row 30 to the last analysis)");
  }

  [[noreturn]] void fail(const std::string& what) const {
    throw Failure(FailureCode::kRowListInvalid,
                  "The row list \"" + std::string(answer_) + "\" " + what + ".");
  }

  std::string_view answer_;
  std::vector<RowRange> ranges_;
  int openFrom_ = 0;  // 0 when the list has no open range
};

}  // namespace

RowList RowList::of(std::vector<RowRange> ranges, int openFrom) {
  // The open range joins the others as a closed one up to kMaxRow, so "2-30, 20-" merges into a
  // single range from 2 that is open.
  if (openFrom != 0) ranges.push_back({openFrom, kMaxRow});
  std::sort(ranges.begin(), ranges.end(),
            [](const RowRange& a, const RowRange& b) { return a.first < b.first; });
  RowList list;
  for (const RowRange& range : ranges) {
    // The + 1 joins neighbours as well as overlaps: 2-5 and 6-9 become 2-9.
    if (!list.ranges_.empty() && range.first <= list.ranges_.back().last + 1) {
      // A range may lie wholly inside the one before it: after 2-9, the range 3-5 must not pull
      // the end back to 5.
      list.ranges_.back().last = std::max(list.ranges_.back().last, range.last);
    } else {
      list.ranges_.push_back(range);
    }
  }
  // The open range takes in every range that reaches it, and nothing follows it.
  list.endsOpen_ = openFrom != 0;
  return list;
}

void RowList::append(RowRange rows) {
  // The order is not checked here; rows given out of order would break the ascending, disjoint
  // ranges.
  if (!ranges_.empty() && rows.first == ranges_.back().last + 1) {
    ranges_.back().last = rows.last;
  } else {
    ranges_.push_back(rows);
  }
}

std::int64_t RowList::rowCount() const {
  std::int64_t count = 0;
  for (const RowRange& range : ranges_) count += range.last - range.first + 1;
  return count;
}

std::string RowList::text() const {
  std::string text;
  for (std::size_t i = 0; i < ranges_.size(); ++i) {
    if (i > 0) text += ", ";
    const bool open = endsOpen_ && i + 1 == ranges_.size();
    text += open ? std::to_string(ranges_[i].first) + "-" : rangeText(ranges_[i]);
  }
  return text;
}

bool isRowListAnswer(std::string_view answer) {
  const std::string text = listText(answer);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == ',') return true;
    // A hyphen counts only after a digit, so "-5" and "1e-5" remain single numbers for
    // rowFromAnswer.
    if (text[i] == '-' && i > 0 && isDigit(text[i - 1])) return true;
  }
  return false;
}

RowList parseRowList(std::string_view answer) { return ListReader(answer).read(); }

}  // namespace quenbrax
