/*
 * Decodes shared strings on demand. find() carries on from the string after the last one decoded
 * until it reaches the index asked for, appending each text to one buffer and its end to a list,
 * so that an index already passed costs only a slice of the buffer. The state is held by pointer,
 * null without an SST, and stays at its address when the table is moved.
 */
#include "workbook/xls/shared_string_table.h"

#include <optional>

#include "workbook/reader_failures.h"
#include "workbook/xls/biff_strings.h"

namespace quenbrax::xls {

struct SharedStringTable::State {
  RecordReader reader;
  std::optional<ContinuedReader> strings;  // positioned at the next string to decode
  std::uint32_t claimed = 0;               // the SST's count of strings
  std::string text;                        // the decoded strings, one after another
  std::vector<std::size_t> ends;           // where each decoded string ends in text
  bool exhausted = false;                  // the records hold no more strings

  State(const CompoundStream& stream, std::string fileName, std::uint64_t offset)
      : reader(stream, std::move(fileName), offset) {}
};

SharedStringTable::SharedStringTable() = default;

SharedStringTable::SharedStringTable(const CompoundStream& stream, std::string fileName,
                                     const WorkbookGlobals& globals) {
  if (!globals.hasSharedStrings) return;
  state_ = std::make_unique<State>(stream, std::move(fileName), globals.sharedStringsOffset);
  state_->claimed = globals.sharedStringCount;
}

SharedStringTable::SharedStringTable(SharedStringTable&&) noexcept = default;
SharedStringTable& SharedStringTable::operator=(SharedStringTable&&) noexcept = default;
SharedStringTable::~SharedStringTable() = default;

std::string_view SharedStringTable::find(std::uint32_t index, const std::string& place) {
  if (!state_ || index >= state_->claimed) {
    failDamaged(place + " names shared string " + std::to_string(index) +
                ", but the shared strings table holds " +
                std::to_string(state_ ? state_->claimed : 0));
  }
  State& state = *state_;
  // The first lookup that passes the count check reads the SST record and steps over the 8 bytes
  // ahead of its first string.
  if (!state.strings) {
    BiffRecord sst;
    state.reader.next(sst);
    state.strings.emplace(std::move(sst), state.reader);
    state.strings->skip(8);
  }
  // With 3 strings decoded, index 5 decodes strings 3, 4 and 5; strings cannot be skipped, since
  // the next one starts where the last one ends.
  while (state.ends.size() <= index) {
    if (state.exhausted || state.strings->atEnd()) {
      state.exhausted = true;
      failDamaged(place + " names shared string " + std::to_string(index) +
                  ", but the shared strings table, which claims " + std::to_string(state.claimed) +
                  " strings, holds only " + std::to_string(state.ends.size()));
    }
    state.text += state.strings->unicodeString(false, true);
    state.ends.push_back(state.text.size());
  }
  // For "ab" and "c" ends is {2, 3}, so index 1 is the 1 byte from offset 2.
  const std::size_t begin = index == 0 ? 0 : state.ends[index - 1];
  return std::string_view(state.text).substr(begin, state.ends[index] - begin);
}

}  // namespace quenbrax::xls
