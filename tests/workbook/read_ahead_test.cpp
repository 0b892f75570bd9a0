// The read-ahead stage between a part and its consumer: the bytes come out as the part gives them
// whatever the sizes of the reads, the buffers and the part's own reads; a part that fails after
// some bytes has every one of them delivered first; the worker starts only past the first stretch,
// reads no further ahead than its ring holds, and stops when the consumer goes, however far it
// read. Over a real package, the worker inflating the sheet and the consumer reading other parts
// of the same archive do not disturb each other.
#include "workbook/package/read_ahead.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "failure.h"
#include "workbook/package/zip_package.h"
#include "zip_builder.h"

namespace quenbrax::xlsx {
namespace {

// Bytes 'a' + i % 23, so that a byte out of place shows.
std::string pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + i % 23);
  return bytes;
}

// A part that gives `content` at most `step` bytes a read, then fails with kMalformedWorkbook
// when `failAt` is set (having given that many bytes) or ends; or never ends when `endless`. It
// counts the bytes it gave in `given`, which outlives it.
class FakePart final : public PartSource {
 public:
  struct Script {
    std::string content;
    std::size_t step = SIZE_MAX;
    std::optional<std::size_t> failAt;
    bool endless = false;
  };
  FakePart(Script script, std::shared_ptr<std::atomic<std::uint64_t>> given)
      : script_(std::move(script)), given_(std::move(given)) {}

  std::size_t read(char* buffer, std::size_t size) override {
    if (script_.endless) {
      const std::size_t n = std::min(size, script_.step);
      std::fill_n(buffer, n, 'x');
      *given_ += n;
      return n;
    }
    const std::size_t end = script_.failAt.value_or(script_.content.size());
    if (at_ == end && script_.failAt) {
      throw Failure(FailureCode::kMalformedWorkbook, "Part p of f cannot be read (it fails)");
    }
    const std::size_t n = std::min({size, script_.step, end - at_});
    script_.content.copy(buffer, n, at_);
    at_ += n;
    *given_ += n;
    return n;
  }

 private:
  Script script_;
  std::size_t at_ = 0;
  std::shared_ptr<std::atomic<std::uint64_t>> given_;
};

struct Stage {
  std::shared_ptr<std::atomic<std::uint64_t>> given =
      std::make_shared<std::atomic<std::uint64_t>>(0);
  std::unique_ptr<ReadAhead> readAhead;

  Stage(FakePart::Script script, ReadAheadOptions options) {
    readAhead = std::make_unique<ReadAhead>(
        PartReader(std::make_unique<FakePart>(std::move(script), given), "p", "f"), options);
  }
};

// What `readAhead` gives, `readSize` bytes a read, up to its end or failure (whose description
// goes to `failure`), or up to `limit` bytes.
std::string readAll(ReadAhead& readAhead, std::size_t readSize, std::string* failure = nullptr,
                    std::size_t limit = SIZE_MAX) {
  std::string bytes;
  std::string buffer(readSize, '\0');
  try {
    while (bytes.size() < limit) {
      const std::size_t got =
          readAhead.read(buffer.data(), std::min(buffer.size(), limit - bytes.size()));
      if (got == 0) break;
      bytes.append(buffer, 0, got);
    }
  } catch (const Failure& caught) {
    EXPECT_EQ(caught.code(), FailureCode::kMalformedWorkbook);
    if (failure != nullptr) *failure = caught.description();
  }
  return bytes;
}

TEST(ReadAhead, GivesThePartAsItIsAcrossChunkBoundariesAndReadSizes) {
  constexpr std::size_t kBuffer = 4096;
  const struct {
    std::size_t size;
    std::size_t step;      // the part's own reads
    std::size_t readSize;  // the consumer's
    std::uint64_t startAfter;
    std::size_t bufferCount;
  } kCases[] = {
      {0, SIZE_MAX, 100, 0, 2},  // a part of no bytes
      {1, SIZE_MAX, 100, 0, 2},
      {kBuffer - 1, SIZE_MAX, kBuffer, 0, 2},       // the last chunk short of full
      {kBuffer, SIZE_MAX, kBuffer, 0, 2},           // the part ends with a chunk exactly
      {kBuffer + 1, SIZE_MAX, kBuffer, 0, 2},       // one byte into the next chunk
      {10 * kBuffer, 1000, 1, 0, 3},                // reads of a byte
      {10 * kBuffer, 1, 7000, 0, 3},                // the part gives a byte a read
      {10 * kBuffer, SIZE_MAX, 3 * kBuffer, 0, 4},  // reads wider than a chunk
      {10 * kBuffer, 333, 1000, 5000, 2},           // the worker starts mid-way
      {10 * kBuffer, 333, 1000, 10 * kBuffer, 2},   // ... at the very end
      {10 * kBuffer, 333, 1000, UINT64_MAX, 2},     // never
  };
  for (const auto& c : kCases) {
    const std::string content = pattern(c.size);
    Stage stage({content, c.step, std::nullopt, false}, {c.startAfter, kBuffer, c.bufferCount});
    const std::string name = "size " + std::to_string(c.size) + ", step " + std::to_string(c.step) +
                             ", reads of " + std::to_string(c.readSize) + ", start after " +
                             std::to_string(c.startAfter);
    EXPECT_TRUE(readAll(*stage.readAhead, c.readSize) == content) << name;
    char more[8];
    EXPECT_EQ(stage.readAhead->read(more, sizeof more), 0u) << name << ": read past the end";
    EXPECT_EQ(stage.readAhead->readingAhead(), c.startAfter <= c.size) << name;
  }
}

TEST(ReadAhead, APartThatFailsHasEveryByteBeforeTheFailureDeliveredFirst) {
  constexpr std::size_t kBuffer = 4096;
  const std::string content = pattern(20 * kBuffer);
  const struct {
    std::size_t failAt;
    std::size_t step;
    std::uint64_t startAfter;
  } kCases[] = {
      {0, SIZE_MAX, 0},  // before the first byte
      {1, SIZE_MAX, 0},
      {kBuffer - 1, SIZE_MAX, 0},            // in the first chunk
      {kBuffer, SIZE_MAX, 0},                // right at a chunk boundary
      {5 * kBuffer + 17, 100, 0},            // several chunks on, the ring full before it
      {5 * kBuffer + 17, 100, 3 * kBuffer},  // after the worker started late
      {100, 10, 1000},                       // before the worker started
  };
  for (const auto& c : kCases) {
    const std::string name = "fail at " + std::to_string(c.failAt) + ", step " +
                             std::to_string(c.step) + ", start after " +
                             std::to_string(c.startAfter);
    for (const std::size_t readSize : {std::size_t{1}, std::size_t{1000}, 3 * kBuffer}) {
      Stage stage({content, c.step, c.failAt, false}, {c.startAfter, kBuffer, 3});
      std::string failure;
      const std::string got = readAll(*stage.readAhead, readSize, &failure);
      EXPECT_TRUE(got == content.substr(0, c.failAt))
          << name << ", reads of " << readSize << ": " << got.size() << " bytes";
      EXPECT_EQ(failure, "Part p of f cannot be read (it fails)") << name;
    }
  }
}

TEST(ReadAhead, ShortReadsNeverStartTheWorker) {
  const std::string content = pattern(100000);
  Stage stage({content, 500, std::nullopt, false}, {50000, 4096, 2});
  EXPECT_TRUE(readAll(*stage.readAhead, 1000, nullptr, 49000) == content.substr(0, 49000));
  EXPECT_FALSE(stage.readAhead->readingAhead());
  EXPECT_EQ(*stage.given, 49000u);  // nothing read beyond what was asked for
}

TEST(ReadAhead, ReadsNoFurtherAheadThanItsRingHolds) {
  constexpr std::size_t kBuffer = 4096;
  constexpr std::size_t kCount = 3;
  Stage stage({"", 1000, std::nullopt, true}, {0, kBuffer, kCount});
  EXPECT_EQ(readAll(*stage.readAhead, 100, nullptr, 10000).size(), 10000u);
  // The worker fills every free chunk and then waits for the consumer.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  std::uint64_t before = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    before = *stage.given;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (*stage.given == before) break;
  }
  EXPECT_LE(*stage.given, 10000 + kCount * kBuffer);
  EXPECT_GE(*stage.given, 10000u);
}

TEST(ReadAhead, GoingAwayStopsTheWorkerWhereverTheConsumerStands) {
  constexpr std::size_t kBuffer = 4096;
  const struct {
    const char* name;
    std::size_t readBefore;  // bytes the consumer reads before it goes
    std::size_t step;        // the part's reads: small ones keep the worker busy
  } kCases[] = {
      {"before reading", 0, 1000},
      {"half way into a chunk", kBuffer / 2, 1},
      {"at a chunk boundary", 2 * kBuffer, 1},
      {"with the ring full", 10 * kBuffer, 4096},
  };
  for (const auto& c : kCases) {
    Stage stage({"", c.step, std::nullopt, true}, {0, kBuffer, 2});
    EXPECT_EQ(readAll(*stage.readAhead, 1000, nullptr, c.readBefore).size(), c.readBefore);
    if (c.readBefore == 0) {
      char one;
      ASSERT_EQ(stage.readAhead->read(&one, 1), 1u);  // the worker starts with the first read
    }
    stage.readAhead.reset();  // joins the worker, which must leave its endless part
    const std::uint64_t after = *stage.given;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(*stage.given, after) << c.name << ": the part was read after the stage had gone";
  }
}

// The worker reads the sheet's member while the consumer reads other members of the same archive,
// through libzip and through the part inflater: each gives its own bytes. A stored sheet keeps
// the worker in libzip most of the time; the rounds give a missing lock more chances to show.
TEST(ReadAhead, TheWorkerAndOtherReadersOfTheArchiveKeepToTheirOwnMembers) {
  std::string sheet;
  for (int n = 0; sheet.size() < 4 * 1024 * 1024; ++n) {
    sheet +=
        "<row r=\"" + std::to_string(n) + "\"><c><v>" + std::to_string(n * 7) + "</v></c></row>";
  }
  const std::string other = pattern(100000);
  for (const bool deflate : {false, false, false, true}) {
    const std::string bytes = testing::ZipBuilder()
                                  .add("xl/sheet.xml", sheet, deflate)
                                  .add("xl/other.xml", other, true)
                                  .add("xl/stored.xml", other, false)
                                  .bytes();
    ZipPackage package = ZipPackage::open(memoryByteSource(bytes, "w.xlsx"));
    ReadAhead readAhead(package.openLargePart("xl/sheet.xml"), {0, 65536, 4});
    std::string got;
    std::string buffer(65536, '\0');
    int mixedUp = 0;
    for (std::size_t n; (n = readAhead.read(buffer.data(), 20000)) != 0;) {
      got.append(buffer, 0, n);
      for (const char* name : {"xl/other.xml", "xl/stored.xml"}) {
        for (const bool large : {false, true}) {
          PartReader reader = large ? package.openLargePart(name) : package.openPart(name);
          std::string content;
          for (std::size_t m; (m = reader.read(buffer.data(), 512)) != 0;)
            content.append(buffer, 0, m);
          if (content != other) ++mixedUp;
        }
      }
    }
    EXPECT_TRUE(readAhead.readingAhead());
    EXPECT_TRUE(got == sheet) << (deflate ? "deflated" : "stored");
    EXPECT_EQ(mixedUp, 0) << (deflate ? "deflated" : "stored");
  }
}

}  // namespace
}  // namespace quenbrax::xlsx
