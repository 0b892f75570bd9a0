// A path as UTF-8 text, for failure descriptions and for printing.
#pragma once

#include <filesystem>
#include <string>

namespace quenbrax {

inline std::string pathText(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace quenbrax
