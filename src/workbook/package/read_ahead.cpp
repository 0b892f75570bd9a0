/*
 * Reads a part directly at first, then hands it to a worker thread that stays ahead of the
 * consumer. Chunks circulate: the worker takes one from free_, fills it and appends it to filled_;
 * read() copies out of it and returns it once used up. After a successful start() only the worker
 * reads part_, and the mutex guards both queues, the done flag and the failure.
 */
#include "workbook/package/read_ahead.h"

#include <algorithm>
#include <cstring>
#include <system_error>
#include <utility>

namespace quenbrax {

ReadAhead::ReadAhead(PartReader part, ReadAheadOptions options)
    : part_(std::move(part)), options_(options) {
  options_.bufferSize = std::max<std::size_t>(options_.bufferSize, 1);
  options_.bufferCount = std::max<std::size_t>(options_.bufferCount, 2);
}

ReadAhead::~ReadAhead() {
  if (!worker_.joinable()) return;
  {
    const std::lock_guard lock(mutex_);
    // Set under the mutex although atomic: otherwise a worker that has just checked its condition
    // could miss the wake-up and join() would hang. fill() reads it without the lock.
    stop_ = true;
  }
  chunkFreed_.notify_one();
  worker_.join();
}

std::size_t ReadAhead::read(char* buffer, std::size_t size) {
  if (size == 0) return 0;
  if (direct_ && readDirectly_ >= options_.startAfter) start();
  if (direct_) {
    const std::size_t got = part_.read(buffer, size);
    readDirectly_ += got;
    return got;
  }
  if (currentAt_ == current_.size) {
    // The first time through, current_ has no buffer and must not enter free_, where the worker
    // would get a chunk without room.
    if (!current_.bytes.empty()) {
      {
        const std::lock_guard lock(mutex_);
        free_.push_back(std::move(current_));
      }
      chunkFreed_.notify_one();
      current_ = Chunk();
      currentAt_ = 0;
    }
    std::unique_lock lock(mutex_);
    chunkFilled_.wait(lock, [this] { return !filled_.empty() || workerDone_; });
    if (filled_.empty()) {
      if (failure_) std::rethrow_exception(failure_);
      return 0;
    }
    current_ = std::move(filled_.front());
    filled_.pop_front();
  }
  const std::size_t n = std::min(size, current_.size - currentAt_);
  std::memcpy(buffer, current_.bytes.data() + currentAt_, n);
  currentAt_ += n;
  return n;
}

void ReadAhead::start() {
  free_.resize(options_.bufferCount);
  for (Chunk& chunk : free_) chunk.bytes.resize(options_.bufferSize);
  try {
    worker_ = std::thread(&ReadAhead::work, this);
    direct_ = false;
  } catch (const std::system_error&) {
    // No thread to be had (a limit of the system): the part is read as before.
    free_.clear();
    free_.shrink_to_fit();
    // Keeps read() from trying to start a worker again.
    options_.startAfter = UINT64_MAX;
  }
}

void ReadAhead::work() {
  for (;;) {
    Chunk chunk;
    {
      std::unique_lock lock(mutex_);
      chunkFreed_.wait(lock, [this] { return stop_ || !free_.empty(); });
      if (stop_) return;
      chunk = std::move(free_.back());
      free_.pop_back();
    }
    bool more = false;
    std::exception_ptr failure;
    try {
      more = fill(chunk);
    } catch (...) {
      failure = std::current_exception();
    }
    {
      const std::lock_guard lock(mutex_);
      // fill() updates size after each read, so 100 bytes read before the part threw are still
      // queued.
      if (chunk.size > 0) {
        filled_.push_back(std::move(chunk));
      } else {
        free_.push_back(std::move(chunk));
      }
      if (!more) {
        // Set under the same lock as the last push, so the consumer cannot see the end and miss
        // that chunk.
        workerDone_ = true;
        failure_ = failure;
      }
    }
    chunkFilled_.notify_one();
    if (!more) return;
  }
}

bool ReadAhead::fill(Chunk& chunk) {
  chunk.size = 0;
  while (chunk.size < chunk.bytes.size()) {
    if (stop_) return true;  // the consumer is gone; what is read no longer matters
    const std::size_t got =
        part_.read(chunk.bytes.data() + chunk.size, chunk.bytes.size() - chunk.size);
    if (got == 0) return false;
    chunk.size += got;
  }
  return true;
}

}  // namespace quenbrax
