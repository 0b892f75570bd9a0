// Sets one locale category of the C library for the length of a scope and restores the previous
// one, so that a test of a locale-dependent text form leaves the process as it found it.
#pragma once

#include <clocale>
#include <string>

namespace quenbrax::testing {

class ScopedLocale {
 public:
  // Sets `category` (LC_ALL, LC_TIME, ...) to `name`; applied() says whether the machine has it.
  ScopedLocale(int category, const char* name) : category_(category) {
    const char* previous = std::setlocale(category, nullptr);
    previous_ = previous != nullptr ? previous : "C";
    applied_ = std::setlocale(category, name) != nullptr;
  }
  ~ScopedLocale() { std::setlocale(category_, previous_.c_str()); }
  ScopedLocale(const ScopedLocale&) = delete;
  ScopedLocale& operator=(const ScopedLocale&) = delete;

  bool applied() const { return applied_; }

 private:
  int category_;
  std::string previous_;
  bool applied_ = false;
};

}  // namespace quenbrax::testing
