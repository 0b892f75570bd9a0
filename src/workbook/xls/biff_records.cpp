#include "workbook/xls/biff_records.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "workbook/reader_failures.h"

namespace quenbrax::xls {

namespace {

constexpr std::size_t kHeaderSize = 4;

}  // namespace

std::string recordName(std::uint16_t type) {
  switch (type) {
    case record::kFormula:
      return "FORMULA";
    case record::kEof:
      return "EOF";
    case record::kDateMode:
      return "DATEMODE";
    case record::kFilePass:
      return "FILEPASS";
    case record::kContinue:
      return "CONTINUE";
    case record::kCodePage:
      return "CODEPAGE";
    case record::kBoundSheet:
      return "BOUNDSHEET";
    case record::kMulRk:
      return "MULRK";
    case record::kMulBlank:
      return "MULBLANK";
    case record::kRString:
      return "RSTRING";
    case record::kXf:
      return "XF";
    case record::kSst:
      return "SST";
    case record::kLabelSst:
      return "LABELSST";
    case record::kDimensions:
      return "DIMENSIONS";
    case record::kBlank:
      return "BLANK";
    case record::kNumber:
      return "NUMBER";
    case record::kLabel:
      return "LABEL";
    case record::kBoolErr:
      return "BOOLERR";
    case record::kString:
      return "STRING";
    case record::kRow:
      return "ROW";
    case record::kArray:
      return "ARRAY";
    case record::kTable:
      return "TABLE";
    case record::kRk:
      return "RK";
    case record::kFormat:
      return "FORMAT";
    case record::kShrFmla:
      return "SHRFMLA";
    case record::kBof:
      return "BOF";
    case record::kOldFormat:
      return "FORMAT";
    default:
      break;
  }
  char name[8];
  std::snprintf(name, sizeof name, "0x%04X", static_cast<unsigned>(type));
  return name;
}

RecordReader::RecordReader(const CompoundStream& stream, std::string fileName, std::uint64_t offset,
                           std::size_t bufferSize)
    : stream_(&stream),
      fileName_(std::move(fileName)),
      position_(offset),
      bufferSize_(bufferSize) {}

void RecordReader::seek(std::uint64_t offset) { position_ = offset; }

std::size_t RecordReader::fill(std::size_t count) {
  const std::uint64_t end = bufferStart_ + buffer_.size();
  if (position_ >= bufferStart_ && position_ + count <= end) {
    return static_cast<std::size_t>(end - position_);
  }
  if (position_ >= stream_->size()) return 0;
  // Keep what the buffer already has from position_ on, moved to its front, and read the rest
  // after it.
  std::size_t kept = 0;
  if (position_ >= bufferStart_ && position_ < end) {
    kept = static_cast<std::size_t>(end - position_);
    std::memmove(buffer_.data(), buffer_.data() + (position_ - bufferStart_), kept);
  }
  const std::size_t size = std::max(bufferSize_, count);
  const auto toRead = static_cast<std::size_t>(
      std::min<std::uint64_t>(size - kept, stream_->size() - position_ - kept));
  buffer_.resize(kept + toRead);
  const std::size_t got = stream_->read(position_ + kept, buffer_.data() + kept, toRead);
  buffer_.resize(kept + got);
  bufferStart_ = position_;
  return buffer_.size();
}

void RecordReader::failLongRecord(std::uint16_t type, std::size_t length) const {
  failDamaged("The " + recordName(type) + " record at offset " + std::to_string(position_) +
              " of stream " + streamName() + " in " + fileName_ + " is " + std::to_string(length) +
              " bytes long, longer than what is left of the stream");
}

bool RecordReader::peekType(std::uint16_t& type) {
  const std::size_t have = fill(kHeaderSize);
  if (have == 0) return false;
  if (have < kHeaderSize) {
    failDamaged("The stream " + streamName() + " of " + fileName_ +
                " ends inside a record header at offset " + std::to_string(position_));
  }
  const unsigned char* p = buffer_.data() + (position_ - bufferStart_);
  type = static_cast<std::uint16_t>(p[0] | (p[1] << 8));
  return true;
}

bool RecordReader::next(BiffRecord& record) {
  std::uint16_t type = 0;
  if (!peekType(type)) return false;
  const unsigned char* p = buffer_.data() + (position_ - bufferStart_);
  const std::size_t length = p[2] | (p[3] << 8);
  record.type = type;
  record.offset = position_;
  if (fill(kHeaderSize + length) < kHeaderSize + length) failLongRecord(type, length);
  const unsigned char* data = buffer_.data() + (position_ - bufferStart_) + kHeaderSize;
  record.data.assign(data, data + length);
  position_ += kHeaderSize + length;
  return true;
}

std::string recordPlace(const BiffRecord& record, const RecordReader& reader) {
  return "the " + recordName(record.type) + " record at offset " + std::to_string(record.offset) +
         " of stream " + reader.streamName() + " in " + reader.fileName();
}

void RecordCursor::fail(const std::string& what) const {
  std::string place = recordPlace(record_, reader_);
  place[0] = 'T';
  failDamaged(place + " " + what);
}

const unsigned char* RecordCursor::take(std::size_t count) {
  if (count > remaining()) {
    fail("is " + std::to_string(record_.data.size()) + " bytes long, too short for its fields");
  }
  const unsigned char* p = record_.data.data() + at_;
  at_ += count;
  return p;
}

std::uint8_t RecordCursor::u8() { return *take(1); }

std::uint16_t RecordCursor::u16() {
  const unsigned char* p = take(2);
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t RecordCursor::u32() {
  const unsigned char* p = take(4);
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

double RecordCursor::f64() {
  const unsigned char* p = take(8);
  std::uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | p[i];
  double value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

void RecordCursor::skip(std::size_t count) { take(count); }

}  // namespace quenbrax::xls
