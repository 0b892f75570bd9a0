// The physical limit of reading a sheet: the package's zip entry read as its stored, compressed
// bytes and inflated with zlib or ISA-L (the reader's own raw inflater) into a reused buffer,
// whole or only until a given row has ended. No XML parsing, no CRC. The functions open and close
// the package themselves; nothing is kept.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "workbook/package/raw_inflater.h"

namespace quenbrax::bench {

// Recognises the end of sheet row `row` in the XML as it streams past: the row element opened by
// `<row r="N"` (the closing quote keeps row 12 from matching row 120) ends at its `</row>`, or at
// its own `/>` when it has no cells. Written for the rows libxlsxwriter writes, whose `r` is the
// first attribute and which carry no namespace prefix.
class RowEndFinder {
 public:
  explicit RowEndFinder(int row);
  // Takes the next bytes of the XML; true once the row's end has been seen (in these bytes or
  // before).
  bool feed(std::string_view bytes);

 private:
  enum class Phase { kRowStart, kStartTagEnd, kRowEnd, kDone };
  std::string start_;
  std::string carry_;  // the tail of earlier bytes that a match may still begin in
  Phase phase_ = Phase::kRowStart;
};

struct InflateResult {
  std::uint64_t compressedBytes = 0;  // read from the package
  std::uint64_t inflatedBytes = 0;    // produced by the inflater
  bool rowFound = false;              // the wanted row's end was seen (always false for whole)
};

// Inflates the entry `entryName` of the package at `workbook` with `library` to nothing: the
// whole entry when `row` is 0, else only until row `row` has ended. Throws std::runtime_error when
// libzip or the inflater fails, or when the entry is not stored deflated.
InflateResult inflateEntry(const std::filesystem::path& workbook, const std::string& entryName,
                           int row = 0, RawInflater::Library library = RawInflater::Library::kZlib);

}  // namespace quenbrax::bench
