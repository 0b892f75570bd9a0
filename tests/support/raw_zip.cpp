/*
 * Builds zip archives by appending little-endian fields to a string, so a header states what its
 * member was given and not what the data would give. Deflate streams are made by one-shot zlib
 * calls, and separately compressed pieces are joined into one stream. The add methods record
 * finished member bytes with the facts to state, and bytes() then lays out local headers and data,
 * the central directory and the end record. A zlib failure, a 32-bit field that would overflow or
 * a failed write throws std::runtime_error.
 */
#include "raw_zip.h"

#include <zlib.h>

#include <fstream>
#include <limits>
#include <stdexcept>

namespace quenbrax::testing {

namespace {

// `data` compressed as one piece that others may be joined to, or that ends the stream.
std::string deflatePiece(const std::string& data, int flush) {
  return deflateRaw(data, Z_BEST_COMPRESSION, Z_DEFAULT_STRATEGY, flush);
}

std::uint32_t crcOf(const std::string& data) {
  return static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

// Zip numbers are little-endian: 0x0102 is appended as 02 01. Bits above the low 16 are dropped.
void put16(std::string& out, std::uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}

void put32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

void put64(std::string& out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Guards the sizes and offsets that are written without a zip64 form: 0xFFFFFFFF passes,
// 0x100000000 throws instead of wrapping to 0.
std::uint32_t statedSizeOf(std::uint64_t size) {
  if (size > std::numeric_limits<std::uint32_t>::max()) {
    throw std::runtime_error("member too large for zip32");
  }
  return static_cast<std::uint32_t>(size);
}

}  // namespace

std::string deflateRaw(const std::string& data, int level, int strategy, int flush,
                       const std::string& dictionary) {
  // Zeroed allocator fields make zlib use its own allocator; deflateInit2 reads them.
  z_stream stream{};
  // Negative window bits give raw deflate with a 32 KiB window and no zlib header or trailer,
  // which is the form a zip member holds.
  if (deflateInit2(&stream, level, Z_DEFLATED, -15, 9, strategy) != Z_OK) {
    throw std::runtime_error("deflateInit2 failed");
  }
  // The dictionary has to be set before the first deflate() call. A raw stream carries no mark of
  // it, so the output only inflates where that text already lies in the window.
  if (!dictionary.empty() &&
      deflateSetDictionary(&stream, reinterpret_cast<const Bytef*>(dictionary.data()),
                           static_cast<uInt>(dictionary.size())) != Z_OK) {
    deflateEnd(&stream);
    throw std::runtime_error("deflateSetDictionary failed");
  }
  // The single deflate() call below must fit everything. deflateBound() speaks of a finishing
  // call; the 64 extra bytes leave room for the marker that a flush appends.
  std::string out(deflateBound(&stream, data.size()) + 64, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int status = deflate(&stream, flush);
  // A finished stream reports Z_STREAM_END. Z_OK after Z_FINISH would mean that the output ran out
  // of room, while after a flush it is the normal result.
  const bool ok = flush == Z_FINISH ? status == Z_STREAM_END : status == Z_OK;
  out.resize(stream.total_out);
  // After a flush the stream is still open, so deflateEnd() reports a data error although it frees
  // the state; its result is therefore not checked.
  deflateEnd(&stream);
  if (!ok || stream.avail_in != 0) throw std::runtime_error("deflate failed");
  return out;
}

// A full flush ends on a byte boundary and forgets earlier data, so the block inflates alike
// wherever it is copied. With a head of 10 bytes, 1000 repeated 3 times and a tail of 5, the size
// is 3015.
DeflatedData deflateRepeated(const std::string& head, const std::string& repeated,
                             std::uint64_t count, const std::string& tail) {
  DeflatedData result;
  const std::string block = deflatePiece(repeated, Z_FULL_FLUSH);
  result.compressed = deflatePiece(head, Z_FULL_FLUSH);
  result.compressed.reserve(result.compressed.size() + block.size() * count + tail.size() + 64);
  std::uint32_t crc = crcOf(head);
  const std::uint32_t repeatedCrc = crcOf(repeated);
  for (std::uint64_t i = 0; i < count; ++i) {
    result.compressed += block;
    // Derives the checksum of the joined data from both checksums and the second length, so the
    // repeated data is not run through crc32() again for each copy.
    crc = static_cast<std::uint32_t>(
        crc32_combine(crc, repeatedCrc, static_cast<z_off_t>(repeated.size())));
  }
  // Needed even for an empty tail: this piece holds the final block that ends the stream.
  result.compressed += deflatePiece(tail, Z_FINISH);
  result.crc32 = static_cast<std::uint32_t>(
      crc32_combine(crc, crcOf(tail), static_cast<z_off_t>(tail.size())));
  result.size = head.size() + repeated.size() * count + tail.size();
  return result;
}

// With a count of 0 no block is appended, and the empty tail adds the end of the stream without
// changing size or checksum.
DeflatedData deflateWhole(const std::string& data) { return deflateRepeated(data, "", 0, ""); }

RawZip& RawZip::add(const std::string& name, const DeflatedData& data) {
  members_.push_back({name, data.compressed, 8, data.crc32, data.size});
  return *this;
}

// The compressed size in the headers still comes from the real bytes, so a reader can find the
// next member.
RawZip& RawZip::addLying(const std::string& name, const DeflatedData& data,
                         std::uint64_t statedSize, std::uint32_t statedCrc) {
  members_.push_back({name, data.compressed, 8, statedCrc, statedSize});
  return *this;
}

RawZip& RawZip::addStored(const std::string& name, const std::string& content) {
  members_.push_back({name, content, 0, crcOf(content), content.size()});
  return *this;
}

std::string RawZip::bytes() const {
  std::string out;
  std::string directory;
  for (const Member& member : members_) {
    // Taken before the local header is appended, because the directory entry must point at that
    // header's first byte.
    const std::uint32_t offset = statedSizeOf(out.size());
    // A size beyond 32 bits goes into a zip64 extra field, both sizes there, with the 32-bit
    // fields set to 0xFFFFFFFF as the format asks.
    const bool zip64 = member.statedSize >= 0xFFFFFFFF;
    // Tag 1, a length of 16, then the uncompressed size before the compressed one: 20 bytes in
    // all. A size of exactly 0xFFFFFFFF also comes here, since that value is the marker.
    std::string extra;
    if (zip64) {
      put16(extra, 0x0001);
      put16(extra, 16);
      put64(extra, member.statedSize);
      put64(extra, member.bytes.size());
    }
    // The run of fields that both headers share in the same order; writing it in one place keeps
    // the two copies in agreement.
    const auto common = [&](std::string& to) {
      put16(to, zip64 ? 45 : 20);  // version needed
      put16(to, 0);                // flags
      put16(to, member.method);
      put16(to, 0);     // time
      put16(to, 0x21);  // date 1980-01-01
      put32(to, member.crc32);
      put32(to, zip64 ? 0xFFFFFFFF : statedSizeOf(member.bytes.size()));
      put32(to, zip64 ? 0xFFFFFFFF : static_cast<std::uint32_t>(member.statedSize));
      put16(to, static_cast<std::uint32_t>(member.name.size()));
      put16(to, static_cast<std::uint32_t>(extra.size()));
    };
    put32(out, 0x04034b50);
    common(out);
    out += member.name;
    out += extra;
    out += member.bytes;

    put32(directory, 0x02014b50);
    put16(directory, 20);  // made by
    common(directory);
    put16(directory, 0);  // comment
    put16(directory, 0);  // disk
    put16(directory, 0);  // internal attributes
    put32(directory, 0);  // external attributes
    put32(directory, offset);
    directory += member.name;
    directory += extra;
  }
  // Taken before the directory is appended, or it would point past it.
  const std::uint32_t directoryOffset = statedSizeOf(out.size());
  out += directory;
  put32(out, 0x06054b50);
  put16(out, 0);
  put16(out, 0);
  // Entries on this disk and entries in total, equal because the archive is a single disk.
  put16(out, static_cast<std::uint32_t>(members_.size()));
  put16(out, static_cast<std::uint32_t>(members_.size()));
  put32(out, statedSizeOf(directory.size()));
  put32(out, directoryOffset);
  put16(out, 0);
  return out;
}

void RawZip::save(const std::filesystem::path& path) const {
  const std::string out = bytes();
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(out.data(), static_cast<std::streamsize>(out.size()));
  // Closing before the test lets a failure to flush the last bytes show in the stream state; the
  // destructor would hide it.
  file.close();
  if (!file) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace quenbrax::testing
