// The workbook globals of a .xls: the records from the stream's first BOF to its EOF, reduced to
// what the sheet reader needs. Which BIFF version the workbook is (BIFF5 for Excel 5 and 95,
// BIFF8 for Excel 97 to 2003), its date system (DATEMODE), its code page (CODEPAGE, for BIFF5
// texts), whether each cell format (XF) shows numbers as dates (through FORMAT or a built-in
// format id), the sheets (BOUNDSHEET: name, type, where the sheet's BOF lies) and where the shared
// strings table (SST) begins. Loaded once at open; a value type.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "workbook/date_system.h"
#include "workbook/xls/biff_records.h"
#include "workbook/xls/code_page.h"

namespace quenbrax::xls {

enum class BiffVersion { kBiff5, kBiff8 };

// A workbook's texts in BIFF5, decoded through its code page. The page may be one this reader
// lacks (a double-byte page of the East Asian editions): ASCII texts still decode, others fail.
struct TextDecoding {
  std::uint16_t number = 1252;
  const CodePage* page = CodePage::find(1252);

  // `size` bytes of text in UTF-8. Fails with kUnsupportedFormat when a byte from 0x80 on meets
  // a code page this reader lacks; `place` names the record for that failure.
  std::string decode(const unsigned char* bytes, std::size_t size, const std::string& place) const;
};

struct SheetEntry {
  std::string name;          // UTF-8
  std::uint32_t offset = 0;  // of the sheet's BOF record in the stream
  std::uint8_t type = 0;     // 0 a worksheet, 1 a macro sheet, 2 a chart, 6 a Visual Basic module
};

struct WorkbookGlobals {
  BiffVersion version = BiffVersion::kBiff8;
  DateSystem dateSystem = DateSystem::k1900;
  TextDecoding text;
  std::vector<bool> dateFormats;  // by XF index: whether the XF shows numbers as dates
  // By XF index: whether the XF shows numbers as a boolean, as LibreOffice writes its booleans
  // (a number whose format is "TRUE";"TRUE";"FALSE", the words in the writer's language).
  std::vector<bool> booleanFormats;
  std::vector<SheetEntry> sheets;
  bool hasSharedStrings = false;
  std::uint64_t sharedStringsOffset = 0;  // of the SST record
  std::uint32_t sharedStringCount = 0;    // the SST's count of unique strings, as it claims
};

// True for a format code of three sections that are each one quoted text, the first two the same
// and the third another: the code that shows any number but 0 as the first text and 0 as the
// third, as a boolean shows ("TRUE";"TRUE";"FALSE").
bool isBooleanFormatCode(std::string_view code);

// Reads the globals from the start of `stream`. Fails with kPasswordProtected when the workbook
// is encrypted (a FILEPASS record), with kUnsupportedFormat when the stream does not begin with
// the BOF of BIFF5 or BIFF8 workbook globals (an older or a newer format), and with
// kMalformedWorkbook naming the record when a record is broken or the globals have no EOF.
WorkbookGlobals readGlobals(const CompoundStream& stream, const std::string& fileName);

// The type a sheet's BOF record says its substream holds, 0x0010 for a worksheet.
inline constexpr std::uint16_t kWorksheetSubstream = 0x0010;
inline constexpr std::uint16_t kGlobalsSubstream = 0x0005;

}  // namespace quenbrax::xls
