#include "phreeqc/output_naming.h"

#include <string>
#include <string_view>
#include <vector>

#include "failure.h"
#include "files/file_system.h"

namespace quenbrax {

namespace {

constexpr std::size_t kCutCharacters = 5;  // ".xlsx", or the last five of whatever ends the path

[[noreturn]] void failTooShort(const std::filesystem::path& workbook) {
  throw Failure(FailureCode::kPathTooShort,
                "The workbook path \"" + pathText(workbook) +
                    "\" is too short to name the output file: its last five characters are "
                    "replaced by \".phrq\", and its file name has fewer than five. Rename the "
                    "workbook to end in \".xlsx\" and convert it again.");
}

#ifdef _WIN32
using NativeChar = wchar_t;
bool isSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// Where each character starts, in UTF-16 code units: a surrogate pair is one code point, a lone
// surrogate counts as one character.
std::vector<std::size_t> characterStarts(const std::wstring& text) {
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < text.size();) {
    starts.push_back(i);
    const bool high = text[i] >= 0xD800 && text[i] <= 0xDBFF;
    const bool pairs =
        high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
    i += pairs ? 2 : 1;
  }
  return starts;
}
#else
using NativeChar = char;
bool isSeparator(char c) { return c == '/'; }

// The length of the well-formed UTF-8 sequence at `i`, or 0 when the byte there starts none.
std::size_t utf8SequenceLength(const std::string& text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the allowed range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  if (byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (std::size_t k = 2; k < length; ++k) {
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
  }
  return length;
}

// Where each character starts, in bytes: a well-formed UTF-8 sequence is one code point, any
// byte that starts none counts as one character of its own.
std::vector<std::size_t> characterStarts(const std::string& text) {
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < text.size();) {
    starts.push_back(i);
    const std::size_t length = utf8SequenceLength(text, i);
    i += length == 0 ? 1 : length;
  }
  return starts;
}
#endif

}  // namespace

std::filesystem::path firstOutputPath(const std::filesystem::path& workbook) {
  const std::basic_string<NativeChar>& text = workbook.native();
  const std::vector<std::size_t> starts = characterStarts(text);
  if (starts.size() < kCutCharacters) failTooShort(workbook);
  const std::size_t cut = starts[starts.size() - kCutCharacters];
  // The cut must stay inside the file name: past a separator it would name another folder.
  for (std::size_t i = cut; i < text.size(); ++i) {
    if (isSeparator(text[i])) failTooShort(workbook);
  }
  std::basic_string<NativeChar> output = text.substr(0, cut);
#ifdef _WIN32
  output += L".phrq";
#else
  output += ".phrq";
#endif
  return std::filesystem::path(output);
}

std::string safeNameText(std::string text) {
  for (char& c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F ||
        std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos) {
      c = '_';
    }
  }
  return text;
}

std::string finalOutputName(const std::string& identifier, std::int32_t row) {
  return "ID_" + safeNameText(identifier) + "-row_" + std::to_string(row) + ".phrq";
}

std::string rowListOutputName(const std::filesystem::path& workbook, int firstRow, int lastRow) {
  return pathText(workbook.stem()) + "_rows_" + std::to_string(firstRow) + "-" +
         std::to_string(lastRow) + ".phrq";
}

std::string numberedName(const std::string& name, int number) {
  constexpr std::string_view kExtension = ".phrq";
  const std::string stem =
      name.ends_with(kExtension) ? name.substr(0, name.size() - kExtension.size()) : name;
  return stem + " (" + std::to_string(number) + ")" + std::string(kExtension);
}

std::filesystem::path numberedPath(const std::filesystem::path& path, int number) {
  std::filesystem::path numbered = path.parent_path();
  numbered /= path.stem();
#ifdef _WIN32
  numbered += L" (" + std::to_wstring(number) + L")";
#else
  numbered += " (" + std::to_string(number) + ")";
#endif
  numbered += path.extension();
  return numbered;
}

}  // namespace quenbrax
