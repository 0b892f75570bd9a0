// Legacy .xls workbooks assembled byte by byte for the reader's tests and fuzz seeds: BIFF
// records (biff::), a workbook stream of globals and sheets (XlsBuilder), and the compound file
// around its streams (CompoundFileBuilder), with the places of its tables reported so that a
// test can break exactly one of them. Rows and columns are 1-based, as everywhere.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace quenbrax::testing {

namespace biff {

std::string u16(unsigned value);
std::string u32(std::uint32_t value);
std::string f64(double value);
// A record: type, length, data.
std::string record(std::uint16_t type, const std::string& data);
// A BIFF8 text: 16-bit (or with shortCount 8-bit) count, flags, characters; compressed when
// every character fits one byte, unless `utf16`. `text` is UTF-8.
std::string unicodeString(const std::string& text, bool shortCount = false, bool utf16 = false);
// UTF-8 as UTF-16 code units.
std::u16string utf16(const std::string& text);

std::string number(int row, int column, double value, unsigned xf = 0);
std::string rk(int row, int column, std::uint32_t rk, unsigned xf = 0);
// RK numbers in columns first, first + 1, ... of one row, each with its XF.
std::string mulRk(int row, int first, const std::vector<std::pair<unsigned, std::uint32_t>>& rks);
std::string labelSst(int row, int column, std::uint32_t index, unsigned xf = 0);
// LABEL in BIFF8 (a Unicode text), and in BIFF5 with `bytes` in the code page.
std::string label(int row, int column, const std::string& text, unsigned xf = 0);
std::string label5(int row, int column, const std::string& bytes, unsigned xf = 0);
std::string boolean(int row, int column, bool value, unsigned xf = 0);
std::string error(int row, int column, std::uint8_t code, unsigned xf = 0);
std::string blank(int row, int column, unsigned xf = 0);
std::string mulBlank(int row, int first, int last, unsigned xf = 0);
// FORMULA with a number result, or with the special result `type` (0 text, 1 boolean, 2 error,
// 3 empty text) and its value byte; the formula's tokens are one constant (=1).
std::string formulaNumber(int row, int column, double value, unsigned xf = 0);
std::string formulaSpecial(int row, int column, std::uint8_t type, std::uint8_t value = 0,
                           unsigned xf = 0);
// The STRING record of a text result (BIFF8), or of BIFF5 with `bytes` in the code page.
std::string stringResult(const std::string& text);
std::string stringResult5(const std::string& bytes);

// The RK form of an integer that fits 30 bits, and of value / 100 for such an integer.
std::uint32_t rkInteger(std::int32_t value);
std::uint32_t rkCents(std::int32_t hundredths);
// The RK form of a double whose low 34 bits are zero (1.5, 0.25, -2).
std::uint32_t rkDouble(double value);

}  // namespace biff

// A workbook stream: globals (BOF, CODEPAGE, DATEMODE, FORMATs, XFs, BOUNDSHEETs, SST, EOF) and
// each sheet's substream (BOF, body, EOF), with every BOUNDSHEET pointing at its sheet.
class XlsBuilder {
 public:
  // BIFF8 by default; biff5() writes BIFF5 (BOF version 0x0500, byte-string names and formats).
  XlsBuilder& biff5();
  XlsBuilder& codePage(unsigned number);
  XlsBuilder& date1904();
  XlsBuilder& format(unsigned id, const std::string& code);
  // Adds an XF with number format `formatId` and returns its index. Without any, the stream has
  // XF 0 (General) and XF 1 (built-in format 14, a date).
  unsigned xf(unsigned formatId);
  // The shared strings; `pieceLimit` bytes of data at most per record (SST or CONTINUE), a text
  // split where the limit falls, each piece compressed where its characters allow.
  XlsBuilder& sst(const std::vector<std::string>& strings, std::size_t pieceLimit = 8224,
                  std::uint32_t claimedCount = 0xFFFFFFFF);
  // Any record, written into the globals after the XFs.
  XlsBuilder& globalsRecord(const std::string& bytes);
  // A sheet whose substream body (between its BOF and EOF) is `body`; `type` is BOUNDSHEET's.
  XlsBuilder& sheet(const std::string& name, const std::string& body, std::uint8_t type = 0);
  // A BIFF5 sheet name given as bytes in the code page.
  XlsBuilder& sheet5(const std::string& nameBytes, const std::string& body);

  // The stream's bytes.
  std::string stream() const;
  // A compound file holding the stream, named "Workbook" (BIFF8) or "Book" (BIFF5).
  std::string file() const;

 private:
  struct Sheet {
    std::string name;
    std::string body;
    std::uint8_t type;
  };
  bool biff5_ = false;
  int codePage_ = -1;
  bool date1904_ = false;
  std::vector<std::pair<unsigned, std::string>> formats_;
  std::vector<unsigned> xfs_;
  std::string sst_;
  std::string extra_;
  std::vector<Sheet> sheets_;
};

// A compound file (version 3, 512-byte sectors, unless told version 4 with 4096-byte sectors) of
// streams in its root storage; streams under 4096 bytes go into the mini stream.
class CompoundFileBuilder {
 public:
  CompoundFileBuilder& stream(const std::string& name, const std::string& bytes);
  // Lists at most `count` FAT sectors in the header, the rest in DIFAT sectors (the header holds
  // 109 unless told).
  CompoundFileBuilder& headerFatEntries(int count);
  // 512 (version 3) or 4096 (version 4).
  CompoundFileBuilder& sectorSize(std::size_t bytes);
  // Streams of at least `bytes` go into regular sectors (4096 unless told; the header says so).
  CompoundFileBuilder& miniCutoff(std::uint32_t bytes);

  // Where the file's tables lie, for tests that break one of them.
  struct Layout {
    std::string bytes;
    std::uint64_t fatOffset = 0;        // of the first FAT sector (the FAT's sectors follow)
    std::uint64_t directoryOffset = 0;  // of the first directory sector
    std::uint64_t miniFatOffset = 0;    // 0 when there is no mini FAT
    std::vector<std::uint32_t> difatSectors;
    std::map<std::string, std::uint32_t> firstSector;  // of each stream (mini sector if small)
    std::map<std::string, std::vector<std::uint32_t>> sectors;  // each regular stream's chain
  };
  Layout build() const;
  std::string bytes() const { return build().bytes; }

 private:
  std::vector<std::pair<std::string, std::string>> streams_;
  int headerFatEntries_ = 109;
  std::size_t sectorSize_ = 512;
  std::uint32_t miniCutoff_ = 4096;
};

// Overwrites 4 bytes at `offset` of `bytes` with `value`, little-endian.
void patch32(std::string& bytes, std::uint64_t offset, std::uint32_t value);
void patch16(std::string& bytes, std::uint64_t offset, unsigned value);

}  // namespace quenbrax::testing
