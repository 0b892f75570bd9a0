// Sets one locale category of the C library for the length of a scope and restores the previous
// one, so that a test of a locale-dependent text form leaves the process as it found it.
#pragma once

#include <clocale>
#include <string>

namespace quenbrax::testing {

// A locale that writes decimal commas and day.month.year dates, and the Slovene one, by the names
// the C library knows them by: glibc's, or the Windows C runtime's.
#if defined(_WIN32)
inline constexpr const char* kGermanLocale = "German_Germany.1252";
inline constexpr const char* kSloveneLocale = "Slovenian_Slovenia.1250";
#else
inline constexpr const char* kGermanLocale = "de_DE.UTF-8";
inline constexpr const char* kSloveneLocale = "sl_SI.UTF-8";
#endif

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
