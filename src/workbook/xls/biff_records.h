// The records of a BIFF stream (the "Workbook" or "Book" stream of a .xls): each a 2-byte type,
// a 2-byte length and that many bytes of data. RecordReader reads them one after another from
// any stream offset through a small buffer, so that a sheet's records are streamed, never held;
// RecordCursor reads a record's fields with every read checked against the record's length.
// Both fail with kMalformedWorkbook naming the record, its offset and the stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "workbook/xls/compound_file.h"

namespace quenbrax::xls {

// Record types the reader knows, by their names in the format's description.
namespace record {
inline constexpr std::uint16_t kFormula = 0x0006;
inline constexpr std::uint16_t kEof = 0x000A;
inline constexpr std::uint16_t kDateMode = 0x0022;
inline constexpr std::uint16_t kFilePass = 0x002F;
inline constexpr std::uint16_t kContinue = 0x003C;
inline constexpr std::uint16_t kCodePage = 0x0042;
inline constexpr std::uint16_t kBoundSheet = 0x0085;
inline constexpr std::uint16_t kMulRk = 0x00BD;
inline constexpr std::uint16_t kMulBlank = 0x00BE;
inline constexpr std::uint16_t kRString = 0x00D6;
inline constexpr std::uint16_t kXf = 0x00E0;
inline constexpr std::uint16_t kSst = 0x00FC;
inline constexpr std::uint16_t kLabelSst = 0x00FD;
inline constexpr std::uint16_t kDimensions = 0x0200;
inline constexpr std::uint16_t kBlank = 0x0201;
inline constexpr std::uint16_t kNumber = 0x0203;
inline constexpr std::uint16_t kLabel = 0x0204;
inline constexpr std::uint16_t kBoolErr = 0x0205;
inline constexpr std::uint16_t kString = 0x0207;
inline constexpr std::uint16_t kRow = 0x0208;
inline constexpr std::uint16_t kArray = 0x0221;
inline constexpr std::uint16_t kTable = 0x0236;
inline constexpr std::uint16_t kRk = 0x027E;
inline constexpr std::uint16_t kFormat = 0x041E;
inline constexpr std::uint16_t kShrFmla = 0x04BC;
inline constexpr std::uint16_t kBof = 0x0809;
// The XF record of BIFF2 to BIFF4 and the FORMAT record of BIFF2 to BIFF4, which some BIFF5
// writers still use.
inline constexpr std::uint16_t kOldFormat = 0x001E;
}  // namespace record

// The record's name for failure descriptions: "LABELSST", or "0x1234" for a type not known.
std::string recordName(std::uint16_t type);

struct BiffRecord {
  std::uint16_t type = 0;
  std::uint64_t offset = 0;  // of the record's header in the stream
  std::vector<unsigned char> data;
};

class RecordReader {
 public:
  // Reads `stream` (borrowed; it must outlive the reader) from stream offset `offset`, at least
  // `bufferSize` bytes at a time (64 KiB for reading on, less for records read here and there);
  // `fileName` names the file in failures.
  RecordReader(const CompoundStream& stream, std::string fileName, std::uint64_t offset = 0,
               std::size_t bufferSize = 64 * 1024);

  // The next record into `record`; false at the end of the stream. Fails with
  // kMalformedWorkbook when a record's header or data runs past the end of the stream.
  bool next(BiffRecord& record);
  // The type of the next record without reading it; false at the end of the stream.
  bool peekType(std::uint16_t& type);
  // The stream offset of the next record.
  std::uint64_t offset() const { return position_; }
  void seek(std::uint64_t offset);

  const std::string& fileName() const { return fileName_; }
  const std::string& streamName() const { return stream_->name(); }

 private:
  // Makes at least `count` bytes from position_ on available in the buffer, as far as the
  // stream has them; returns how many there are.
  std::size_t fill(std::size_t count);
  [[noreturn]] void failLongRecord(std::uint16_t type, std::size_t length) const;

  const CompoundStream* stream_;
  std::string fileName_;
  std::uint64_t position_ = 0;
  std::vector<unsigned char> buffer_;
  std::uint64_t bufferStart_ = 0;  // stream offset of buffer_[0]
  std::size_t bufferSize_;
};

// "the LABELSST record at offset 1234 of stream Workbook in /data/vzorci.xls": how failures name
// a record.
std::string recordPlace(const BiffRecord& record, const RecordReader& reader);

// A record's fields, little-endian, read in order.
class RecordCursor {
 public:
  RecordCursor(const BiffRecord& record, const RecordReader& reader)
      : record_(record), reader_(reader) {}

  std::uint8_t u8();
  std::uint16_t u16();
  std::uint32_t u32();
  double f64();
  void skip(std::size_t count);
  std::size_t remaining() const { return record_.data.size() - at_; }
  std::size_t position() const { return at_; }
  const unsigned char* here() const { return record_.data.data() + at_; }

  // Fails with kMalformedWorkbook: the record's place, then `what`.
  [[noreturn]] void fail(const std::string& what) const;

 private:
  const unsigned char* take(std::size_t count);

  const BiffRecord& record_;
  const RecordReader& reader_;
  std::size_t at_ = 0;
};

}  // namespace quenbrax::xls
