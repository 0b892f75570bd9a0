// A part's bytes read ahead in a worker thread: once the consumer has read past the first stretch
// of the part, a worker reads (for the sheet: inflates, checking the size) the next chunks into a
// small ring of buffers while the consumer works on the ones before, so that reading a long part
// costs about the slower of the two instead of their sum. Short reads (row 12) never start the
// worker. The bytes come out exactly as the part gives them; when the part fails, every byte it
// gave before the failure is delivered first, then the failure is raised by the consumer's read.
// ReadAhead owns the part reader, and the worker for as long as it lives: destruction stops and
// joins it promptly, however far the consumer read. The part must be safe to read from another
// thread than the one that made it (ZipPackage's readers are: see its archive lock).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "workbook/package/part_source.h"

namespace quenbrax {

struct ReadAheadOptions {
  std::uint64_t startAfter = 4 * 1024 * 1024;  // bytes read directly before the worker starts
  std::size_t bufferSize = 256 * 1024;         // bytes per buffer of the ring (at least 1)
  std::size_t bufferCount = 2;                 // buffers in the ring (at least 2)
};

class ReadAhead final : public PartSource {
 public:
  ReadAhead(PartReader part, ReadAheadOptions options = {});
  ~ReadAhead() override;
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // As PartSource::read: the part's next bytes, 0 at its end; fails as the part does, after
  // every byte the part gave before it has been read.
  std::size_t read(char* buffer, std::size_t size) override;

  // Whether the worker has been started (for tests: the bytes read so far passed startAfter).
  bool readingAhead() const { return worker_.joinable(); }

 private:
  struct Chunk {
    std::vector<char> bytes;
    std::size_t size = 0;  // bytes filled
  };

  // Makes the ring and starts the worker; reading goes on directly when no thread can be made.
  void start();
  // The worker: fills free chunks in turn until the part ends or fails, or stop_ is set.
  void work();
  // Fills `chunk` from the part until it is full, the part ends or stop_ is set; false when the
  // part has ended.
  bool fill(Chunk& chunk);

  PartReader part_;
  ReadAheadOptions options_;
  std::uint64_t readDirectly_ = 0;  // bytes read before the worker started
  bool direct_ = true;              // no worker: the consumer reads the part itself

  // The consumer's chunk, taken from filled_; only the consumer touches it.
  Chunk current_;
  std::size_t currentAt_ = 0;

  std::mutex mutex_;
  std::condition_variable chunkFilled_;  // filled_ has grown, or the worker is done
  std::condition_variable chunkFreed_;   // free_ has grown, or stop_ was set
  std::deque<Chunk> filled_;             // in the order of the part
  std::vector<Chunk> free_;
  std::atomic<bool> stop_ = false;  // the consumer is going: the worker ends at once
  bool workerDone_ = false;         // the worker has pushed its last chunk
  std::exception_ptr failure_;      // how the part failed, raised once filled_ is used up
  std::thread worker_;
};

}  // namespace quenbrax
