/*
 * Puts zlib and, where built in, ISA-L behind one stepwise interface for raw deflate data, with a
 * matching CRC-32 function for each. A caller gives input and calls inflate() until it asks for
 * more, ends or reports damage; the input is pointed to, not copied. Both inflaters run the same
 * loop: offer a piece of input and of room, work out from the library's leftover counts what was
 * used, then choose a status. Ended and damaged are remembered, so later calls stop at once.
 */
#include "workbook/package/raw_inflater.h"

#include <zlib.h>

#include <algorithm>
#include <array>

#if QUENBRAX_HAVE_ISAL
#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>
#endif

namespace quenbrax {

namespace {

// Both libraries count bytes in 32 bits; larger spans are handed over in pieces of this size.
constexpr std::size_t kMaxPiece = std::size_t{1} << 30;

// The input not yet handed to the library, which takes at most kMaxPiece of it at a time.
struct PendingInput {
  const char* next = nullptr;
  std::size_t left = 0;  // including what the library holds but has not consumed

  void give(std::span<const char> input) {
    next = input.data();
    left = input.size();
  }
  // With 3 GiB left this yields 1 GiB, and the loop in inflate() comes back for the rest.
  std::uint32_t piece() const { return static_cast<std::uint32_t>(std::min(left, kMaxPiece)); }
  // The library consumed `consumed` bytes of the piece it was given.
  void advance(std::size_t consumed) {
    next += consumed;
    left -= consumed;
  }
};

class ZlibInflater final : public RawInflater {
 public:
  // Negative window bits tell zlib to expect no header or trailer. z_ is declared before ready_,
  // so it is already zeroed, default allocators included, when inflateInit2 sees it.
  ZlibInflater() : ready_(inflateInit2(&z_, -MAX_WBITS) == Z_OK) {}
  ~ZlibInflater() override {
    if (ready_) inflateEnd(&z_);
  }
  // False when zlib could not allocate the stream's state.
  bool ready() const { return ready_; }

  void giveInput(std::span<const char> input) override { input_.give(input); }
  std::size_t inputLeft() const override { return input_.left; }

  Step inflate(std::span<char> output) override {
    if (status_ == Status::kEnded || status_ == Status::kDamaged) return {status_, 0};
    std::size_t produced = 0;
    for (;;) {
      const uInt in = input_.piece();
      const uInt room = static_cast<uInt>(std::min(output.size() - produced, kMaxPiece));
      // Pointers and counts are set afresh each round, since the caller may pass other buffers on
      // every call; zlib keeps its history window in its own state.
      z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input_.next));
      z_.avail_in = in;
      z_.next_out = reinterpret_cast<Bytef*>(output.data() + produced);
      z_.avail_out = room;
      const int result = ::inflate(&z_, Z_NO_FLUSH);
      // zlib leaves the unused count in avail_in: of 100 bytes offered with 30 left, 70 were
      // consumed.
      input_.advance(in - z_.avail_in);
      produced += room - z_.avail_out;
      if (result == Z_STREAM_END) return {status_ = Status::kEnded, produced};
      // Z_BUF_ERROR only says that no progress was possible: input or room ran out.
      if (result != Z_OK && result != Z_BUF_ERROR) return {status_ = Status::kDamaged, produced};
      // Full room is tested before empty input, because zlib may still hold output that did not
      // fit, and that needs room rather than input.
      if (produced == output.size()) return {Status::kOk, produced};
      if (input_.left == 0) return {Status::kNeedsInput, produced};
    }
  }

 private:
  z_stream z_{};
  bool ready_;
  PendingInput input_;
  Status status_ = Status::kOk;
};

#if QUENBRAX_HAVE_ISAL
class IsalInflater final : public RawInflater {
 public:
  IsalInflater() {
    isal_inflate_init(&state_);
    state_.crc_flag = ISAL_DEFLATE;  // raw deflate, no checksum: the caller keeps its own CRC
  }

  void giveInput(std::span<const char> input) override { input_.give(input); }
  std::size_t inputLeft() const override { return input_.left; }

  Step inflate(std::span<char> output) override {
    if (status_ == Status::kEnded || status_ == Status::kDamaged) return {status_, 0};
    std::size_t produced = 0;
    for (;;) {
      const std::uint32_t in = input_.piece();
      const auto room = static_cast<std::uint32_t>(std::min(output.size() - produced, kMaxPiece));
      state_.next_in = reinterpret_cast<std::uint8_t*>(const_cast<char*>(input_.next));
      state_.avail_in = in;
      state_.next_out = reinterpret_cast<std::uint8_t*>(output.data() + produced);
      state_.avail_out = room;
      const int result = isal_inflate(&state_);
      input_.advance(in - state_.avail_in);
      produced += room - state_.avail_out;
      if (result != ISAL_DECOMP_OK) return {status_ = Status::kDamaged, produced};
      // ISA-L shows the end of the stream in its block state, not in the return code, so a good
      // result alone does not mean the end.
      if (state_.block_state == ISAL_BLOCK_FINISH) return {status_ = Status::kEnded, produced};
      if (produced == output.size()) return {Status::kOk, produced};
      if (input_.left == 0) return {Status::kNeedsInput, produced};
    }
  }

 private:
  inflate_state state_{};
  PendingInput input_;
  Status status_ = Status::kOk;
};
#endif

// Order matters: defaultLibrary() takes the first entry, so ISA-L wins where it is built in. zlib
// is listed unconditionally, so there is a first entry in every build.
constexpr std::array kLibraries = {
#if QUENBRAX_HAVE_ISAL
    RawInflater::Library::kIsal,
#endif
    RawInflater::Library::kZlib,
};

}  // namespace

std::span<const RawInflater::Library> RawInflater::libraries() { return kLibraries; }

std::string RawInflater::libraryName(Library library) {
#if QUENBRAX_HAVE_ISAL
  if (library == Library::kIsal) return std::string("ISA-L ") + QUENBRAX_ISAL_VERSION;
#endif
  (void)library;
  return std::string("zlib ") + zlibVersion();
}

std::uint32_t RawInflater::crc32(Library library, std::uint32_t crc, std::span<const char> bytes) {
#if QUENBRAX_HAVE_ISAL
  if (library == Library::kIsal) {
    return crc32_gzip_refl(crc, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  }
#endif
  (void)library;
  // crc32_z takes a size_t length, so a large span needs no splitting here, unlike in inflate().
  return static_cast<std::uint32_t>(
      crc32_z(crc, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
}

std::unique_ptr<RawInflater> RawInflater::create(Library library) {
#if QUENBRAX_HAVE_ISAL
  if (library == Library::kIsal) return std::make_unique<IsalInflater>();
#endif
  (void)library;
  auto inflater = std::make_unique<ZlibInflater>();
  // zlib allocates its state separately and can fail at it; the unready inflater is then destroyed
  // without calling inflateEnd.
  if (!inflater->ready()) return nullptr;
  return inflater;
}

}  // namespace quenbrax
