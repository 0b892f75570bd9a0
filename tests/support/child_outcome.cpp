/*
 * Parses the failure number out of a child's error text and tells at compile time whether
 * AddressSanitizer is on.
 */
#include <string>

#include "child_process.h"

namespace quenbrax::testing {

int reportedFailureNumber(const std::string& err) {
  const std::string prefix = "Quenbrax: error ";
  const std::size_t at = err.find(prefix);
  if (at == std::string::npos) return -1;
  std::size_t end = at + prefix.size();
  int number = 0;
  bool digits = false;
  while (end < err.size() && err[end] >= '0' && err[end] <= '9') {
    number = number * 10 + (err[end++] - '0');
    digits = true;
  }
  // Only the first prefix is tried: "Quenbrax: error 12: x" gives 12, while "Quenbrax: error 12"
  // gives -1.
  if (!digits || err.compare(end, 2, ": ") != 0) return -1;
  return number;
}

bool underAddressSanitizer() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return true;
#else
  return false;
#endif
#else
  return false;
#endif
}

}  // namespace quenbrax::testing
