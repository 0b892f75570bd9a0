// Zip archives written byte by byte, for what an honest zip library refuses to write: members
// whose stated size or checksum lies, and deflate streams that inflate to far more than they
// occupy (built from one compressed block repeated, so a gigabyte of sheet takes a megabyte of
// test file). RawZip owns copies of its members until save() writes them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace quenbrax::testing {

// A raw deflate stream and the facts about the data it inflates to.
struct DeflatedData {
  std::string compressed;
  std::uint64_t size = 0;   // the bytes it inflates to
  std::uint32_t crc32 = 0;  // their checksum
};

// `head`, then `repeated` `count` times, then `tail`, as one deflate stream. The repetitions
// share one compressed block, so `count` may be large without the stream being large.
DeflatedData deflateRepeated(const std::string& head, const std::string& repeated,
                             std::uint64_t count, const std::string& tail);
// `data` as one deflate stream.
DeflatedData deflateWhole(const std::string& data);

// `data` compressed by a fresh raw deflate stream of zlib's `level` and `strategy`, ended with
// `flush` (zlib's Z_FINISH for a last piece, Z_FULL_FLUSH for a byte-aligned piece that more
// pieces may follow, with no reference to earlier data). `dictionary` is the data the stream may
// refer back to: the output just before it.
std::string deflateRaw(const std::string& data, int level, int strategy, int flush,
                       const std::string& dictionary = "");

class RawZip {
 public:
  // A deflated member that states the true size and checksum.
  RawZip& add(const std::string& name, const DeflatedData& data);
  // A deflated member that states `statedSize` as its size (and `statedCrc` as its checksum)
  // whatever it inflates to.
  RawZip& addLying(const std::string& name, const DeflatedData& data, std::uint64_t statedSize,
                   std::uint32_t statedCrc);
  // A member stored as it is, with its true size and checksum.
  RawZip& addStored(const std::string& name, const std::string& content);
  // The archive's bytes (no data descriptors). A member whose stated size needs more than 32 bits
  // gets a zip64 extra field; the archive itself must stay under 4 GiB.
  std::string bytes() const;
  // Writes bytes() to `path`, replacing it.
  void save(const std::filesystem::path& path) const;

 private:
  struct Member {
    std::string name;
    std::string bytes;  // as they lie in the archive
    std::uint16_t method;
    std::uint32_t crc32;
    std::uint64_t statedSize;
  };
  std::vector<Member> members_;
};

}  // namespace quenbrax::testing
