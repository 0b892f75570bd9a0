#include "workbook/number_format.h"

#include <cstddef>

#include "workbook/cell_text.h"

namespace quenbrax {
namespace {

// Whether `text` starts with `word`, compared without regard to ASCII case.
bool startsWithNoCase(std::string_view text, std::string_view word) {
  if (text.size() < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (asciiLower(text[i]) != asciiLower(word[i])) return false;
  }
  return true;
}

// [h], [hh], [mm], [ss] and the like: elapsed time, shown from the serial, so a date token.
// Everything else in brackets ([Red], [Color10], [<100], [$-409], [DBNum1]) is not.
bool isElapsedTimeBracket(std::string_view content) {
  if (content.empty()) return false;
  const char first = asciiLower(content.front());
  if (first != 'h' && first != 'm' && first != 's') return false;
  for (char c : content) {
    if (asciiLower(c) != first) return false;
  }
  return true;
}

// One section of a format code (the part between semicolons). Returns whether it shows text
// (an @ outside quotes), and separately whether it holds a date or time token.
struct SectionScan {
  bool showsText = false;
  bool hasDateToken = false;
};

SectionScan scanSection(std::string_view section) {
  SectionScan scan;
  std::size_t i = 0;
  while (i < section.size()) {
    const char c = section[i];
    switch (c) {
      case '"': {  // quoted literal text
        const std::size_t close = section.find('"', i + 1);
        i = (close == std::string_view::npos) ? section.size() : close + 1;
        continue;
      }
      case '\\':  // escaped literal character
      case '_':   // a space as wide as the next character
      case '*':   // the next character repeated to fill the cell
        i += 2;
        continue;
      case '[': {
        const std::size_t close = section.find(']', i + 1);
        if (close == std::string_view::npos) return scan;  // unclosed: nothing more to read
        if (isElapsedTimeBracket(section.substr(i + 1, close - i - 1))) scan.hasDateToken = true;
        i = close + 1;
        continue;
      }
      case '@':
        scan.showsText = true;
        ++i;
        continue;
      default:
        break;
    }
    const std::string_view rest = section.substr(i);
    if (startsWithNoCase(rest, "general")) {
      i += 7;
      continue;
    }
    if (startsWithNoCase(rest, "am/pm")) {
      scan.hasDateToken = true;
      i += 5;
      continue;
    }
    if (startsWithNoCase(rest, "a/p")) {
      scan.hasDateToken = true;
      i += 3;
      continue;
    }
    const char l = asciiLower(c);
    if (l == 'e' && i + 1 < section.size() && (section[i + 1] == '+' || section[i + 1] == '-')) {
      i += 2;  // scientific notation: 0.00E+00
      continue;
    }
    switch (l) {
      case 'y':
      case 'm':
      case 'd':
      case 'h':
      case 's':
      case 'e':
      case 'g':
      case 'b':
        scan.hasDateToken = true;
        break;
      default:
        break;
    }
    ++i;
  }
  return scan;
}

}  // namespace

bool isBuiltInDateFormat(int numFmtId) {
  // 27 to 36 and 50 to 58 are the dates and times of the East Asian editions of Excel.
  return (numFmtId >= 14 && numFmtId <= 22) || (numFmtId >= 27 && numFmtId <= 36) ||
         (numFmtId >= 45 && numFmtId <= 47) || (numFmtId >= 50 && numFmtId <= 58);
}

bool isDateFormatCode(std::string_view code) {
  // Split at semicolons that stand outside quotes, brackets and escapes.
  std::size_t start = 0;
  std::size_t i = 0;
  bool date = false;
  auto finishSection = [&](std::size_t end) {
    const SectionScan scan = scanSection(code.substr(start, end - start));
    if (!scan.showsText && scan.hasDateToken) date = true;
  };
  while (i < code.size()) {
    const char c = code[i];
    if (c == '"') {
      const std::size_t close = code.find('"', i + 1);
      i = (close == std::string_view::npos) ? code.size() : close + 1;
    } else if (c == '[') {
      const std::size_t close = code.find(']', i + 1);
      i = (close == std::string_view::npos) ? code.size() : close + 1;
    } else if (c == '\\' || c == '_' || c == '*') {
      i += 2;
    } else if (c == ';') {
      finishSection(i);
      start = ++i;
    } else {
      ++i;
    }
  }
  finishSection(code.size());
  return date;
}

}  // namespace quenbrax
