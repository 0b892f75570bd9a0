// The single-byte code pages that BIFF5 workbooks (Excel 5 and 95) store their texts in: sheet
// names, cell texts, number formats and formula results are bytes in the workbook's code page
// (its CODEPAGE record), which Slovene workbooks of that age give as Windows-1250. Each page is a
// table of the characters that bytes 0x80..0xFF stand for; bytes below 0x80 are ASCII. A byte a
// page leaves undefined stands for the character of the same number, as Windows converts it.
// Pure data and functions; nothing is owned.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace quenbrax::xls {

class CodePage {
 public:
  // Windows-1252, which a workbook without a CODEPAGE record is written in.
  CodePage();
  // The page that CODEPAGE record value `number` names (1250, 437, 10029, ...; 32768 is Mac
  // Roman and 32769 Windows-1252, as BIFF writes them, and 367 is ASCII), or null when the
  // number names a page this table lacks: a double-byte page (932, 936, 949, 950, 1361), 1200
  // (UTF-16, which no BIFF5 text is) or no code page at all.
  static const CodePage* find(std::uint16_t number);
  // True for the double-byte code pages of the East Asian editions.
  static bool isDoubleByte(std::uint16_t number);

  std::uint16_t number() const { return number_; }
  // Appends the UTF-8 form of `size` bytes of text in this page.
  void appendUtf8(std::string& out, const unsigned char* bytes, std::size_t size) const;
  // The character that `byte` stands for.
  char32_t character(unsigned char byte) const { return byte < 0x80 ? byte : high_[byte - 0x80]; }

  struct Table {
    std::uint16_t number;
    std::uint16_t high[128];  // characters of bytes 0x80..0xFF
  };

 private:
  explicit CodePage(const Table& table);
  std::uint16_t number_ = 1252;
  const std::uint16_t* high_ = nullptr;
};

}  // namespace quenbrax::xls
