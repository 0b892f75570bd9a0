// The shared strings part, streamed: the table is parsed only as far as the highest index that
// the row being read needs, and the parse is then suspended until a later row needs more. Parsed
// strings are kept compactly (one buffer and offsets) up to a memory budget; past it only the
// strings the current row needs are kept, and a later need for a string that was passed over
// starts the parse again from the beginning. SharedStrings owns its parser state and borrows the
// package, which must outlive it. Move-only.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "workbook/package/zip_package.h"

namespace quenbrax::xlsx {

// How much decoded text the table keeps for all strings before it keeps only the needed ones.
inline constexpr std::size_t kSharedStringsBudgetBytes = 8 * 1024 * 1024;
inline constexpr std::size_t kSharedStringsBudgetCount = 512 * 1024;

class SharedStrings {
 public:
  enum class Status { kFound, kPastTable, kTooLong };
  struct Lookup {
    Status status;
    std::string_view text;  // kFound: valid until the next call of require() or find()
  };

  // A package without a shared strings part: every index lies past the (empty) table.
  SharedStrings();
  // The part `partName` of `package`; nothing is read until a string is needed.
  SharedStrings(const ZipPackage& package, std::string partName);
  SharedStrings(SharedStrings&&) noexcept;
  SharedStrings& operator=(SharedStrings&&) noexcept;
  ~SharedStrings();

  // Parses as far as the highest of `indices` (0-based) and keeps all of them. Fails with
  // kMalformedWorkbook when the part is broken.
  void require(std::vector<std::size_t> indices);
  // The string at `index`: its text (_xHHHH_ escapes decoded, rich-text runs joined, phonetic
  // runs left out), or kTooLong when it exceeds kMaxCellTextLength, or kPastTable.
  Lookup find(std::size_t index);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace quenbrax::xlsx
