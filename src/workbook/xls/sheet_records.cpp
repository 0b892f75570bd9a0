/*
 * Turns one worksheet's records into cells, a row at a time. The first request runs index(), which
 * walks the substream for row offsets and checks record lengths; row() then seeks to the row asked
 * for, through collect() when rows ascend or through the listed offsets when they do not, and
 * addCells() decodes each record into cells_. Two readers serve these two paths, and both fill the
 * shared record_. row() finally puts the cells in column order and remembers the row, so that
 * asking for it again reads nothing.
 */
#include "workbook/xls/sheet_records.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "workbook/cell_reference.h"
#include "workbook/cell_text.h"
#include "workbook/reader_failures.h"
#include "workbook/xls/biff_strings.h"

namespace quenbrax::xls {

namespace {

// Blank records count as cell records although addCells() makes no cell of them, so
// nextRowWithCells() can name a row for which row() returns nothing. A type added here also needs
// its case in addCells(), which otherwise passes over it without a failure.
bool isCellRecord(std::uint16_t type) {
  switch (type) {
    case record::kNumber:
    case record::kRk:
    case record::kMulRk:
    case record::kLabelSst:
    case record::kLabel:
    case record::kRString:
    case record::kBoolErr:
    case record::kFormula:
    case record::kBlank:
    case record::kMulBlank:
      return true;
    default:
      return false;
  }
}

// An RK number: a double's high 30 bits or a 30-bit signed integer, either possibly divided by
// 100 (bit 0).
double rkValue(std::uint32_t rk) {
  double value = 0;
  // Bit 1 marks the integer form. The two flag bits are cleared first, so dividing by 4 is exact
  // and keeps the sign: 0x134B gives 0x1348 / 4 = 1234 and, with bit 0 set, 12.34; 0xFFFFFFFE
  // gives -1.
  if ((rk & 0x2) != 0) {
    value = static_cast<double>(static_cast<std::int32_t>(rk & 0xFFFFFFFCu) / 4);
  } else {
    // The 30 bits become the top of the double and its low 34 bits are zero: 0x3FF00000 gives
    // 0x3FF0000000000000, which is 1.0, and 0x3FF00001 gives 0.01.
    const std::uint64_t bits = static_cast<std::uint64_t>(rk & 0xFFFFFFFCu) << 32;
    std::memcpy(&value, &bits, sizeof value);
  }
  return (rk & 0x1) != 0 ? value / 100 : value;
}

// The text an error code stands for, or null for a code no error has.
const char* errorText(std::uint8_t code) {
  switch (code) {
    case 0x00:
      return "#NULL!";
    case 0x07:
      return "#DIV/0!";
    case 0x0F:
      return "#VALUE!";
    case 0x17:
      return "#REF!";
    case 0x1D:
      return "#NAME?";
    case 0x24:
      return "#NUM!";
    case 0x2A:
      return "#N/A";
    case 0x2B:
      return "#GETTING_DATA";
    default:
      return nullptr;
  }
}

}  // namespace

SheetRecords::SheetRecords(const CompoundStream& stream, std::string fileName,
                           std::string sheetName, const WorkbookGlobals& globals,
                           SharedStringTable& strings, std::uint32_t offset)
    : stream_(stream),
      fileName_(std::move(fileName)),
      sheetName_(std::move(sheetName)),
      globals_(globals),
      strings_(strings),
      offset_(offset),
      reader_(stream, fileName_),
      scattered_(stream, fileName_, 0, 512) {}

// The row index is kept, so reading again from the top does not walk the sheet a second time.
void SheetRecords::rewind() {
  heldRow_ = 0;
  cells_.clear();
}

std::string SheetRecords::place(const BiffRecord& record, const RecordReader& reader,
                                std::uint32_t row, std::uint32_t column) const {
  return cellName(static_cast<int>(row) + 1, static_cast<int>(column) + 1, sheetName_, fileName_) +
         " (the " + recordName(record.type) + " record at offset " + std::to_string(record.offset) +
         " of stream " + reader.streamName() + ")";
}

// Sets indexed_ only at its very end: after a failure the next request starts over, which is why
// the tables are cleared first.
void SheetRecords::index() {
  rowStarts_.clear();
  rowFirst_.clear();
  listed_.clear();
  ordered_ = true;
  RecordReader reader(stream_, fileName_, offset_);
  BiffRecord record;
  const std::string sheet = "Sheet \"" + sheetName_ + "\" of " + fileName_;
  std::uint16_t first = 0;
  if (!reader.peekType(first) || first != record::kBof || !reader.next(record)) {
    failDamaged(sheet + " is said to begin at offset " + std::to_string(offset_) + " of stream " +
                stream_.name() + ", where no BOF record lies");
  }
  {
    // The substream's type is the second 16-bit field of the BOF, so the first is passed over.
    RecordCursor cursor(record, reader);
    cursor.u16();
    const std::uint16_t substream = cursor.u16();
    if (substream != kWorksheetSubstream) {
      cursor.fail("begins a substream of type " + std::to_string(substream) +
                  ", not the worksheet of sheet \"" + sheetName_ + "\"");
    }
  }
  body_ = reader.offset();
  // Only the records' headers and the rows of the cell records matter here: a tight walk over
  // large blocks of the stream, since a sheet may hold millions of records.
  std::vector<unsigned char> block(256 * 1024);
  std::uint64_t blockStart = body_;
  std::size_t blockSize = 0;
  // Makes `count` bytes from `at` on available in the block, as far as the stream has them.
  const auto have = [&](std::uint64_t at, std::size_t count) {
    // Loads a new block starting exactly at `at`, so that the bytes asked for lie together: with a
    // block of 262,144 bytes from offset 0, a 4-byte header at 262,142 straddles its end and the
    // block is read again from 262,142. Loading overwrites the buffer, so pointers taken from it
    // before the call no longer hold the same bytes.
    if (at >= blockStart && at + count <= blockStart + blockSize) return true;
    blockStart = at;
    blockSize = stream_.read(at, block.data(), block.size());
    return count <= blockSize;
  };
  // Calls `cell` with the 0-based row and the offset of each cell record of the sheet itself.
  const auto walk = [&](const auto& cell) {
    int depth = 0;  // charts embedded in the sheet nest substreams of their own
    std::uint64_t at = body_;
    while (true) {
      if (!have(at, 4)) {
        failDamaged(sheet + " ends without its EOF record, at the end of stream " + stream_.name());
      }
      const unsigned char* p = block.data() + (at - blockStart);
      const std::uint16_t type = static_cast<std::uint16_t>(p[0] | (p[1] << 8));
      const std::size_t length = p[2] | (p[3] << 8);
      // Checked before the step to the next record, so `at` never passes the end of the stream.
      if (at + 4 + length > stream_.size()) {
        failDamaged("The " + recordName(type) + " record at offset " + std::to_string(at) +
                    " of stream " + stream_.name() + " in " + fileName_ + " is " +
                    std::to_string(length) + " bytes long, longer than what is left of the stream");
      }
      if (type == record::kBof) {
        ++depth;
      } else if (type == record::kEof) {
        // The walk starts after the sheet's own BOF, so an EOF at depth 0 is the sheet's own, and
        // one at a greater depth closes a nested substream.
        if (depth == 0) {
          end_ = at;
          return;
        }
        --depth;
      } else if (depth == 0 && isCellRecord(type)) {
        // Six bytes are the 4-byte header and the 16-bit row that begins a cell record's data.
        if (length < 2 || !have(at, 6)) {
          failDamaged("The " + recordName(type) + " record at offset " + std::to_string(at) +
                      " of stream " + stream_.name() + " in " + fileName_ +
                      " is too short to name its row");
        }
        // Worked out afresh instead of from p, since have() may just have moved the block.
        const unsigned char* data = block.data() + (at - blockStart) + 4;
        cell(static_cast<std::uint32_t>(data[0] | (data[1] << 8)), at);
      }
      at += 4 + length;
    }
  };
  std::uint32_t lastRow = 0;
  std::vector<std::uint32_t> counts;  // cell records of each row
  walk([&](std::uint32_t row, std::uint64_t at) {
    // Several records of one row in succession keep the order; only a step back, such as rows 3,
    // 5, 4, clears ordered_.
    if (row < lastRow) ordered_ = false;
    lastRow = row;
    // The row is a 16-bit number, so the tables never grow past 65,536 entries. Rows passed over
    // are filled with kNoRecord.
    if (rowStarts_.size() <= row) {
      rowStarts_.resize(row + 1u, kNoRecord);
      counts.resize(row + 1u, 0);
    }
    if (rowStarts_[row] == kNoRecord) rowStarts_[row] = at;
    ++counts[row];
  });
  if (!ordered_) {
    // Each row's cell records, listed once so that a row is read from its own records.
    rowFirst_.assign(counts.size() + 1, 0);
    // Running totals give each row its range in listed_: counts {2, 0, 3} make rowFirst_ {0, 2, 2,
    // 5}, where the empty row's range has no entries.
    for (std::size_t row = 0; row < counts.size(); ++row) {
      rowFirst_[row + 1] = rowFirst_[row] + counts[row];
    }
    listed_.assign(rowFirst_.back(), 0);
    // The next free slot of each row. The second walk fills them in stream order, so a row's
    // records stay in the order they were written, which decides which of two values for one cell
    // wins.
    std::vector<std::uint64_t> next(rowFirst_.begin(), rowFirst_.end() - 1);
    walk([&](std::uint32_t row, std::uint64_t at) { listed_[next[row]++] = at; });
  }
  indexed_ = true;
}

const std::vector<SheetCell>& SheetRecords::row(int row) {
  if (row == heldRow_) return cells_;
  if (!indexed_) index();
  cells_.clear();
  // No row counts as held while the new one is read, so a failure part way leaves nothing that a
  // later call could take for a complete row.
  heldRow_ = 0;
  const auto index = static_cast<std::size_t>(row - 1);
  // A row below 1 makes a huge index when cast, but the first test already turns it away.
  if (row >= 1 && index < rowStarts_.size() && rowStarts_[index] != kNoRecord) {
    if (ordered_) {
      collect(rowStarts_[index], static_cast<std::uint32_t>(index));
    } else {
      for (std::uint64_t k = rowFirst_[index]; k < rowFirst_[index + 1]; ++k) {
        scattered_.seek(listed_[k]);
        scattered_.next(record_);
        addCells(record_, scattered_, static_cast<std::uint32_t>(index));
      }
    }
  }
  // Spreadsheet programs write a row's cells in column order; others may not.
  const auto before = [](const SheetCell& a, const SheetCell& b) { return a.column < b.column; };
  // Columns that already rise strictly skip the sort. An equal pair counts as out of order too, so
  // that duplicates reach the merge below.
  if (std::adjacent_find(cells_.begin(), cells_.end(), [](const SheetCell& a, const SheetCell& b) {
        return a.column >= b.column;
      }) != cells_.end()) {
    // The sort must be stable: columns 3, 1, 3 become 1, 3, 3 with the later-written 3 still last,
    // and that is the one the loop keeps.
    std::stable_sort(cells_.begin(), cells_.end(), before);
    // A cell written twice keeps its last value, as spreadsheet programs read it.
    std::vector<SheetCell> unique;
    for (SheetCell& cell : cells_) {
      if (!unique.empty() && unique.back().column == cell.column) {
        unique.back() = std::move(cell);
      } else {
        unique.push_back(std::move(cell));
      }
    }
    cells_ = std::move(unique);
  }
  heldRow_ = row;
  return cells_;
}

int SheetRecords::nextRowWithCells(int row) {
  if (!indexed_) index();
  // A `row` of 0 or less starts the search at the first row.
  for (auto index = static_cast<std::size_t>(std::max(row, 1) - 1); index < rowStarts_.size();
       ++index) {
    if (rowStarts_[index] != kNoRecord) return static_cast<int>(index) + 1;
  }
  return 0;
}

// Used only when rows ascend, where the first cell of another row proves that the row is complete.
// Starts at a record of the sheet itself, so depth begins at 0.
void SheetRecords::collect(std::uint64_t from, std::uint32_t row) {
  RecordReader& reader = reader_;
  reader.seek(from);
  BiffRecord& record = record_;
  int depth = 0;
  // Stopping at end_ keeps the sheet's own EOF out of the loop, so each EOF met here closes a
  // nested BOF and depth does not fall below 0.
  while (reader.offset() < end_ && reader.next(record)) {
    if (record.type == record::kBof) {
      ++depth;
    } else if (record.type == record::kEof) {
      --depth;
    } else if (depth == 0 && isCellRecord(record.type)) {
      // The two row bytes are there: index() fails on a cell record of the sheet with fewer.
      const std::uint32_t recordRow = record.data[0] | (record.data[1] << 8);
      if (recordRow != row) break;
      addCells(record, reader, row);
    }
  }
}

// Decides by the cell's format whether a number is a boolean, a date or a plain number. With no
// formats known (dateFormats empty) the XF is not checked and every finite number stays plain.
CellValue SheetRecords::numberValue(double value, std::uint16_t xf, const BiffRecord& record,
                                    const RecordReader& reader) const {
  if (!std::isfinite(value)) {
    RecordCursor(record, reader).fail("holds a number that is infinite or not a number");
  }
  const std::vector<bool>& dates = globals_.dateFormats;
  if (!dates.empty() && xf >= dates.size()) {
    RecordCursor(record, reader)
        .fail("names cell format (XF) " + std::to_string(xf) + ", but the workbook has " +
              std::to_string(dates.size()));
  }
  // Only the size of dateFormats is checked, so booleanFormats must be at least as long. The
  // boolean test comes first and wins over a date format.
  if (xf < dates.size() && globals_.booleanFormats[xf]) return CellValue::boolean(value != 0);
  if (xf < dates.size() && dates[xf]) return CellValue::date(value, globals_.dateSystem);
  return CellValue::number(value);
}

void SheetRecords::put(int column, CellValue value, bool withoutResult) {
  SheetCell cell;
  cell.column = column;
  cell.value = std::move(value);
  cell.withoutResult = withoutResult;
  cells_.push_back(std::move(cell));
}

// Appends cells in the order the records give them; sorting and duplicates are left to row(). A
// formula with a text result also moves `reader` past the records that belong to it, so the caller
// must go on from where the reader then stands.
bool SheetRecords::addCells(const BiffRecord& record, RecordReader& reader, std::uint32_t row) {
  RecordCursor cursor(record, reader);
  cursor.u16();  // the row, which the caller has read
  const std::uint32_t column = cursor.u16();
  const bool biff8 = globals_.version == BiffVersion::kBiff8;
  // `last` is 0-based and kMaxColumn counts from 1, so a `last` equal to kMaxColumn is already one
  // too far.
  auto checkColumn = [&](std::uint32_t last) {
    if (last >= static_cast<std::uint32_t>(kMaxColumn)) {
      cursor.fail("names column " + std::to_string(last + 1) + ", past the last column " +
                  std::to_string(kMaxColumn));
    }
  };
  // The limit is measured in UTF-16 units, not in the bytes of the string.
  auto text = [&](std::string value) {
    if (utf16Length(value) > kMaxCellTextLength) {
      failCellTextTooLong(place(record, reader, row, column));
    }
    return CellValue::text(std::move(value));
  };
  const int at = static_cast<int>(column) + 1;
  switch (record.type) {
    case record::kBlank:
    case record::kMulBlank:
      // Formatting only: no value.
      return true;
    case record::kNumber: {
      checkColumn(column);
      const std::uint16_t xf = cursor.u16();
      put(at, numberValue(cursor.f64(), xf, record, reader));
      return true;
    }
    case record::kRk: {
      checkColumn(column);
      const std::uint16_t xf = cursor.u16();
      put(at, numberValue(rkValue(cursor.u32()), xf, record, reader));
      return true;
    }
    case record::kMulRk: {
      // Pairs of XF and RK number for columns column..last, then the last column.
      if (record.data.size() < 6 || (record.data.size() - 6) % 6 != 0) {
        cursor.fail("is " + std::to_string(record.data.size()) +
                    " bytes long, which no run of RK numbers is");
      }
      const std::size_t count = (record.data.size() - 6) / 6;
      const std::uint32_t last =
          record.data[record.data.size() - 2] | (record.data[record.data.size() - 1] << 8);
      // `last < column` is tested first because the unsigned subtraction would wrap. Columns 2 to
      // 3 ask for exactly 2 numbers.
      if (last < column || last - column + 1 != count) {
        cursor.fail("holds " + std::to_string(count) + " numbers for the columns " +
                    std::to_string(column + 1) + " to " + std::to_string(last + 1));
      }
      // The last column is the highest of the run, so checking it covers the others.
      checkColumn(last);
      for (std::size_t i = 0; i < count; ++i) {
        const std::uint16_t xf = cursor.u16();
        put(at + static_cast<int>(i), numberValue(rkValue(cursor.u32()), xf, record, reader));
      }
      return true;
    }
    case record::kLabelSst: {
      checkColumn(column);
      cursor.u16();
      const std::uint32_t index = cursor.u32();
      // Copied into a string of its own, since the view from find() holds only until the next
      // lookup.
      put(at, text(std::string(strings_.find(index, place(record, reader, row, column)))));
      return true;
    }
    case record::kLabel:
    case record::kRString: {
      checkColumn(column);
      cursor.u16();
      if (biff8) {
        ContinuedReader fields(record, reader, false);
        // Steps over the row, the column and the XF, 2 bytes each, to the string.
        fields.skip(6);
        put(at, text(fields.unicodeString()));
      } else {
        const std::size_t count = cursor.u16();
        // decode() is given a bare pointer and a count, so the count is held against the bytes
        // left before the call.
        if (count > cursor.remaining()) cursor.fail("holds a text longer than itself");
        put(at, text(globals_.text.decode(cursor.here(), count, recordPlace(record, reader))));
      }
      return true;
    }
    case record::kBoolErr: {
      checkColumn(column);
      cursor.u16();
      const std::uint8_t value = cursor.u8();
      const std::uint8_t isError = cursor.u8();
      // The second byte tells how to read the first: 0 makes it a boolean, which must be 0 or 1,
      // and anything else an error code.
      if (isError == 0) {
        if (value > 1) cursor.fail("holds the boolean " + std::to_string(value));
        put(at, CellValue::boolean(value == 1));
      } else {
        const char* error = errorText(value);
        if (error == nullptr)
          cursor.fail("holds the error code " + std::to_string(value) + ", which names no error");
        put(at, CellValue::error(error));
      }
      return true;
    }
    case record::kFormula: {
      checkColumn(column);
      const std::uint16_t xf = cursor.u16();
      const unsigned char* result = cursor.here();
      cursor.skip(8);
      // These are the top two bytes of a little-endian double. Both 0xFF would make it not a
      // number, so no finite result is mistaken for one of the special kinds below.
      if (result[6] != 0xFF || result[7] != 0xFF) {
        // A second cursor reads the same 8 bytes as a double, after the 6 bytes of row, column and
        // XF.
        RecordCursor number(record, reader);
        number.skip(6);
        put(at, numberValue(number.f64(), xf, record, reader));
        return true;
      }
      // For the special kinds byte 0 names the kind, and byte 2 holds the boolean or the error
      // code.
      switch (result[0]) {
        case 0: {
          // A text result: its STRING record follows, after the formula's shared or array
          // formula records, if any.
          std::uint16_t type = 0;
          bool more = reader.peekType(type);
          while (more &&
                 (type == record::kShrFmla || type == record::kArray || type == record::kTable)) {
            BiffRecord skipped;
            reader.next(skipped);
            more = reader.peekType(type);
          }
          // The type was only peeked at, so a record that is no STRING stays unread and the caller
          // meets it next, be it another cell or not.
          if (!more || type != record::kString) {
            put(at, CellValue::empty(), true);
            return true;
          }
          BiffRecord string;
          reader.next(string);
          if (biff8) {
            ContinuedReader fields(std::move(string), reader);
            put(at, text(fields.unicodeString()));
          } else {
            RecordCursor fields(string, reader);
            const std::size_t count = fields.u16();
            if (count > fields.remaining()) fields.fail("holds a text longer than itself");
            put(at, text(globals_.text.decode(fields.here(), count, recordPlace(string, reader))));
          }
          return true;
        }
        case 1:
          put(at, CellValue::boolean(result[2] != 0));
          return true;
        case 2: {
          const char* error = errorText(result[2]);
          if (error == nullptr) {
            cursor.fail("holds the error code " + std::to_string(result[2]) +
                        ", which names no error");
          }
          put(at, CellValue::error(error));
          return true;
        }
        // An empty text is a result in its own right, unlike the empty value marked withoutResult
        // above.
        case 3:
          put(at, CellValue::text(""));
          return true;
        default:
          cursor.fail("holds a result of the unknown type " + std::to_string(result[0]));
      }
    }
    default:
      return false;
  }
}

}  // namespace quenbrax::xls
