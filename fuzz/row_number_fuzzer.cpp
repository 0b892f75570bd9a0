// The row prompt's answer read as a row number: any text gives a number or a Failure.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "conversion/row_number.h"
#include "failure.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    (void)quenbrax::rowFromAnswer(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const quenbrax::Failure&) {
  }
  return 0;
}
