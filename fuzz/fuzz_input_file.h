// The fuzzers' way of giving bytes to the reader, which opens workbooks by path: each input is
// written to one file in a private temporary folder that lives as long as the process.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace quenbrax::fuzzing {

inline const std::filesystem::path& inputPath() {
  static const std::filesystem::path path = [] {
    std::string folder = (std::filesystem::temp_directory_path() / "quenbrax-fuzz-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr) std::abort();
    return std::filesystem::path(folder) / "input.xlsx";
  }();
  return path;
}

// Writes the input to inputPath() and returns that path.
inline const std::filesystem::path& writeInput(const std::uint8_t* data, std::size_t size) {
  std::ofstream file(inputPath(), std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  file.close();
  if (!file) std::abort();
  return inputPath();
}

}  // namespace quenbrax::fuzzing
