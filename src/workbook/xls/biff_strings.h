// The texts of BIFF records. BIFF8 texts are Unicode: a character count, a flags byte saying
// whether the characters are stored compressed (one byte each, U+0000..U+00FF) or as UTF-16, and
// the characters; a text too long for its record goes on in the CONTINUE records after it, and
// each CONTINUE that goes on with a text's characters begins with a flags byte of its own, so a
// text may switch between compressed and UTF-16 there. BIFF5 texts are bytes in the workbook's
// code page. ContinuedReader reads a record and its CONTINUE records as one run of fields;
// every read is checked, and a text that runs past the last CONTINUE fails with
// kMalformedWorkbook naming the record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "workbook/xls/biff_records.h"
#include "workbook/xls/code_page.h"

namespace quenbrax::xls {

class ContinuedReader {
 public:
  // Reads `first`, which `reader` read, and, with `continues`, the CONTINUE records that follow
  // it there, read as they are needed. `reader` is borrowed and must outlive this reader.
  ContinuedReader(BiffRecord first, RecordReader& reader, bool continues = true);

  std::uint8_t u8();
  std::uint16_t u16();
  std::uint32_t u32();
  void skip(std::uint64_t count);
  // A BIFF8 text whose count is a 16-bit (or, with `shortCount`, 8-bit) number, in UTF-8. With
  // `extended` (the form of the shared strings table) the flags may announce rich-text runs and
  // phonetic data after the characters, which are passed over.
  std::string unicodeString(bool shortCount = false, bool extended = false);
  // True when the record and every CONTINUE after it have been read to their end.
  bool atEnd();

  // Fails with kMalformedWorkbook: the place of the record being read, then `what`.
  [[noreturn]] void fail(const std::string& what) const;

 private:
  // Reads the next CONTINUE record as the piece to read; false when none follows.
  bool nextPiece();
  const unsigned char* take(std::size_t count);

  BiffRecord piece_;
  std::size_t at_ = 0;
  RecordReader& reader_;
  bool continues_;
  // The record the fields began in, for failures.
  std::uint16_t firstType_;
  std::uint64_t firstOffset_;
};

// A UTF-16 text (code units) in UTF-8; a lone surrogate becomes U+FFFD.
std::string utf16ToUtf8(const std::u16string& units);

// A BIFF5 text at the cursor: a count of `countBytes` (1 or 2) bytes, then that many bytes in
// `codePage`, in UTF-8.
std::string byteString(RecordCursor& cursor, int countBytes, const CodePage& codePage);

}  // namespace quenbrax::xls
