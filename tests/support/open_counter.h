// Counts how often one file is opened while the counter watches it, by this process or any
// other, through the kernel's inotify, so that a test sees opens made inside libraries (libzip,
// the C++ streams) that no seam of ours passes. Linux only: elsewhere available() is false.
//
// The kernel folds an event into the one before it when both are the same and the first has not
// been read yet, so two opens with nothing in between (no read, no close) count once. Start
// watching after a file is opened and held, not before, when the next open may follow at once.
#pragma once

#include <filesystem>

namespace quenbrax::testing {

class OpenCounter {
 public:
  OpenCounter() = default;
  ~OpenCounter();
  OpenCounter(const OpenCounter&) = delete;
  OpenCounter& operator=(const OpenCounter&) = delete;

  // Starts counting the opens of `file` (from now on). False when it cannot be watched.
  bool watch(const std::filesystem::path& file);
  bool watching() const { return fd_ >= 0; }
  // The opens seen since watch(), or -1 when the kernel dropped events (its queue overflowed).
  int opens();

  // Whether this platform can count opens at all.
  static bool available();

 private:
  int fd_ = -1;
  int opens_ = 0;
  bool overflowed_ = false;
};

}  // namespace quenbrax::testing
