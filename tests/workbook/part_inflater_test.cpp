// The sheet member inflated here rather than by libzip, by every library the build has: its
// content whatever the size of the reads, members whose data is damaged or ends early, whose
// checksum or stated size lies, and a member of several GiB whose sizes stand in zip64 fields;
// with the part key by which the package finds its members. Read through the read-ahead stage
// too (its worker inflating from the first byte, the checksum computed by the reader), the
// content and the failures are the same.
#include "workbook/package/part_inflater.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "failure.h"
#include "raw_zip.h"
#include "workbook/package/raw_inflater.h"
#include "workbook/package/zip_package.h"
#include "zip_builder.h"

namespace quenbrax::xlsx {
namespace {

using testing::DeflatedData;
using testing::RawZip;
using testing::ZipBuilder;
using Library = RawInflater::Library;

// A sheet part of `count` rows, each of a number cell in A and an inline string in C.
std::string sheet(int count) {
  std::string rows;
  for (int n = 1; n <= count; ++n) {
    const std::string r = std::to_string(n);
    rows += "<row r=\"" + r + "\"><c r=\"A" + r + "\"><v>" + r + "</v></c><c r=\"C" + r +
            "\" t=\"inlineStr\"><is><t>t" + r + "0</t></is></c></row>";
  }
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet xmlns=\"" +
         std::string(testing::kMainNamespace) + "\"><dimension ref=\"A1:C9\"/><sheetData>" + rows +
         "</sheetData></worksheet>";
}

TEST(PartKey, NormalisesAsOpcComparesNames) {
  EXPECT_EQ(partKey("xl\\Workbook.XML"), "xl/workbook.xml");
  EXPECT_EQ(partKey("/xl/worksheets/Sheet1.xml"), "xl/worksheets/sheet1.xml");
}

// The sheet member inflated here: its content, and a member whose checksum or size lies.
class PartInflaterTest : public ::testing::TestWithParam<Library> {
 protected:
  // The archive of one member xl/sheet.xml holding `content`, with the CRC-32 and the
  // uncompressed size in both headers changed by `patch` (which gets the stated values).
  static std::string archive(const std::string& content, bool deflate,
                             const std::function<void(std::uint32_t&, std::uint32_t&)>& patch) {
    std::string bytes = ZipBuilder().add("xl/sheet.xml", content, deflate).bytes();
    auto field = [&](std::size_t at) {
      std::uint32_t value = 0;
      for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
      return value;
    };
    auto store = [&](std::size_t at, std::uint32_t value) {
      for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
    };
    const std::size_t local = bytes.find("PK\x03\x04");
    const std::size_t central = bytes.find("PK\x01\x02");
    std::uint32_t crc = field(local + 14), size = field(local + 22);
    patch(crc, size);
    store(local + 14, crc);
    store(local + 22, size);
    store(central + 16, crc);
    store(central + 24, size);
    return bytes;
  }

  // The whole part as the large-part reader gives it, read `readSize` bytes at a time; with
  // `readAhead`, read ahead in small chunks by a worker that starts at once.
  static std::string readWhole(const std::string& bytes, std::size_t readSize = 1000,
                               bool readAhead = false) {
    ZipPackage package = ZipPackage::open(memoryByteSource(bytes, "w.xlsx"));
    PartReader reader =
        readAhead ? package.openLargePartReadAhead("xl/sheet.xml", {0, 5000, 2}, GetParam())
                  : package.openLargePart("xl/sheet.xml", GetParam());
    std::string content;
    std::string buffer(readSize, '\0');
    for (std::size_t got; (got = reader.read(buffer.data(), buffer.size())) != 0;)
      content.append(buffer, 0, got);
    return content;
  }

  // The failure's description when reading the whole part fails; "" when it does not.
  static std::string failureOf(const std::string& bytes, bool readAhead) {
    try {
      readWhole(bytes, 65536, readAhead);
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.code(), FailureCode::kMalformedWorkbook) << failure.description();
      return failure.description();
    }
    return "";
  }
};

INSTANTIATE_TEST_SUITE_P(Libraries, PartInflaterTest,
                         ::testing::ValuesIn(RawInflater::libraries().begin(),
                                             RawInflater::libraries().end()),
                         [](const auto& info) {
                           return std::string(info.param == Library::kIsal ? "isal" : "zlib");
                         });

TEST_P(PartInflaterTest, GivesTheContentOfStoredAndDeflatedMembers) {
  std::string content = sheet(3000);
  for (const bool deflate : {true, false}) {
    const std::string bytes = archive(content, deflate, [](std::uint32_t&, std::uint32_t&) {});
    for (const std::size_t readSize : {1, 3, 1000, 65536, 1 << 20}) {
      for (const bool readAhead : {false, true}) {
        EXPECT_TRUE(readWhole(bytes, readSize, readAhead) == content)
            << (deflate ? "deflated" : "stored") << ", reads of " << readSize
            << (readAhead ? ", read ahead" : "");
      }
    }
  }
  const auto empty = archive("", true, [](std::uint32_t&, std::uint32_t&) {});
  EXPECT_EQ(readWhole(empty), "");
  EXPECT_EQ(readWhole(empty, 1000, true), "");
}

TEST_P(PartInflaterTest, ChecksumAndSizeThatDifferFromTheStatedOnesAreDamage) {
  const std::string content = sheet(3000);
  const struct {
    const char* name;
    std::function<void(std::uint32_t&, std::uint32_t&)> patch;
    const char* why;
  } kCases[] = {
      {"bad checksum", [](std::uint32_t& crc, std::uint32_t&) { crc ^= 1; }, "CRC-32"},
      {"states less", [](std::uint32_t&, std::uint32_t& size) { size /= 2; }, "more than"},
      {"states more", [](std::uint32_t&, std::uint32_t& size) { size += 1; }, "not the"},
  };
  for (const auto& c : kCases) {
    for (const bool deflate : {true, false}) {
      for (const bool readAhead : {false, true}) {
        const std::string bytes = archive(content, deflate, c.patch);
        try {
          readWhole(bytes, 1000, readAhead);
          ADD_FAILURE() << c.name << ": no failure";
        } catch (const Failure& failure) {
          EXPECT_EQ(failure.code(), FailureCode::kMalformedWorkbook) << c.name;
          EXPECT_NE(failure.description().find("xl/sheet.xml"), std::string::npos) << c.name;
          // A stored member's checks are libzip's own, which says less.
          if (deflate) {
            EXPECT_NE(failure.description().find(c.why), std::string::npos)
                << c.name << ": " << failure.description();
          }
        }
      }
    }
  }
}

TEST_P(PartInflaterTest, RefusesOutputBeyondTheStatedSizeBeforeItIsHandedOn) {
  const std::string content = sheet(3000);
  const std::string bytes =
      archive(content, true, [](std::uint32_t&, std::uint32_t& size) { size = 4096; });
  ZipPackage package = ZipPackage::open(memoryByteSource(bytes, "w.xlsx"));
  PartReader reader = package.openLargePart("xl/sheet.xml", GetParam());
  std::string got(4096, '\0');
  EXPECT_EQ(reader.read(got.data(), got.size()), 4096u);
  EXPECT_EQ(got, content.substr(0, 4096));
  char more[10];
  EXPECT_THROW(reader.read(more, sizeof more), Failure);
}

TEST_P(PartInflaterTest, DamagedAndTruncatedDataFailInTheSameWordsWhicheverLibraryInflates) {
  const std::string content = sheet(3000);
  // deflateWhole ends the stream with an empty last block of fixed codes (03 00) behind a
  // byte-aligned piece holding the content, so the end can be cut off or made invalid.
  const DeflatedData sound = testing::deflateWhole(content);
  ASSERT_EQ(sound.compressed.substr(sound.compressed.size() - 2), std::string("\x03\x00", 2));
  const std::string body = sound.compressed.substr(0, sound.compressed.size() - 2);
  const struct {
    const char* name;
    std::string compressed;
    const char* why;
  } kCases[] = {
      {"a block of the reserved type", "\x07" + body, "its compressed data is damaged"},
      {"a block of the reserved type after the content", body + std::string("\x07\x00", 2),
       "its compressed data is damaged"},
      {"no last block", body, "its compressed data ends early"},
      {"nothing at all", "", "its compressed data ends early"},
  };
  for (const auto& c : kCases) {
    DeflatedData data = sound;
    data.compressed = c.compressed;
    for (const bool readAhead : {false, true}) {
      const std::string description =
          failureOf(RawZip().add("xl/sheet.xml", data).bytes(), readAhead);
      EXPECT_NE(description.find("Part xl/sheet.xml of w.xlsx cannot be read (" +
                                 std::string(c.why) + "); "),
                std::string::npos)
          << c.name << (readAhead ? ", read ahead: " : ": ") << description;
    }
  }
}

// 4.4 GiB of sheet from some megabytes of archive: streamed through, never held. (The robustness
// tests run the program on one that states a byte more.)
TEST_P(PartInflaterTest, AMemberOfSeveralGiBInZip64FieldsIsReadWholeAndItsSizeChecked) {
  const std::string head = sheet(0).substr(0, sheet(0).find("</sheetData>"));
  const std::string tail = "</sheetData></worksheet>";
  std::string row = "<row>";
  while (row.size() < 65536) row += "<c><v>1.5</v></c>";
  row += "</row>";
  constexpr std::uint64_t kRows = 72000;
  const DeflatedData data = testing::deflateRepeated(head, row, kRows, tail);
  ASSERT_GT(data.size, std::uint64_t{1} << 32);
  const struct {
    const char* name;
    std::uint64_t statedSize;
    const char* why;  // "" for none
  } kCases[] = {
      {"the true size", data.size, ""},
      {"a byte less", data.size - 1, "more than"},
  };
  for (const auto& c : kCases) {
    const std::string bytes =
        RawZip().addLying("xl/sheet.xml", data, c.statedSize, data.crc32).bytes();
    ZipPackage package = ZipPackage::open(memoryByteSource(bytes, "w.xlsx"));
    PartReader reader = package.openLargePart("xl/sheet.xml", GetParam());
    std::string buffer(1 << 16, '\0');
    std::uint64_t total = 0;
    std::string description;
    try {
      for (std::size_t got; (got = reader.read(buffer.data(), buffer.size())) != 0;) total += got;
    } catch (const Failure& failure) {
      description = failure.description();
    }
    if (*c.why == '\0') {
      EXPECT_EQ(description, "") << c.name;
      EXPECT_EQ(total, data.size) << c.name;
    } else {
      EXPECT_NE(description.find(c.why), std::string::npos) << c.name << ": " << description;
      EXPECT_NE(description.find(std::to_string(c.statedSize)), std::string::npos) << description;
    }
  }
}

}  // namespace
}  // namespace quenbrax::xlsx
