// The workbook's bytes: the file and memory sources, and a workbook whose source stops giving
// bytes midway, which fails with the number and description of a file that cannot be read.
#include "workbook/byte_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

#include "failure.h"
#include "failure_of.h"
#include "workbook/analysis_workbook.h"
#include "workbook_parts.h"
#include "xlsx_fixture.h"

namespace quenbrax::xlsx {
namespace {

// Bytes in memory of which only the first `budget` can be read, counted over all reads: a read
// that reaches past them gives what is left of the budget, the next one fails.
class FailingSource final : public ByteSource {
 public:
  FailingSource(std::string bytes, std::filesystem::path name, std::uint64_t budget)
      : bytes_(std::move(bytes)), name_(std::move(name)), budget_(budget) {}

  const std::filesystem::path& path() const override { return name_; }
  std::uint64_t size() const override { return bytes_.size(); }
  std::size_t read(std::uint64_t offset, char* buffer, std::size_t size,
                   std::error_code& error) override {
    if (offset >= bytes_.size()) return 0;
    std::size_t n = std::min<std::size_t>(size, bytes_.size() - offset);
    if (served_ >= budget_) {
      error = std::make_error_code(std::errc::io_error);
      return 0;
    }
    n = std::min<std::size_t>(n, budget_ - served_);
    std::memcpy(buffer, bytes_.data() + offset, n);
    served_ += n;
    return n;
  }
  std::uint64_t served() const { return served_; }

 private:
  std::string bytes_;
  std::filesystem::path name_;
  std::uint64_t budget_;
  std::uint64_t served_ = 0;
};

using testing::failureOf;

TEST(FileByteSource, ReadsTheFileAtAnyOffsetAndRefusesWhatItCannotOpen) {
  testing::TempDir dir;
  const std::string bytes = "0123456789";
  testing::writeFile(dir / "w.xlsx", bytes);
  const std::unique_ptr<ByteSource> source = fileByteSource(dir / "w.xlsx");
  EXPECT_EQ(source->path(), dir / "w.xlsx");
  EXPECT_EQ(source->size(), bytes.size());
  std::error_code error;
  char buffer[16] = {};
  EXPECT_EQ(readFully(*source, 7, buffer, 3, error), 3u);
  EXPECT_EQ(std::string(buffer, 3), "789");
  EXPECT_EQ(readFully(*source, 2, buffer, 16, error), 8u);  // short only at the end
  EXPECT_EQ(std::string(buffer, 8), "23456789");
  EXPECT_EQ(source->read(10, buffer, 4, error), 0u);
  EXPECT_FALSE(error);

  const struct {
    std::filesystem::path path;
    std::string description;
  } kCases[] = {
      {dir.path(),
       dir.path().string() + " is a folder, not a workbook; choose the workbook file itself"},
      {dir / "absent.xlsx", (dir / "absent.xlsx").string() +
                                " cannot be opened for reading; check that the file exists and "
                                "that you may read it"},
  };
  for (const auto& c : kCases) {
    const Failure failure = failureOf([&] { fileByteSource(c.path); });
    EXPECT_EQ(failure.code(), FailureCode::kWorkbookNotReadable) << c.path;
    EXPECT_EQ(failure.description(), c.description);
  }
}

TEST(MemoryByteSource, GivesItsBytesUnderItsName) {
  const std::unique_ptr<ByteSource> source = memoryByteSource("abc", "in memory.xlsx");
  EXPECT_EQ(source->path(), "in memory.xlsx");
  EXPECT_EQ(source->size(), 3u);
  std::error_code error;
  char buffer[4] = {};
  EXPECT_EQ(source->read(1, buffer, 4, error), 2u);
  EXPECT_EQ(std::string(buffer, 2), "bc");
  EXPECT_EQ(source->read(3, buffer, 4, error), 0u);
  EXPECT_FALSE(error);
}

// A workbook whose sheet holds kRows rows of text that does not compress well (a stored or
// deflated member of some 400 KB or 200 KB), read through a source that fails once `budget`
// bytes have been read.
class FailingWorkbookTest : public ::testing::Test {
 protected:
  static constexpr int kRows = 8000;

  // The text of row `n`: its number and 32 hex digits of a pseudo-random sequence.
  static std::string rowText(int n) {
    std::uint32_t state = static_cast<std::uint32_t>(n) * 2654435761u;
    std::string text = "row " + std::to_string(n) + " ";
    for (int i = 0; i < 32; ++i) {
      state = state * 1664525u + 1013904223u;
      text += "0123456789abcdef"[state >> 28];
    }
    return text;
  }

  static std::string package(bool deflateSheet) {
    std::string rows;
    for (int n = 1; n <= kRows; ++n) {
      const std::string r = std::to_string(n);
      rows += "<row r=\"" + r + "\"><c r=\"A" + r + "\" t=\"inlineStr\"><is><t>" + rowText(n) +
              "</t></is></c></row>";
    }
    const std::string sheetPart = "xl/worksheets/sheet1.xml";
    const testing::PackageParts parts = testing::soundPartsWith(
        {{sheetPart, "<worksheet xmlns=\"" + std::string(testing::kMainNamespace) +
                         "\"><sheetData>" + rows + "</sheetData></worksheet>"}});
    return testing::packageOf(
               parts, deflateSheet ? std::set<std::string>{} : std::set<std::string>{sheetPart})
        .bytes();
  }
};

TEST_F(FailingWorkbookTest, AReadThatFailsMidwayIsReportedAsTheFilesFailure) {
  const std::string kDamaged =
      "; the workbook is damaged: open it in a spreadsheet program, save it again and try again";
  for (const bool deflated : {false, true}) {
    const std::string bytes = package(deflated);
    // How many bytes opening and reading row 1 take; the last row takes the whole sheet.
    auto* counting = new FailingSource(bytes, "w.xlsx", std::numeric_limits<std::uint64_t>::max());
    AnalysisWorkbook whole = AnalysisWorkbook::open(std::unique_ptr<ByteSource>(counting));
    ASSERT_EQ(whole.cell(1, 1).text(), rowText(1));
    const std::uint64_t toRow1 = counting->served();
    ASSERT_EQ(whole.cell(kRows, 1).text(), rowText(kRows));
    const std::uint64_t toLastRow = counting->served();
    ASSERT_GT(toLastRow - toRow1, 2 * 65536u) << "the sheet is read in one go";

    const struct {
      const char* name;
      std::uint64_t budget;
      FailureCode code;
      std::string description;
    } kCases[] = {
        {"the first bytes", 0, FailureCode::kWorkbookNotReadable,
         "w.xlsx cannot be read; check that the file is not damaged"},
        {"the zip directory", 8, FailureCode::kWorkbookNotReadable,
         "w.xlsx cannot be opened for reading (Read error: Input/output error); check that the "
         "file exists and that you may read it"},
        // libzip reads a member through a window on the archive, which reports any failed read
        // of the archive as its premature end.
        {"the sheet, midway", toRow1 + (toLastRow - toRow1) / 2, FailureCode::kMalformedWorkbook,
         "Part xl/worksheets/sheet1.xml of w.xlsx cannot be read (Premature end of file)" +
             kDamaged},
    };
    for (const auto& c : kCases) {
      const std::string name = std::string(c.name) + (deflated ? ", deflated" : ", stored");
      const Failure failure = failureOf([&] {
        AnalysisWorkbook workbook =
            AnalysisWorkbook::open(std::make_unique<FailingSource>(bytes, "w.xlsx", c.budget));
        EXPECT_EQ(workbook.cell(1, 1).text(), rowText(1)) << name;
        workbook.cell(kRows, 1);
      });
      EXPECT_EQ(failure.code(), c.code) << name;
      EXPECT_EQ(failure.description(), c.description) << name;
    }
  }
}

}  // namespace
}  // namespace quenbrax::xlsx
