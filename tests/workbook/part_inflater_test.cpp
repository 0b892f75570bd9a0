// The sheet member inflated here rather than by libzip: its content, and members whose checksum
// or stated size lies; with the part key by which the package finds its members.
#include "workbook/xlsx/part_inflater.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "failure.h"
#include "workbook/xlsx/zip_package.h"
#include "zip_builder.h"

namespace quenbrax::xlsx {
namespace {

using testing::ZipBuilder;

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
class PartInflaterTest : public ::testing::Test {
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

  // The whole part as the large-part reader gives it.
  static std::string readWhole(const std::string& bytes) {
    ZipPackage package = ZipPackage::open(memoryByteSource(bytes, "w.xlsx"));
    PartReader reader = package.openLargePart("xl/sheet.xml");
    std::string content;
    char buffer[1000];
    for (std::size_t got; (got = reader.read(buffer, sizeof buffer)) != 0;)
      content.append(buffer, got);
    return content;
  }
};

TEST_F(PartInflaterTest, GivesTheContentOfStoredAndDeflatedMembers) {
  std::string content = sheet(3000);
  for (const bool deflate : {true, false}) {
    const std::string bytes = archive(content, deflate, [](std::uint32_t&, std::uint32_t&) {});
    EXPECT_EQ(readWhole(bytes), content) << (deflate ? "deflated" : "stored");
  }
  const auto empty = archive("", true, [](std::uint32_t&, std::uint32_t&) {});
  EXPECT_EQ(readWhole(empty), "");
}

TEST_F(PartInflaterTest, ChecksumAndSizeThatDifferFromTheStatedOnesAreDamage) {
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
      const std::string bytes = archive(content, deflate, c.patch);
      try {
        readWhole(bytes);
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

TEST_F(PartInflaterTest, RefusesOutputBeyondTheStatedSizeBeforeItIsHandedOn) {
  const std::string content = sheet(3000);
  const std::string bytes =
      archive(content, true, [](std::uint32_t&, std::uint32_t& size) { size = 4096; });
  ZipPackage package = ZipPackage::open(memoryByteSource(bytes, "w.xlsx"));
  PartReader reader = package.openLargePart("xl/sheet.xml");
  std::string got(4096, '\0');
  EXPECT_EQ(reader.read(got.data(), got.size()), 4096u);
  EXPECT_EQ(got, content.substr(0, 4096));
  char more[10];
  EXPECT_THROW(reader.read(more, sizeof more), Failure);
}

}  // namespace
}  // namespace quenbrax::xlsx
