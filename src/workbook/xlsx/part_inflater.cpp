/*
 * Hands out the content of one zip member piece by piece, inflating it or copying it as stored,
 * and checks it against the size and CRC its entry states. Both ways refill through fillInput,
 * pass what they produce to account, and call finish at the end. The checksum is therefore
 * compared only when the caller reads to the end.
 */
#include "workbook/xlsx/part_inflater.h"

#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "failure.h"
#include "workbook/xlsx/reader_failures.h"

namespace quenbrax::xlsx {

namespace {

constexpr std::size_t kInputChunk = 64 * 1024;

}  // namespace

struct PartInflater::Impl {
  zip_file* file = nullptr;
  Method method = Method::kDeflated;
  std::uint64_t statedSize = 0;
  std::uint32_t statedCrc = 0;
  std::string partName;
  std::string fileName;
  // Stored members use its `next_in` and `avail_in` too, as the window on `input`, though zlib is
  // never started for them.
  z_stream z{};
  bool zlibReady = false;
  std::vector<unsigned char> input = std::vector<unsigned char>(kInputChunk);
  bool inputEnded = false;  // libzip has given the last compressed byte
  bool ended = false;       // the content has ended and been checked
  std::uint64_t produced = 0;
  uLong crc = crc32(0L, Z_NULL, 0);

  [[noreturn]] void damaged(const std::string& why) const {
    failPartUnreadable(partName, fileName, why);
  }

  // Refills the compressed input once it is used up.
  void fillInput() {
    if (z.avail_in != 0 || inputEnded) return;
    const zip_int64_t got = zip_fread(file, input.data(), input.size());
    if (got < 0) damaged(zip_file_strerror(file));
    if (got == 0) inputEnded = true;
    z.next_in = input.data();
    z.avail_in = static_cast<uInt>(got);
  }

  // Counts and checksums `n` bytes of content just produced in `out`.
  void account(const char* out, std::size_t n) {
    // `produced` never exceeds `statedSize`, so the subtraction cannot wrap. With 100 bytes stated
    // and 90 produced, a piece of 20 fails because only 10 are left.
    if (n > statedSize - produced) {
      damaged("it inflates to more than the " + std::to_string(statedSize) +
              " bytes its zip entry states");
    }
    produced += n;
    crc = crc32_z(crc, reinterpret_cast<const Bytef*>(out), n);
  }

  void finish() {
    // From here on read() returns 0 without touching the input.
    ended = true;
    if (produced != statedSize) {
      damaged("it holds " + std::to_string(produced) + " bytes, not the " +
              std::to_string(statedSize) + " its zip entry states");
    }
    if (crc != statedCrc) damaged("its CRC-32 checksum does not match");
  }

  std::size_t readStored(char* out, std::size_t size) {
    for (;;) {
      fillInput();
      // After a refill, no input can only mean that the member has ended.
      if (z.avail_in == 0) {
        finish();
        return 0;
      }
      const std::size_t n = std::min<std::size_t>(size, z.avail_in);
      std::memcpy(out, z.next_in, n);
      z.next_in += n;
      z.avail_in -= static_cast<uInt>(n);
      account(out, n);
      return n;
    }
  }

  std::size_t readDeflated(char* out, std::size_t size) {
    // zlib counts in uInt, so a larger request is cut down and the caller gets fewer bytes than
    // asked for.
    const uInt room =
        static_cast<uInt>(std::min<std::size_t>(size, std::numeric_limits<uInt>::max()));
    z.next_out = reinterpret_cast<Bytef*>(out);
    z.avail_out = room;
    for (;;) {
      fillInput();
      const int status = inflate(&z, Z_NO_FLUSH);
      const std::size_t n = room - z.avail_out;
      if (status == Z_STREAM_END) {
        account(out, n);
        finish();
        return n;
      }
      if (status == Z_BUF_ERROR) {
        // No progress: with input left and room left, only an ended input explains it.
        if (z.avail_out != 0 && inputEnded) damaged("its compressed data ends early");
      } else if (status != Z_OK) {
        damaged(z.msg != nullptr ? z.msg : "its compressed data is damaged");
      }
      // Inflate may take input, such as a block's header, without giving output. Returning 0 then
      // would look like the end, so the loop goes on.
      if (n > 0) {
        account(out, n);
        return n;
      }
    }
  }
};

PartInflater::PartInflater(zip_file* file, Method method, std::uint64_t size, std::uint32_t crc,
                           std::string partName, std::string fileName)
    : impl_(std::make_unique<Impl>()) {
  impl_->file = file;
  impl_->method = method;
  impl_->statedSize = size;
  impl_->statedCrc = crc;
  impl_->partName = std::move(partName);
  impl_->fileName = std::move(fileName);
  if (method == Method::kDeflated) {
    // Negative window bits select raw deflate, as zip members carry no zlib header.
    if (inflateInit2(&impl_->z, -MAX_WBITS) != Z_OK) {
      // The destructor does not run when the constructor throws, so the file taken over is closed
      // here.
      zip_fclose(file);
      impl_->file = nullptr;
      throw Failure(FailureCode::kUnexpected, "Out of memory while reading part " +
                                                  impl_->partName + " of " + impl_->fileName);
    }
    impl_->zlibReady = true;
  }
}

PartInflater::~PartInflater() {
  if (impl_->zlibReady) inflateEnd(&impl_->z);
  // Left before its end or not, closing the member reports nothing worth knowing: damage is
  // reported by read() as the data comes.
  if (impl_->file != nullptr) zip_fclose(impl_->file);
}

std::size_t PartInflater::read(char* buffer, std::size_t size) {
  Impl& self = *impl_;
  // A result of 0 marks the end only when `size` is not 0.
  if (self.ended || size == 0) return 0;
  return self.method == Method::kStored ? self.readStored(buffer, size)
                                        : self.readDeflated(buffer, size);
}

}  // namespace quenbrax::xlsx
