/*
 * Walks the records once from the first BOF to the EOF and reduces them to a WorkbookGlobals. Some
 * records can only be understood through others that may come later, so the loop gathers and the
 * steps after it resolve. BIFF5 names and format codes wait as raw bytes for the code page, and XF
 * records give only format ids, which are matched with format codes at the end. BIFF8 texts are
 * decoded as they are met.
 */
#include "workbook/xls/workbook_globals.h"

#include <map>

#include "failure.h"
#include "workbook/number_format.h"
#include "workbook/reader_failures.h"
#include "workbook/xls/biff_strings.h"

namespace quenbrax::xls {

namespace {

constexpr std::uint16_t kBiff8Version = 0x0600;
constexpr std::uint16_t kBiff5Version = 0x0500;
constexpr std::uint16_t kUtf16CodePage = 1200;

// `what` must be a noun phrase, as it is set between "is" and "which is not read".
[[noreturn]] void unsupported(const std::string& fileName, const std::string& what) {
  throw Failure(FailureCode::kUnsupportedFormat,
                fileName + " is " + what + ", which is not read; save it as .xlsx and try again");
}

// A sheet's name or a format's code as BIFF5 keeps it until the code page is known.
struct PendingText {
  std::vector<unsigned char> bytes;
  // Worded while the record is current, because decoding happens after the reader has moved on.
  std::string place;
};

}  // namespace

std::string TextDecoding::decode(const unsigned char* bytes, std::size_t size,
                                 const std::string& place) const {
  // Without a page only ASCII can be decoded, since its bytes are the same in UTF-8. One byte from
  // 0x80 on fails the whole text rather than giving a wrong character.
  if (page == nullptr) {
    for (std::size_t i = 0; i < size; ++i) {
      if (bytes[i] >= 0x80) {
        throw Failure(FailureCode::kUnsupportedFormat,
                      "The texts of " + place + " are in code page " + std::to_string(number) +
                          ", which is not read; save the workbook as .xlsx and try again");
      }
    }
    return std::string(reinterpret_cast<const char*>(bytes), size);
  }
  std::string out;
  page->appendUtf8(out, bytes, size);
  return out;
}

// Each round takes one quoted text and the semicolon after it. For "TRUE";"TRUE";"FALSE" the
// rounds start at 0, 7 and 14, and the last ends at 21, the code's size. Searching for the closing
// quote lets a text hold semicolons. An empty code, or one ending in a semicolon, fails at the
// next opening quote.
bool isBooleanFormatCode(std::string_view code) {
  std::vector<std::string_view> texts;
  std::size_t at = 0;
  while (true) {
    if (at >= code.size() || code[at] != '"') return false;
    const std::size_t close = code.find('"', at + 1);
    if (close == std::string_view::npos) return false;
    texts.push_back(code.substr(at + 1, close - at - 1));
    at = close + 1;
    if (at == code.size()) break;
    if (code[at] != ';') return false;
    ++at;
  }
  return texts.size() == 3 && !texts[0].empty() && texts[0] == texts[1] && texts[0] != texts[2];
}

WorkbookGlobals readGlobals(const CompoundStream& stream, const std::string& fileName) {
  WorkbookGlobals globals;
  RecordReader reader(stream, fileName);
  BiffRecord record;
  std::uint16_t first = 0;
  // The type is peeked at first, so that a stream starting with some other record is reported as
  // an unsupported format.
  if (!reader.peekType(first) || first != record::kBof || !reader.next(record)) {
    unsupported(fileName, "a compound file whose " + stream.name() +
                              " stream does not begin as an Excel workbook of version 5 to 2003");
  }
  {
    RecordCursor cursor(record, reader);
    const std::uint16_t version = cursor.u16();
    const std::uint16_t substream = cursor.u16();
    if (version == kBiff8Version) {
      globals.version = BiffVersion::kBiff8;
    } else if (version == kBiff5Version) {
      globals.version = BiffVersion::kBiff5;
    } else {
      // The high byte is the BIFF number: 0x0400 >> 8 gives 4.
      unsupported(fileName, "an Excel workbook of a format version (BIFF " +
                                std::to_string(version >> 8) + ") other than Excel 5 to 2003");
    }
    if (substream != kGlobalsSubstream) {
      cursor.fail("begins a substream of type " + std::to_string(substream) +
                  ", not the workbook globals");
    }
  }
  const bool biff8 = globals.version == BiffVersion::kBiff8;

  // Kept in record order, so that a position here is the XF index by which the result's flags are
  // looked up.
  std::vector<std::uint16_t> xfFormats;
  std::map<std::uint16_t, std::string> formatCodes;
  std::map<std::uint16_t, PendingText> pendingFormats;
  std::vector<PendingText> pendingNames;
  bool ended = false;
  // `ended` is tested first, so no record after the EOF is consumed.
  while (!ended && reader.next(record)) {
    RecordCursor cursor(record, reader);
    switch (record.type) {
      case record::kFilePass:
        throw Failure(FailureCode::kPasswordProtected,
                      fileName +
                          " is protected by a password; save it without a password as .xlsx and "
                          "try again");
      case record::kBof:
        cursor.fail("begins a substream inside the workbook globals");
      case record::kEof:
        ended = true;
        break;
      case record::kDateMode:
        // Any value other than 1 counts as the 1900 system.
        globals.dateSystem = cursor.u16() == 1 ? DateSystem::k1904 : DateSystem::k1900;
        break;
      case record::kCodePage: {
        const std::uint16_t number = cursor.u16();
        if (biff8) break;  // BIFF8 texts are Unicode whatever the record says
        globals.text.number = number;
        globals.text.page = CodePage::find(number);
        // A double-byte page or 1200 may leave `page` null without failing here; decode then
        // refuses only texts with bytes from 0x80 on. Any other number without a page is an error
        // at once.
        if (globals.text.page == nullptr && !CodePage::isDoubleByte(number) &&
            number != kUtf16CodePage) {
          cursor.fail("names code page " + std::to_string(number) + ", which does not exist");
        }
        break;
      }
      case record::kFormat: {
        const std::uint16_t id = cursor.u16();
        if (biff8) {
          ContinuedReader text(record, reader, false);
          // This reader starts at the record's beginning whatever `cursor` has read, so the two
          // bytes of the id are passed over again.
          text.skip(2);
          formatCodes[id] = text.unicodeString();
        } else {
          const std::size_t count = cursor.u8();
          // Checked before the copy, which would otherwise run past the record's bytes.
          if (count > cursor.remaining()) cursor.fail("holds a format code longer than itself");
          // A later record with the same id replaces the earlier one, as in the BIFF8 branch.
          pendingFormats[id] = {std::vector<unsigned char>(cursor.here(), cursor.here() + count),
                                recordPlace(record, reader)};
        }
        break;
      }
      case record::kXf:
        cursor.skip(2);
        xfFormats.push_back(cursor.u16());
        break;
      case record::kBoundSheet: {
        SheetEntry sheet;
        sheet.offset = cursor.u32();
        cursor.u8();  // visibility
        sheet.type = cursor.u8();
        if (biff8) {
          ContinuedReader text(record, reader, false);
          // Passes the fields read above: 4 bytes of offset, 1 of visibility and 1 of type.
          text.skip(6);
          sheet.name = text.unicodeString(true);
        } else {
          const std::size_t count = cursor.u8();
          if (count > cursor.remaining()) cursor.fail("holds a sheet name longer than itself");
          // Adds one name for each sheet, in the order of `globals.sheets`; the loop that decodes
          // them pairs the two by position.
          pendingNames.push_back({std::vector<unsigned char>(cursor.here(), cursor.here() + count),
                                  recordPlace(record, reader)});
        }
        globals.sheets.push_back(std::move(sheet));
        break;
      }
      case record::kSst:
        if (!biff8) break;
        cursor.u32();  // the count of cells that name a string, which the reader needs not
        globals.sharedStringCount = cursor.u32();
        globals.hasSharedStrings = true;
        // Only the place and the count are noted here; the strings themselves are not read.
        globals.sharedStringsOffset = record.offset;
        break;
      default:
        break;
    }
  }
  if (!ended) {
    failDamaged("The stream " + stream.name() + " of " + fileName +
                " ends before the workbook globals' EOF record");
  }

  // By now a CODEPAGE record, wherever it stood, has set the page; without one, 1252 holds.
  if (!biff8) {
    std::size_t next = 0;
    for (SheetEntry& sheet : globals.sheets) {
      const PendingText& name = pendingNames[next++];
      sheet.name = globals.text.decode(name.bytes.data(), name.bytes.size(), name.place);
    }
    for (const auto& [id, code] : pendingFormats) {
      formatCodes[id] = globals.text.decode(code.bytes.data(), code.bytes.size(), code.place);
    }
  }
  globals.dateFormats.reserve(xfFormats.size());
  globals.booleanFormats.reserve(xfFormats.size());
  // A FORMAT record overrides the built-in meaning of its id. An XF with id 14 is a date if no
  // record defines 14, but if one gives it the code 0.00, that code decides. A boolean format is
  // found only through a code, so built-in ids give false.
  for (const std::uint16_t id : xfFormats) {
    const auto code = formatCodes.find(id);
    globals.dateFormats.push_back(code != formatCodes.end() ? isDateFormatCode(code->second)
                                                            : isBuiltInDateFormat(id));
    globals.booleanFormats.push_back(code != formatCodes.end() &&
                                     isBooleanFormatCode(code->second));
  }
  return globals;
}

}  // namespace quenbrax::xls
