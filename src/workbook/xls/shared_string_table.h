// The shared strings table (SST) of a BIFF8 workbook, read as far as the cells read so far need:
// the SST record and its CONTINUE records are decoded string by string up to the highest index
// asked for, and the decoded strings are kept (one buffer and offsets) so that later rows find
// them. Its count of strings is a claim: an index at or past it, or past the strings the records
// really hold, fails naming the cell's record. Owns its reader state; borrows the stream, which
// must outlive it. Move-only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "workbook/xls/biff_records.h"
#include "workbook/xls/workbook_globals.h"

namespace quenbrax::xls {

class SharedStringTable {
 public:
  // A workbook without an SST: every index lies past it.
  SharedStringTable();
  SharedStringTable(const CompoundStream& stream, std::string fileName,
                    const WorkbookGlobals& globals);
  SharedStringTable(SharedStringTable&&) noexcept;
  SharedStringTable& operator=(SharedStringTable&&) noexcept;
  ~SharedStringTable();

  // The string at 0-based `index`, valid until the next call. Fails with kMalformedWorkbook when
  // the index lies past the table (`place` names the cell's record) or the table's records are
  // broken.
  std::string_view find(std::uint32_t index, const std::string& place);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace quenbrax::xls
