#include "open_counter.h"

#if defined(__linux__)
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace quenbrax::testing {

#if defined(__linux__)

bool OpenCounter::available() { return true; }

OpenCounter::~OpenCounter() {
  if (fd_ >= 0) ::close(fd_);
}

bool OpenCounter::watch(const std::filesystem::path& file) {
  if (fd_ >= 0) return false;
  fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ < 0) return false;
  // Reads and closes are watched as well, only so that they stand between two opens and keep
  // the kernel from folding the second open into the first.
  if (::inotify_add_watch(fd_, file.c_str(), IN_OPEN | IN_ACCESS | IN_CLOSE) < 0) {
    ::close(fd_);
    fd_ = -1;
    return false;
  }
  return true;
}

int OpenCounter::opens() {
  if (fd_ < 0) return -1;
  alignas(inotify_event) char buffer[64 * 1024];
  for (;;) {
    const ssize_t got = ::read(fd_, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;  // EAGAIN: every event so far has been read
    for (ssize_t at = 0; at < got;) {
      inotify_event event;
      std::memcpy(&event, buffer + at, sizeof event);
      if (event.mask & IN_OPEN) ++opens_;
      if (event.mask & IN_Q_OVERFLOW) overflowed_ = true;
      at += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
    }
  }
  return overflowed_ ? -1 : opens_;
}

#else

bool OpenCounter::available() { return false; }
OpenCounter::~OpenCounter() = default;
bool OpenCounter::watch(const std::filesystem::path&) { return false; }
int OpenCounter::opens() { return -1; }

#endif

}  // namespace quenbrax::testing
