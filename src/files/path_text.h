// A path as UTF-8 text, for failure descriptions and for printing, and UTF-8 text as a path.
#pragma once

#include <filesystem>
#include <string>

namespace quenbrax {

inline std::string pathText(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// The path that the UTF-8 text `text` names (a file name formed from a cell's text, say). A
// narrow string would be read in the ANSI code page on Windows.
inline std::filesystem::path pathOfText(const std::string& text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

}  // namespace quenbrax
