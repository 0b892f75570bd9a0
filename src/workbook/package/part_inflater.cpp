#include "workbook/package/part_inflater.h"

#include <zip.h>

#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

#include "failure.h"
#include "workbook/reader_failures.h"

namespace quenbrax {

namespace {

constexpr std::size_t kInputChunk = 64 * 1024;

}  // namespace

struct PartInflater::Impl {
  zip_file* file = nullptr;
  std::mutex* archiveLock = nullptr;
  Method method = Method::kDeflated;
  std::uint64_t statedSize = 0;
  std::optional<std::uint32_t> statedCrc;  // none: the reader checks it
  std::string partName;
  std::string fileName;
  RawInflater::Library library = RawInflater::defaultLibrary();
  std::unique_ptr<RawInflater> inflater;  // for a deflated member
  std::vector<char> input = std::vector<char>(kInputChunk);
  std::span<const char> storedLeft;  // a stored member's bytes read but not handed on yet
  bool ended = false;                // the content has ended and been checked
  std::uint64_t produced = 0;
  std::uint32_t crc = 0;

  [[noreturn]] void damaged(const std::string& why) const {
    failPartUnreadable(partName, fileName, why);
  }

  // The next compressed bytes of the member, into `input`; none at its end.
  std::span<const char> readInput() {
    std::unique_lock lock(*archiveLock);
    const zip_int64_t got = zip_fread(file, input.data(), input.size());
    if (got < 0) {
      const std::string why = zip_file_strerror(file);
      lock.unlock();
      damaged(why);
    }
    return {input.data(), static_cast<std::size_t>(got)};
  }

  // Counts and checksums `n` bytes of content just produced in `out`.
  void account(const char* out, std::size_t n) {
    if (n > statedSize - produced) {
      damaged("it inflates to more than the " + std::to_string(statedSize) +
              " bytes its zip entry states");
    }
    produced += n;
    if (statedCrc) crc = RawInflater::crc32(library, crc, {out, n});
  }

  void finish() {
    ended = true;
    if (produced != statedSize) {
      damaged("it holds " + std::to_string(produced) + " bytes, not the " +
              std::to_string(statedSize) + " its zip entry states");
    }
    if (statedCrc && crc != *statedCrc) damaged("its CRC-32 checksum does not match");
  }

  std::size_t readStored(char* out, std::size_t size) {
    if (storedLeft.empty()) storedLeft = readInput();
    if (storedLeft.empty()) {
      finish();
      return 0;
    }
    const std::size_t n = std::min(size, storedLeft.size());
    std::memcpy(out, storedLeft.data(), n);
    storedLeft = storedLeft.subspan(n);
    account(out, n);
    return n;
  }

  std::size_t readDeflated(char* out, std::size_t size) {
    for (;;) {
      const RawInflater::Step step = inflater->inflate({out, size});
      // Both libraries give the same text: what they say of bad data differs and helps no user.
      if (step.status == RawInflater::Status::kDamaged) damaged("its compressed data is damaged");
      account(out, step.produced);
      if (step.status == RawInflater::Status::kEnded) {
        finish();
        return step.produced;
      }
      if (step.produced > 0) return step.produced;
      const std::span<const char> more = readInput();  // the inflater needs input to go on
      if (more.empty()) damaged("its compressed data ends early");
      inflater->giveInput(more);
    }
  }
};

PartInflater::PartInflater(zip_file* file, std::mutex& archiveLock, Method method,
                           std::uint64_t size, std::optional<std::uint32_t> crc,
                           std::string partName, std::string fileName, RawInflater::Library library)
    : impl_(std::make_unique<Impl>()) {
  impl_->file = file;
  impl_->archiveLock = &archiveLock;
  impl_->method = method;
  impl_->statedSize = size;
  impl_->statedCrc = crc;
  impl_->partName = std::move(partName);
  impl_->fileName = std::move(fileName);
  impl_->library = library;
  if (method == Method::kDeflated) {
    impl_->inflater = RawInflater::create(library);
    if (!impl_->inflater) {
      const std::lock_guard lock(archiveLock);
      zip_fclose(file);
      impl_->file = nullptr;
      throw Failure(FailureCode::kUnexpected, "Out of memory while reading part " +
                                                  impl_->partName + " of " + impl_->fileName);
    }
  }
}

PartInflater::~PartInflater() {
  // Left before its end or not, closing the member reports nothing worth knowing: damage is
  // reported by read() as the data comes.
  if (impl_->file == nullptr) return;
  const std::lock_guard lock(*impl_->archiveLock);
  zip_fclose(impl_->file);
}

std::size_t PartInflater::read(char* buffer, std::size_t size) {
  Impl& self = *impl_;
  if (self.ended || size == 0) return 0;
  return self.method == Method::kStored ? self.readStored(buffer, size)
                                        : self.readDeflated(buffer, size);
}

}  // namespace quenbrax
