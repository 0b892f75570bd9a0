/*
 * Generates workbooks of synthetic laboratory analyses and writes them as .xlsx, .ods or .xls.
 * Analysis values come from a hash of row, column and draw number, so benchCell answers for any
 * cell in any order and the three writers take their cells from the same model. writeBenchWorkbook
 * picks the writer by format, lets it fill a temporary file, and renames that file as its last
 * step. The .ods content and the padded .xlsx sheet are objects that libzip pulls bytes from while
 * it closes the archive, so they must live until the archive is closed or discarded.
 */
#include "bench_workbooks.h"

#include <xlsxwriter.h>
#include <zip.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <vector>

#include "workbook/cell_reference.h"
#include "workbook/date_serial.h"
#include "xls_builder.h"

namespace quenbrax::bench {

namespace {

// Enters every draw, so another value changes the drawn content of all the workbooks.
constexpr std::uint64_t kSeed = 0x51a7e5b3c0ffee01ULL;

// splitmix64: a full-period mix, so every (row, column, draw) gives an independent value.
std::uint64_t mix(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ULL;
  // Unsigned arithmetic wraps modulo 2^64 here. Each xor-shift and each multiplication by an odd
  // constant can be undone, so two different inputs never give the same result.
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  return x ^ (x >> 31);
}

// A pseudo-random draw for one cell; `draw` separates several draws of the same cell.
std::uint64_t draw(int row, int column, int draw) {
  // The factor 131 keeps columns apart as long as draw stays below 131, and the row factor is far
  // larger than any column * 131 + draw for 118 columns. Different cells and draws therefore give
  // the inner mix different inputs.
  return mix(kSeed ^
             mix(static_cast<std::uint64_t>(row) * 0x100000001B3ULL +
                 static_cast<std::uint64_t>(column) * 131 + static_cast<std::uint64_t>(draw)));
}

// An integer in lo..hi (inclusive).
std::int64_t between(int row, int column, int drawIndex, std::int64_t lo, std::int64_t hi) {
  // Needs lo <= hi, as the remainder is taken over hi - lo + 1 values. For 24 to 79 that is 56
  // values, so a remainder of 55 gives 79.
  return lo + static_cast<std::int64_t>(draw(row, column, drawIndex) %
                                        static_cast<std::uint64_t>(hi - lo + 1));
}

// True with a probability of `percent` in 100.
bool chance(int row, int column, int drawIndex, int percent) {
  // The draw is 0 to 99, so 15 percent is true for 0 to 14, 0 percent is never true and 100 always
  // is.
  return between(row, column, drawIndex, 0, 99) < percent;
}

// units / 10^decimals as the shortest decimal text (no trailing zeros, no point for an integer),
// with the separator `point`: 745, 2 gives "7.45"; 700, 2 gives "7"; 5, 3 gives "0.005".
std::string decimalText(std::int64_t units, int decimals, char point = '.') {
  // Works on the digits of the magnitude and puts the sign back at the end: -5 with 1 decimal
  // becomes "05", then "0" and "5", then "-0.5".
  std::string digits = std::to_string(units < 0 ? -units : units);
  // Pads to decimals + 1 digits so that at least one is left for the whole part: 5 with 3 decimals
  // becomes "0005", split into "0" and "005".
  if (static_cast<int>(digits.size()) <= decimals) {
    digits.insert(0, static_cast<std::size_t>(decimals) + 1 - digits.size(), '0');
  }
  std::string whole = digits.substr(0, digits.size() - static_cast<std::size_t>(decimals));
  // Zeros are trimmed from the fraction alone, so 100 with 0 decimals stays "100".
  std::string fraction = digits.substr(whole.size());
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  std::string text = units < 0 ? "-" + whole : whole;
  if (!fraction.empty()) text += point + fraction;
  return text;
}

// A number cell holding units / 10^decimals, as the double nearest to its decimal text.
CellValue decimal(std::int64_t units, int decimals) {
  // strtod expects the decimal point of the current C locale, so this relies on a locale that uses
  // '.', as the "C" locale of program start does.
  return CellValue::number(std::strtod(decimalText(units, decimals).c_str(), nullptr));
}

// These lists are indexed by a draw modulo their size, so adding, removing or reordering entries
// changes the texts of the generated cells.
constexpr std::array<std::string_view, 4> kGroups = {"Izviri", "Vrtine", "Vodotoki", "Piezometri"};
constexpr std::array<std::string_view, 8> kPlaces = {"Bistrica", "pod Krvavcem", "Kamniška Bela",
                                                     "Žiri",     "Šmarna gora",  "Ljubljanica",
                                                     "Rakitna",  "Krka"};
constexpr std::array<std::string_view, 4> kKinds = {"Izvir", "Vrtina", "Potok", "Piezometer"};
// Stored as text cells in analyte columns that otherwise hold numbers. The '<' also means that the
// .ods writer has to escape them.
constexpr std::array<std::string_view, 4> kBelowLimit = {"<0.01", "<0.005", "<0.1", "<1"};

// Titles of the analyte columns, as a laboratory export labels them (with units).
std::string analyteTitle(int column) {
  static const struct {
    int column;
    std::string_view title;
  } kTitles[] = {
      {53, "NH4 (mg/l)"},   {54, "NO2 (mg/l)"},   {55, "NO3 (mg/l)"}, {56, "SO4 (mg/l)"},
      {57, "Cl (mg/l)"},    {58, "Br (mg/l)"},    {59, "I (mg/l)"},   {60, "F (mg/l)"},
      {61, "PO4 (mg/l)"},   {63, "SiO2 (mg/l)"},  {64, "Ca (mg/l)"},  {65, "Mg (mg/l)"},
      {66, "Na (mg/l)"},    {67, "K (mg/l)"},     {68, "Mn (µg/l)"},  {69, "Fe (mg/l)"},
      {70, "HCO3 (mg/l)"},  {82, "B (mg/l)"},     {90, "Al (µg/l)"},  {92, "Sb (µg/l)"},
      {93, "As (µg/l)"},    {94, "Cu (mg/l)"},    {96, "Ba (µg/l)"},  {97, "Be (µg/l)"},
      {98, "Zn (µg/l)"},    {100, "Cd (µg/l)"},   {102, "Co (µg/l)"}, {103, "Sn (µg/l)"},
      {104, "Cr3+ (µg/l)"}, {105, "Cr6+ (µg/l)"}, {106, "Cr (µg/l)"}, {108, "Mo (µg/l)"},
      {109, "Ni (µg/l)"},   {111, "Se (µg/l)"},   {112, "Ag (µg/l)"}, {113, "Sr (µg/l)"},
      {114, "Pb (µg/l)"},   {116, "U (µg/l)"},    {117, "V (µg/l)"},  {118, "Hg (µg/l)"},
  };
  for (const auto& entry : kTitles) {
    if (entry.column == column) return std::string(entry.title);
  }
  // Columns missing from the table are titled by number, for example "Parameter 14" or "Parameter
  // 62".
  return "Parameter " + std::to_string(column);
}

// The cases cover the same columns 1 to 13 that analysisCell treats one by one, so a column moved
// in one function must be moved in the other.
std::string title(int column) {
  switch (column) {
    case 1:
      return "Skupina";
    case 2:
      return "Ime";
    case 3:
      return "ID";
    case 4:
      return "X (D48/GK)";
    case 5:
      return "Y (D48/GK)";
    case 6:
      return "Datum vzorčenja";
    case 7:
      return "Ura vzorčenja";
    case 8:
      return "Temperatura (°C)";
    case 9:
      return "EC (µS/cm)";
    case 10:
      return "O2 (mg/l)";
    case 11:
      return "Nasičenost O2 (%)";
    case 12:
      return "Redoks (mV)";
    case 13:
      return "pH";
    default:
      return analyteTitle(column);
  }
}

// Expects a row of 2 or more, which benchCell ensures. Where a cell needs both a choice (empty,
// text or number) and a value, the two use different draw numbers; with a shared draw, the choice
// would restrict which values can appear.
CellValue analysisCell(int row, int column) {
  const int sample = row - 1;  // analyses are numbered from 1 below the header
  switch (column) {
    case 1:
      return CellValue::text(std::string(kGroups[draw(row, column, 0) % kGroups.size()]));
    case 2:
      // The sample number at the end makes the name distinct in every row, whatever kind and place
      // are drawn.
      return CellValue::text(std::string(kKinds[draw(row, column, 0) % kKinds.size()]) + " " +
                             std::string(kPlaces[draw(row, column, 1) % kPlaces.size()]) + " " +
                             std::to_string(sample));
    case 3:
      return CellValue::text("V-" + std::to_string(sample));
    case 4:
    case 5: {
      // Coordinates in metres; some laboratories enter them as text with a decimal comma.
      const std::int64_t units = column == 4 ? between(row, column, 0, 37000000, 62000000)
                                             : between(row, column, 0, 3000000, 19000000);
      // About 15 in 100 become text: 45012340 units give "450123,4". The choice uses draw 1
      // because draw 0 already made the coordinate.
      if (chance(row, column, 1, 15)) return CellValue::text(decimalText(units, 2, ','));
      return decimal(units, 2);
    }
    case 6:
      // The sampling date: a date cell, or now and then a text someone typed.
      if (chance(row, column, 0, 8)) {
        return CellValue::text("jesen " + std::to_string(between(row, column, 1, 2000, 2025)));
      }
      // Whole serials, so the date carries no time of day. 36526 is 1 January 2000 and 46022 is 31
      // December 2025, the same years as the typed texts.
      return CellValue::date(static_cast<double>(between(row, column, 1, 36526, 46022)),
                             DateSystem::k1900);
    case 7:  // the time of day in quarter hours, from 6:00 to 19:45
      // A day has 96 quarter hours, so 24 / 96 = 0.25 is 6:00. Every result is below 1, which is
      // how the .ods writer tells a time from a date.
      return CellValue::date(static_cast<double>(between(row, column, 0, 24, 79)) / 96,
                             DateSystem::k1900);
    case 8:
      if (chance(row, column, 0, 2)) return CellValue::empty();
      // The bounds are given in units before scaling: 40 to 250 with one decimal means 4 to 25 in
      // steps of 0.1.
      return decimal(between(row, column, 1, 40, 250), 1);
    case 9:
      return decimal(between(row, column, 0, 100, 1200), 0);
    case 10:
      return decimal(between(row, column, 0, 100, 1400), 2);
    case 11:
      return decimal(between(row, column, 0, 300, 1200), 1);
    case 12:
      return decimal(between(row, column, 0, -100, 400), 0);
    case 13:
      if (chance(row, column, 0, 1)) return CellValue::empty();
      return decimal(between(row, column, 1, 650, 850), 2);
    default:
      break;
  }
  // Columns 14 to 52: about one in ten is empty, the others run from 0 to 999.99.
  if (column < 53) {
    if (chance(row, column, 0, 10)) return CellValue::empty();
    return decimal(between(row, column, 1, 0, 99999), 2);
  }
  // One draw splits the analyte cells three ways: 0 to 7 empty, 8 to 11 a "<" text, 12 to 99 a
  // number. The tests below must stay in ascending order, as each relies on the one before.
  const int kind = static_cast<int>(between(row, column, 0, 0, 99));
  if (kind < 8) return CellValue::empty();
  if (kind < 12) {
    return CellValue::text(std::string(kBelowLimit[draw(row, column, 1) % kBelowLimit.size()]));
  }
  // Starts at 1 unit, so the number is never zero: 0.001 to 200.
  return decimal(between(row, column, 2, 1, 200000), 3);
}

void check(lxw_error error, const char* what) {
  if (error != LXW_NO_ERROR) {
    throw std::runtime_error(std::string("libxlsxwriter: ") + what + ": " + lxw_strerror(error));
  }
}

constexpr const char* kSheetEntry = "xl/worksheets/sheet1.xml";  // where libxlsxwriter puts it

// A zip entry whose bytes libzip asks for piece by piece as it compresses the entry: the
// commands of a libzip source function, for an entry made as it is read.
class StreamedEntry {
 public:
  virtual ~StreamedEntry() = default;

  // The source function; `self` is the entry, as a StreamedEntry*.
  static zip_int64_t callback(void* self, void* data, zip_uint64_t length, zip_source_cmd_t cmd) {
    // The void* must have been made from a StreamedEntry*, not from a pointer to the derived
    // class, because this cast cannot adjust the address. Both callers of zip_source_function cast
    // first for this reason.
    return static_cast<StreamedEntry*>(self)->command(static_cast<char*>(data), length, cmd);
  }

 protected:
  // Back to the entry's first byte.
  virtual void rewind() = 0;
  // Up to `length` next bytes into `data`; fewer only at the end.
  virtual std::size_t read(char* data, std::size_t length) = 0;
  // The entry's size where it is known before it is read.
  virtual std::optional<std::uint64_t> knownSize() const { return std::nullopt; }

 private:
  zip_int64_t command(char* data, zip_uint64_t length, zip_source_cmd_t cmd) {
    switch (cmd) {
      case ZIP_SOURCE_OPEN:
        // Every open starts again at the first byte, so libzip can read the entry more than once.
        rewind();
        return 0;
      case ZIP_SOURCE_READ:
        // A result of 0 tells libzip that the entry has ended, so read may return 0 only there.
        return static_cast<zip_int64_t>(read(data, length));
      case ZIP_SOURCE_CLOSE:
        return 0;
      case ZIP_SOURCE_STAT: {
        auto* stat = reinterpret_cast<zip_stat_t*>(data);
        zip_stat_init(stat);
        // Only the fields flagged in `valid` count, so an unknown size is left out instead of
        // being reported as 0.
        if (const std::optional<std::uint64_t> size = knownSize()) {
          stat->size = *size;
          stat->valid |= ZIP_STAT_SIZE;
        }
        return sizeof(zip_stat_t);
      }
      case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&error_, data, length);
      case ZIP_SOURCE_FREE:
        // Nothing is released, because the source does not own the entry: it belongs to the
        // function that opened the archive.
        return 0;
      case ZIP_SOURCE_SUPPORTS:
        // The list must end with -1. Seeking is not offered, so the entry is read forward only,
        // from its start.
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                              ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                              -1);
      default:
        // Kept in error_ so that a following ZIP_SOURCE_ERROR can hand the reason to libzip.
        zip_error_set(&error_, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
  }

  zip_error_t error_{};
};

// The sheet XML with `blanks` blanks after every row's end tag that another row follows, handed
// to libzip piece by piece as it compresses the entry.
class PaddedSheet : public StreamedEntry {
 public:
  PaddedSheet(std::string xml, std::uint64_t blanks) : xml_(std::move(xml)), blanks_(blanks) {
    const std::string_view rowEnd = "</row>";
    // The search only moves forward, so cuts_ is in ascending order, as read requires. A "</row>"
    // inside a cell text cannot match, since its '<' is escaped in the XML.
    for (std::size_t at = xml_.find(rowEnd); at != std::string::npos; at = xml_.find(rowEnd, at)) {
      at += rowEnd.size();
      // The last row is followed by another tag and gets no cut: 17 rows give 16 cuts.
      if (xml_.compare(at, 4, "<row") == 0) cuts_.push_back(at);
    }
  }

  // Reported to libzip before reading, so it must equal exactly the number of bytes that read
  // hands out.
  std::uint64_t size() const { return xml_.size() + blanks_ * cuts_.size(); }

 private:
  void rewind() override {
    cut_ = 0;
    xmlAt_ = 0;
    blanksLeft_ = 0;
  }

  std::optional<std::uint64_t> knownSize() const override { return size(); }

  // Alternates between XML up to the next cut and a run of blanks, and can stop at any byte and
  // resume on the next call. With 200 bytes of XML, cuts at 100 and 180 and 50 blanks, it gives
  // bytes 0 to 99, 50 blanks, bytes 100 to 179, 50 blanks and bytes 180 to 199: 300 in all, as
  // size() says.
  std::size_t read(char* data, std::size_t length) override {
    std::size_t given = 0;
    while (given < length) {
      if (blanksLeft_ > 0) {
        // Compared in 64 bits because the blanks may exceed a 32-bit size_t; the result fits,
        // being at most length - given.
        const std::size_t n = std::min<std::uint64_t>(blanksLeft_, length - given);
        std::memset(data + given, ' ', n);
        given += n;
        blanksLeft_ -= n;
        continue;
      }
      const std::size_t end = cut_ < cuts_.size() ? cuts_[cut_] : xml_.size();
      if (xmlAt_ == end) {
        if (cut_ == cuts_.size()) break;  // the end of the sheet
        // The cut is counted as passed before its blanks go out, so the same cut is not padded
        // twice when the loop comes back to this position.
        ++cut_;
        blanksLeft_ = blanks_;
        continue;
      }
      const std::size_t n = std::min(end - xmlAt_, length - given);
      std::memcpy(data + given, xml_.data() + xmlAt_, n);
      given += n;
      xmlAt_ += n;
    }
    return given;
  }

  std::string xml_;
  std::uint64_t blanks_;
  std::vector<std::size_t> cuts_;  // where blanks go: just after a row that another row follows
  // cut_ is the index in cuts_ of the next cut, xmlAt_ the offset in xml_ of the next byte to hand
  // out.
  std::size_t cut_ = 0, xmlAt_ = 0;
  // Blanks still owed for the cut just passed; no XML is handed out until this is 0.
  std::uint64_t blanksLeft_ = 0;
};

// Copies the message out of the archive, so it must be called while the archive is still open.
std::runtime_error zipFailure(const std::string& what, zip_t* archive) {
  return std::runtime_error("libzip: " + what + ": " + zip_error_strerror(zip_get_error(archive)));
}

// Replaces the sheet of the package at `path` by its padded form.
void padSheetRows(const std::filesystem::path& path, std::uint64_t blanks) {
  std::unique_ptr<PaddedSheet> padded;  // outlives the archive, which reads it until closed
  int openError = 0;
  zip_t* archive = zip_open(path.string().c_str(), 0, &openError);
  if (archive == nullptr) throw std::runtime_error("libzip cannot open " + path.string());
  // On an exception this drops the changes and leaves the package as it was. Being declared after
  // `padded`, it is destroyed first, while the entry still exists.
  std::unique_ptr<zip_t, decltype(&zip_discard)> guard(archive, &zip_discard);
  const zip_int64_t index = zip_name_locate(archive, kSheetEntry, 0);
  if (index < 0) throw zipFailure(std::string("no ") + kSheetEntry, archive);
  std::string xml;
  {
    std::unique_ptr<zip_file_t, decltype(&zip_fclose)> file(
        zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0), &zip_fclose);
    if (!file) throw zipFailure("cannot read the sheet", archive);
    char buffer[65536];
    zip_int64_t got;
    while ((got = zip_fread(file.get(), buffer, sizeof buffer)) > 0) {
      xml.append(buffer, static_cast<std::size_t>(got));
    }
    // zip_fread gives 0 at the end and a negative number on failure, and both end the loop, so
    // they are told apart here.
    if (got < 0) throw zipFailure("cannot read the sheet", archive);
  }
  padded = std::make_unique<PaddedSheet>(std::move(xml), blanks);
  zip_source_t* source = zip_source_function(archive, &StreamedEntry::callback,
                                             static_cast<StreamedEntry*>(padded.get()));
  if (source == nullptr) throw zipFailure("cannot make a source", archive);
  if (zip_file_replace(archive, static_cast<zip_uint64_t>(index), source, 0) != 0) {
    // The archive takes over the source only when the replacement succeeds; after a failure it
    // must be freed here.
    zip_source_free(source);
    throw zipFailure("cannot replace the sheet", archive);
  }
  // The padded sheet is read and compressed during this call. Success also frees the archive, so
  // the guard must then let go of it; after a failure the archive still exists and the guard
  // discards it.
  if (zip_close(archive) != 0) throw zipFailure("cannot write " + path.string(), archive);
  guard.release();
}

// Escapes the XML markup characters of a text.
std::string escaped(const std::string& text) {
  // Works byte by byte, which leaves UTF-8 letters such as "Ž" intact, as their bytes are all
  // outside ASCII. "<0.01" becomes "&lt;0.01".
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// For 0 to 99: 7 gives "07", 12 gives "12".
std::string twoDigits(int value) { return (value < 10 ? "0" : "") + std::to_string(value); }

// The content.xml of an OpenDocument spreadsheet holding the shape's cells as LibreOffice writes
// them, generated one row at a time as libzip reads it.
class OdsContent : public StreamedEntry {
 public:
  // Keeps a reference to the shape, which must outlive this object. knownSize stays at its
  // default, since the length is known only once all rows have been generated.
  explicit OdsContent(const BenchWorkbookShape& shape) : shape_(shape) {}

 private:
  void rewind() override {
    nextRow_ = 0;
    buffer_.clear();
    at_ = 0;
  }

  std::size_t read(char* data, std::size_t length) override {
    std::size_t given = 0;
    while (given < length) {
      // Refills only when the last piece is used up, so no more than one piece, such as a single
      // row, is held at a time.
      if (at_ == buffer_.size()) {
        buffer_.clear();
        at_ = 0;
        if (!fill()) break;
      }
      const std::size_t n = std::min(buffer_.size() - at_, length - given);
      std::memcpy(data + given, buffer_.data() + at_, n);
      given += n;
      at_ += n;
    }
    return given;
  }

  // The next piece of the document into buffer_: the start, a row, or the end; false after it.
  bool fill() {
    // nextRow_ drives the sequence: 0 gives the start, 1 to last the rows, last + 1 the end, and
    // anything beyond returns false. With 1000 analyses, last is 1001, 1002 writes the end and
    // 1003 stops.
    const int last = shape_.lastRow();
    if (nextRow_ == 0) {
      buffer_ =
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content "
          "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
          "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
          "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
          "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
          "xmlns:number=\"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0\" "
          "xmlns:calcext=\"urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0\" "
          "office:version=\"1.3\"><office:automatic-styles>"
          "<number:date-style style:name=\"N1\"><number:day/><number:text>.</number:text>"
          "<number:month/><number:text>.</number:text><number:year number:style=\"long\"/>"
          "</number:date-style><number:time-style style:name=\"N2\"><number:hours/>"
          "<number:text>:</number:text><number:minutes number:style=\"long\"/>"
          "</number:time-style><style:style style:name=\"ce1\" style:family=\"table-cell\" "
          "style:data-style-name=\"N1\"/><style:style style:name=\"ce2\" "
          "style:family=\"table-cell\" style:data-style-name=\"N2\"/>"
          "</office:automatic-styles><office:body><office:spreadsheet>"
          "<table:table table:name=\"analize\"><table:table-column "
          "table:number-columns-repeated=\"16384\" table:default-cell-style-name=\"Default\"/>";
      nextRow_ = 1;
      return true;
    }
    if (nextRow_ <= last) {
      appendRow(nextRow_++);
      return true;
    }
    if (nextRow_ == last + 1) {
      // A single repeated row stands for all the empty rows down to kMaxRow, so last must be below
      // kMaxRow for the count to be at least 1.
      buffer_ = "<table:table-row table:number-rows-repeated=\"" + std::to_string(kMaxRow - last) +
                "\"><table:table-cell table:number-columns-repeated=\"16384\"/></table:table-row>"
                "</table:table></office:spreadsheet></office:body></office:document-content>";
      ++nextRow_;
      return true;
    }
    return false;
  }

  void appendRow(int row) {
    buffer_ += "<table:table-row>";
    int empty = 0;  // empty cells not yet written
    const auto flushEmpty = [&] {
      if (empty == 1) buffer_ += "<table:table-cell/>";
      if (empty > 1) {
        buffer_ +=
            "<table:table-cell table:number-columns-repeated=\"" + std::to_string(empty) + "\"/>";
      }
      empty = 0;
    };
    for (int column = 1; column <= kBenchColumns; ++column) {
      const CellValue value = benchCell(shape_, row, column);
      if (value.kind() == CellValue::Kind::kEmpty) {
        ++empty;
        continue;
      }
      // Cells in an OpenDocument row carry no column number; their place follows from what
      // precedes them. Pending empty cells must therefore be written first, or this value would
      // land too far left.
      flushEmpty();
      switch (value.kind()) {
        case CellValue::Kind::kText:
          buffer_ +=
              "<table:table-cell office:value-type=\"string\" "
              "calcext:value-type=\"string\"><text:p>" +
              escaped(value.rawText()) + "</text:p></table:table-cell>";
          break;
        case CellValue::Kind::kNumber:
          buffer_ += "<table:table-cell office:value-type=\"float\" office:value=\"" +
                     value.text() + "\" calcext:value-type=\"float\"><text:p>" + value.text() +
                     "</text:p></table:table-cell>";
          break;
        case CellValue::Kind::kDate: {
          const std::optional<SerialDateTime> at =
              serialToDateTime(value.numberValue(), DateSystem::k1900);
          if (!at) throw std::logic_error("the benchmark model's dates are all shown as dates");
          // A serial below 1 has no date part and is written as a time: 0.25 gives the value
          // "PT06H00M00S" and the text "6:00".
          if (value.numberValue() < 1) {
            buffer_ +=
                "<table:table-cell table:style-name=\"ce2\" office:value-type=\"time\" "
                "office:time-value=\"PT" +
                twoDigits(at->hour) + "H" + twoDigits(at->minute) + "M" + twoDigits(at->second) +
                "S\" calcext:value-type=\"time\"><text:p>" + std::to_string(at->hour) + ":" +
                twoDigits(at->minute) + "</text:p></table:table-cell>";
          } else {
            // The attribute needs the ISO form with padded month and day, while the shown text
            // follows style N1 without padding: 36526 gives "2000-01-01" and "1.1.2000".
            buffer_ +=
                "<table:table-cell table:style-name=\"ce1\" office:value-type=\"date\" "
                "office:date-value=\"" +
                std::to_string(at->year) + "-" + twoDigits(at->month) + "-" + twoDigits(at->day) +
                "\" calcext:value-type=\"date\"><text:p>" + std::to_string(at->day) + "." +
                std::to_string(at->month) + "." + std::to_string(at->year) +
                "</text:p></table:table-cell>";
          }
          break;
        }
        case CellValue::Kind::kEmpty:
        case CellValue::Kind::kBoolean:
        case CellValue::Kind::kError:
          throw std::logic_error("the benchmark model holds no booleans or errors");
      }
    }
    // Empty cells still pending at the right edge of the model join the unused columns up to
    // kMaxColumn in one repeated cell.
    empty += kMaxColumn - kBenchColumns;
    flushEmpty();
    buffer_ += "</table:table-row>";
  }

  const BenchWorkbookShape& shape_;
  int nextRow_ = 0;  // 0: the document's start comes next
  std::string buffer_;
  // Offset in buffer_ of the next byte to hand out; when it equals the buffer's size, the next
  // piece is due.
  std::size_t at_ = 0;
};

// Writes the shape's cells as an OpenDocument spreadsheet at `path`.
void writeOdsWorkbook(const BenchWorkbookShape& shape, const std::filesystem::path& path) {
  int error = 0;
  zip_t* archive = zip_open(path.string().c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (archive == nullptr) throw std::runtime_error("cannot create " + path.string());
  static constexpr char kMimetype[] = "application/vnd.oasis.opendocument.spreadsheet";
  // The size leaves out the terminating zero. The final 0 tells libzip not to free the buffer,
  // which is static and so still there when the archive is closed.
  zip_source_t* mimetype = zip_source_buffer(archive, kMimetype, sizeof kMimetype - 1, 0);
  // OpenDocument wants the mimetype as the first entry and uncompressed, so that the file type can
  // be read at a fixed place. It is therefore added before content.xml.
  const zip_int64_t mimetypeIndex =
      mimetype == nullptr ? -1 : zip_file_add(archive, "mimetype", mimetype, 0);
  if (mimetypeIndex < 0 ||
      zip_set_file_compression(archive, static_cast<zip_uint64_t>(mimetypeIndex), ZIP_CM_STORE,
                               0) != 0) {
    zip_discard(archive);
    throw std::runtime_error("cannot add the mimetype to " + path.string());
  }
  // Must stay in scope until zip_close or zip_discard below, as libzip holds a pointer to it.
  OdsContent content(shape);
  zip_source_t* source =
      zip_source_function(archive, &StreamedEntry::callback, static_cast<StreamedEntry*>(&content));
  if (source == nullptr || zip_file_add(archive, "content.xml", source, 0) < 0) {
    if (source != nullptr) zip_source_free(source);
    zip_discard(archive);
    throw std::runtime_error("cannot add content.xml to " + path.string());
  }
  // All rows are generated and compressed inside this call.
  if (zip_close(archive) != 0) {
    // Copied before the discard, because the message belongs to the archive.
    const std::string why = zip_strerror(archive);
    zip_discard(archive);
    throw std::runtime_error("cannot write " + path.string() + ": " + why);
  }
}

}  // namespace

// The span views a static array, so callers may keep it. The entries are filled by position, so a
// field inserted in the middle of BenchWorkbookShape would shift their values.
std::span<const BenchWorkbookShape> benchWorkbooks() {
  // Local, so that it is built before the first use, whichever file's statics use it.
  static const BenchWorkbookShape kWorkbooks[] = {
      {"analize_1k.xlsx", 1000, false},
      {"analize_10k.xlsx", 10000, false},
      {"analize_100k.xlsx", 100000, false},
      {"analize_300k.xlsx", 300000, false},
      // 100,000 rows with a distinct name and a distinct identifier each: 200,000 distinct strings
      // in the shared-strings table, besides the titles and the repeated texts.
      {"analize_100k_sst.xlsx", 100000, true},
      // 16 analyses with 64 MiB of blanks before each: 1 GiB of padding in a file of about 1 MB;
      // row 12 lies behind 704 MiB of it.
      {"analize_padded.xlsx", 16, false, std::uint64_t{64} << 20},
      // A legacy .xls (BIFF8) holds at most 65,536 rows: the header and 65,535 analyses, with the
      // texts in its shared strings table and the numbers as RK, MULRK and NUMBER records, as
      // spreadsheet programs write them.
      {"analize_65k.xls", 65535, true, 0, BenchFormat::kXls},
      // The 100,000 rows of analize_100k.xlsx as an OpenDocument spreadsheet.
      {"analize_100k.ods", 100000, false, 0, BenchFormat::kOds},
  };
  return kWorkbooks;
}

// The shape matters only for the number of rows: a given row and column hold the same value in
// every workbook that has that row.
CellValue benchCell(const BenchWorkbookShape& shape, int row, int column) {
  if (row < 1 || row > shape.lastRow() || column < 1 || column > kBenchColumns) return {};
  if (row == 1) return CellValue::text(title(column));
  return analysisCell(row, column);
}

namespace {

// The RK form of `value` when one exists: an integer of 30 bits, such an integer divided by 100,
// or a double whose low 34 bits are zero.
std::optional<std::uint32_t> rkOf(double value) {
  // Tries the forms in turn: 7 is stored as an integer, 7.45 as 745 cents, 0.125 by its upper
  // bits. 0.005 fits none of them and yields nullopt, so the caller writes a NUMBER record.
  if (std::abs(value) < (1 << 29) && value == std::floor(value)) {
    return testing::biff::rkInteger(static_cast<std::int32_t>(value));
  }
  // The product may miss the whole number slightly, so it is rounded; dividing back then proves
  // that a reader recovers exactly the same double.
  const double cents = std::round(value * 100);
  if (std::abs(cents) < (1 << 29) && cents / 100 == value) {
    return testing::biff::rkCents(static_cast<std::int32_t>(cents));
  }
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  // An RK value keeps the upper 30 bits of the double and uses its two lowest bits as flags. With
  // 34 low bits zero, nothing is lost and both flags are 0, meaning a double that is not divided
  // by 100.
  if ((bits & 0x3FFFFFFFFull) == 0) return static_cast<std::uint32_t>(bits >> 32);
  return std::nullopt;
}

// The workbook as a BIFF8 .xls, through the test support's record and compound file writers.
void writeBenchXls(const BenchWorkbookShape& shape, const std::filesystem::path& partial) {
  namespace biff = testing::biff;
  if (shape.lastRow() > 65536) throw std::logic_error(".xls holds at most 65,536 rows");
  testing::XlsBuilder builder;
  // Number formats below 164 are reserved for built-in ones, so custom formats start there. The xf
  // calls below refer to these numbers.
  builder.format(164, "d.m.yyyy").format(165, "h:mm");
  const unsigned general = builder.xf(0);
  const unsigned date = builder.xf(164);
  const unsigned time = builder.xf(165);
  // Maps each text to its position in `strings`; the two grow together, so each distinct text is
  // stored once, in order of first use.
  std::map<std::string, std::uint32_t> indexOf;
  std::vector<std::string> strings;
  std::string body;
  for (int row = 1; row <= shape.lastRow(); ++row) {
    std::vector<std::pair<unsigned, std::uint32_t>> run;  // RK cells from runStart on
    int runStart = 0;
    // Writes the pending RK cells, as one MULRK record when there are several. That record gives
    // only its first column, so the cells must be adjacent: an empty cell, a text or a number
    // without an RK form ends the run.
    auto flush = [&] {
      if (run.size() == 1) body += biff::rk(row, runStart, run[0].second, run[0].first);
      if (run.size() > 1) body += biff::mulRk(row, runStart, run);
      run.clear();
    };
    for (int column = 1; column <= kBenchColumns; ++column) {
      const CellValue value = benchCell(shape, row, column);
      if (value.kind() == CellValue::Kind::kEmpty) {
        flush();
        continue;
      }
      if (value.kind() == CellValue::Kind::kText) {
        flush();
        // For a text already present, emplace changes nothing and returns the existing entry, so
        // the proposed index counts only when `added` is true.
        const auto [at, added] =
            indexOf.emplace(value.rawText(), static_cast<std::uint32_t>(strings.size()));
        if (added) strings.push_back(value.rawText());
        body += biff::labelSst(row, column, at->second, general);
        continue;
      }
      if (value.kind() != CellValue::Kind::kNumber && value.kind() != CellValue::Kind::kDate) {
        throw std::logic_error("the benchmark model holds no booleans or errors");
      }
      const unsigned xf =
          value.kind() == CellValue::Kind::kDate ? (column == 7 ? time : date) : general;
      if (const std::optional<std::uint32_t> rk = rkOf(value.numberValue())) {
        if (run.empty()) runStart = column;
        run.emplace_back(xf, *rk);
      } else {
        // The run goes out first so that the records of a row stay in column order.
        flush();
        body += biff::number(row, column, value.numberValue(), xf);
      }
    }
    // A run cannot continue into the next row, and without this call RK cells at the end of the
    // row would be lost.
    flush();
  }
  // Only now, after the last row, is the list of strings complete.
  builder.sst(strings);
  builder.sheet("analize", body);
  body.clear();
  body.shrink_to_fit();
  const std::string file = builder.file();
  std::ofstream out(partial, std::ios::binary | std::ios::trunc);
  out.write(file.data(), static_cast<std::streamsize>(file.size()));
  // Closing writes out what is still buffered, so the check comes after it to catch a late failure
  // such as a full disk.
  out.close();
  if (!out) throw std::runtime_error("cannot write " + partial.string());
}

}  // namespace

void writeBenchWorkbook(const BenchWorkbookShape& shape, const std::filesystem::path& path) {
  std::filesystem::path partial = path;
  partial += ".partial";
  std::error_code ignored;
  // Clears what an interrupted run may have left; a missing file is no error.
  std::filesystem::remove(partial, ignored);
  if (shape.format == BenchFormat::kOds || shape.format == BenchFormat::kXls) {
    try {
      if (shape.format == BenchFormat::kOds) {
        writeOdsWorkbook(shape, partial);
      } else {
        writeBenchXls(shape, partial);
      }
    } catch (...) {
      // The overload with an error code does not throw, so a failed removal cannot replace the
      // original exception.
      std::filesystem::remove(partial, ignored);
      throw;
    }
    std::filesystem::rename(partial, path);
    return;
  }

  lxw_workbook_options options{};
  // Constant-memory mode writes out each row once a later one begins, so cells must arrive in
  // ascending row order, as the loops below supply them.
  options.constant_memory = shape.sharedStrings ? LXW_FALSE : LXW_TRUE;
  const std::string partialName = partial.string();
  lxw_workbook* workbook = workbook_new_opt(partialName.c_str(), &options);
  if (workbook == nullptr) throw std::runtime_error("cannot start workbook " + partialName);
  lxw_worksheet* sheet = workbook_add_worksheet(workbook, "analize");
  lxw_format* dateFormat = workbook_add_format(workbook);
  format_set_num_format(dateFormat, "d.m.yyyy");
  lxw_format* timeFormat = workbook_add_format(workbook);
  format_set_num_format(timeFormat, "h:mm");

  try {
    // Checked inside the try so that the handler below closes the workbook and removes the file.
    if (sheet == nullptr) throw std::runtime_error("cannot add the sheet to " + partialName);
    for (int row = 1; row <= shape.lastRow(); ++row) {
      for (int column = 1; column <= kBenchColumns; ++column) {
        const CellValue value = benchCell(shape, row, column);
        // The model counts rows and columns from 1, libxlsxwriter from 0.
        const auto rowIndex = static_cast<lxw_row_t>(row - 1);
        const auto columnIndex = static_cast<lxw_col_t>(column - 1);
        switch (value.kind()) {
          case CellValue::Kind::kEmpty:
            break;
          case CellValue::Kind::kText:
            check(worksheet_write_string(sheet, rowIndex, columnIndex, value.rawText().c_str(),
                                         nullptr),
                  "write text");
            break;
          case CellValue::Kind::kNumber:
            check(
                worksheet_write_number(sheet, rowIndex, columnIndex, value.numberValue(), nullptr),
                "write number");
            break;
          case CellValue::Kind::kDate:
            // A date is a number cell whose style has a date format, as spreadsheets store it.
            check(worksheet_write_number(sheet, rowIndex, columnIndex, value.numberValue(),
                                         column == 7 ? timeFormat : dateFormat),
                  "write date");
            break;
          case CellValue::Kind::kBoolean:
          case CellValue::Kind::kError:
            throw std::logic_error("the benchmark model holds no booleans or errors");
        }
      }
    }
  } catch (...) {
    // Closing frees the workbook but also writes the file, so the removal has to come after it.
    workbook_close(workbook);
    std::filesystem::remove(partial, ignored);
    throw;
  }
  const lxw_error closed = workbook_close(workbook);
  if (closed != LXW_NO_ERROR) {
    // Removed before check, which throws.
    std::filesystem::remove(partial, ignored);
    check(closed, "save");
  }
  // Padding needs a finished package, because the sheet is read back from the closed file and
  // replaced in it.
  if (shape.blanksBetweenRows > 0) {
    try {
      padSheetRows(partial, shape.blanksBetweenRows);
    } catch (...) {
      std::filesystem::remove(partial, ignored);
      throw;
    }
  }
  std::filesystem::rename(partial, path);
}

}  // namespace quenbrax::bench
