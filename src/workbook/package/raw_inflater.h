// One raw deflate stream (the compressed data of a zip member: no zlib or gzip wrapper) inflated
// piece by piece, and the CRC-32 that a zip entry states for its content. Two libraries can do
// the work: ISA-L's igzip, when the build found it, and zlib, always there as the fallback. The
// build's default is the fastest one it has; the others stay available so that tests can run
// every one. A RawInflater owns its library's stream state; the caller owns both buffers, and the
// input it gives must stay valid until it is used up. Move-only through its owning pointer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace quenbrax {

class RawInflater {
 public:
  enum class Library { kZlib, kIsal };

  enum class Status {
    kOk,          // output was produced and more may follow: call inflate again
    kNeedsInput,  // the input given so far is used up and the stream has not ended
    kEnded,       // the stream has ended: its last bytes are in this step's output
    kDamaged,     // the data is no valid deflate stream; nothing further can be inflated
  };
  struct Step {
    Status status;
    std::size_t produced;  // bytes written to the front of the output
  };

  // The libraries this build has, the default (the fastest) first.
  static std::span<const Library> libraries();
  static Library defaultLibrary() { return libraries().front(); }
  // The library's name and version, as `quenbrax-convert --version` shows it ("zlib 1.2.13").
  static std::string libraryName(Library library);

  // A fresh stream inflated by `library`, which must be one of libraries(); nullptr when the
  // library cannot allocate the stream's state.
  static std::unique_ptr<RawInflater> create(Library library = defaultLibrary());

  // `crc` carried on over `bytes` by `library`'s own function: the CRC-32 of zip (the reflected
  // IEEE polynomial), starting from 0 for no bytes. Stored members need it as much as deflated.
  static std::uint32_t crc32(Library library, std::uint32_t crc, std::span<const char> bytes);

  virtual ~RawInflater() = default;
  RawInflater(const RawInflater&) = delete;
  RawInflater& operator=(const RawInflater&) = delete;

  // Gives the next compressed bytes; any given before are no longer read.
  virtual void giveInput(std::span<const char> input) = 0;
  // The bytes of the last input not consumed yet.
  virtual std::size_t inputLeft() const = 0;
  // Inflates into `output` (at least 1 byte) as far as the input and the room allow. After
  // kEnded or kDamaged every further call returns the same status and produces nothing.
  virtual Step inflate(std::span<char> output) = 0;

 protected:
  RawInflater() = default;
};

}  // namespace quenbrax
