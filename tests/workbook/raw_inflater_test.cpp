// The raw deflate inflater and its CRC-32, run against every library the build has (ISA-L and
// zlib in the normal build). zlib's deflate writes the streams; zlib's crc32 is the reference
// checksum. The content must come out whole whatever the split of input and output, damage and an
// early end must be told apart from the stream's end, and a member of several GiB must inflate in
// bounded memory with back-references that cross the 4 GiB mark, where 32-bit counters wrap.
#include "workbook/package/raw_inflater.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "raw_zip.h"

namespace quenbrax::xlsx {
namespace {

using Library = RawInflater::Library;
using Status = RawInflater::Status;

// `data` as one raw deflate stream (see testing::deflateRaw).
std::string deflateRaw(const std::string& data, int level = Z_DEFAULT_COMPRESSION,
                       int strategy = Z_DEFAULT_STRATEGY, int flush = Z_FINISH,
                       const std::string& dictionary = "") {
  return testing::deflateRaw(data, level, strategy, flush, dictionary);
}

std::uint32_t zlibCrc(std::uint32_t crc, const std::string& data) {
  return static_cast<std::uint32_t>(
      crc32_z(crc, reinterpret_cast<const Bytef*>(data.data()), data.size()));
}

// Text with back-references at short and long distances: numbered lines, some repeated from far
// back, so that a deflate stream of it copies from earlier output all the time.
std::string sheetLikeText(std::size_t bytes) {
  std::string text;
  std::uint32_t seed = 12345;
  while (text.size() < bytes) {
    seed = seed * 1103515245 + 12345;
    if (seed % 7 == 0 && text.size() > 40000) {
      text.append(text, text.size() - 30000 + seed % 1000, 300);  // from ~30 KB back
    } else {
      text += "<row r=\"" + std::to_string(seed % 100000) + "\"><c><v>" +
              std::to_string(seed % 977) + ".5</v></c></row>";
    }
  }
  text.resize(bytes);
  return text;
}

// A dynamic-codes block header whose code-length code gives all 19 symbols a length of 1: more
// codes than one bit can hold, which no inflater may accept.
std::string oversubscribedBlockHeader() {
  std::string bytes;
  int count = 0;
  auto put = [&](unsigned value, int width) {  // deflate packs fields from the low bit up
    for (int i = 0; i < width; ++i, ++count) {
      if (count % 8 == 0) bytes += '\0';
      bytes.back() = static_cast<char>(bytes.back() | ((value >> i & 1) << (count % 8)));
    }
  };
  put(1, 1);   // the last block
  put(2, 2);   // dynamic codes
  put(0, 5);   // 257 literal/length codes
  put(0, 5);   // 1 distance code
  put(15, 4);  // 19 code-length codes
  for (int i = 0; i < 19; ++i) put(1, 3);
  return bytes + std::string(8, '\0');
}

struct Outcome {
  std::string content;
  Status last = Status::kOk;  // kEnded, kDamaged, or kNeedsInput once the input ran out
};

// Inflates `compressed`, given `inChunk` bytes at a time, into pieces of `outChunk` bytes.
Outcome inflateAll(Library library, const std::string& compressed, std::size_t inChunk,
                   std::size_t outChunk) {
  const std::unique_ptr<RawInflater> inflater = RawInflater::create(library);
  Outcome outcome;
  std::vector<char> out(outChunk);
  std::size_t given = 0;
  for (;;) {
    const RawInflater::Step step = inflater->inflate(out);
    outcome.content.append(out.data(), step.produced);
    outcome.last = step.status;
    if (step.status == Status::kEnded || step.status == Status::kDamaged) break;
    if (step.status == Status::kNeedsInput) {
      if (given == compressed.size()) break;
      const std::size_t n = std::min(inChunk, compressed.size() - given);
      inflater->giveInput({compressed.data() + given, n});
      given += n;
    }
  }
  return outcome;
}

class RawInflaterTest : public ::testing::TestWithParam<Library> {};

std::string libraryTestName(const ::testing::TestParamInfo<Library>& info) {
  return info.param == Library::kIsal ? "isal" : "zlib";
}

INSTANTIATE_TEST_SUITE_P(Libraries, RawInflaterTest,
                         ::testing::ValuesIn(RawInflater::libraries().begin(),
                                             RawInflater::libraries().end()),
                         libraryTestName);

TEST_P(RawInflaterTest, Crc32IsZlibsCrc32) {
  const auto crc32 = [](std::uint32_t crc, std::string_view bytes) {
    return RawInflater::crc32(GetParam(), crc, bytes);
  };
  const std::string big = sheetLikeText(300000);
  const std::string kCases[] = {"", "a", "123456789", std::string(1000, '\0'), big};
  for (const std::string& data : kCases) {
    EXPECT_EQ(crc32(0, data), zlibCrc(0, data)) << data.size() << " bytes";
  }
  EXPECT_EQ(crc32(0, std::string("123456789")), 0xCBF43926u);  // the standard check
  // Carried on over pieces, it is the checksum of the whole, wherever the pieces are cut.
  for (const std::size_t cut : {0, 1, 15, 16, 17, 63, 64, 65, 4095, 4096, 150001}) {
    const std::uint32_t front = crc32(0, std::string_view(big).substr(0, cut));
    EXPECT_EQ(crc32(front, std::string_view(big).substr(cut)), zlibCrc(0, big)) << "cut at " << cut;
  }
}

TEST_P(RawInflaterTest, GivesTheContentWhateverTheSplitOfInputAndOutput) {
  const std::string text = sheetLikeText(3000);
  const struct {
    const char* name;
    std::string content;
    std::string compressed;
  } kStreams[] = {
      {"empty", "", deflateRaw("")},
      {"stored block", text, deflateRaw(text, 0)},
      {"fixed codes", text, deflateRaw(text, 9, Z_FIXED)},
      {"dynamic codes", text, deflateRaw(text, 9)},
      {"runs of one byte", std::string(3000, ' '), deflateRaw(std::string(3000, ' '))},
  };
  for (const auto& s : kStreams) {
    for (std::size_t in = 1; in <= 48; ++in) {
      for (std::size_t out = 1; out <= 48; ++out) {
        const Outcome outcome = inflateAll(GetParam(), s.compressed, in, out);
        ASSERT_EQ(outcome.last, Status::kEnded) << s.name << ", in " << in << ", out " << out;
        ASSERT_TRUE(outcome.content == s.content) << s.name << ", in " << in << ", out " << out;
      }
    }
  }
}

TEST_P(RawInflaterTest, KeepsLongDistanceReferencesAcrossOutputPieces) {
  const std::string text = sheetLikeText(400000);
  const std::string compressed = deflateRaw(text, 9);
  for (const std::size_t out : {1, 7, 258, 4096, 32767, 32768, 32769, 65536, 1 << 20}) {
    for (const std::size_t in : {1, 1000, 1 << 20}) {
      const Outcome outcome = inflateAll(GetParam(), compressed, in, out);
      EXPECT_EQ(outcome.last, Status::kEnded) << "in " << in << ", out " << out;
      EXPECT_TRUE(outcome.content == text) << "in " << in << ", out " << out;
    }
  }
}

TEST_P(RawInflaterTest, DamagedDataIsDamageAndStaysSo) {
  const std::string text = sheetLikeText(5000);
  const struct {
    const char* name;
    std::string compressed;
  } kCases[] = {
      {"reserved block type", std::string("\x07\x00\x00\x00", 4)},
      {"stored block whose length check differs", std::string("\x01\x05\x00\x00\x00hello", 10)},
      {"dynamic block whose code-length code is oversubscribed", oversubscribedBlockHeader()},
      {"reference before the start of the data",
       deflateRaw(text, 9, Z_DEFAULT_STRATEGY, Z_FINISH, text)},
  };
  for (const auto& c : kCases) {
    for (const std::size_t out : {1, 4096}) {
      const Outcome outcome = inflateAll(GetParam(), c.compressed, 1 << 20, out);
      EXPECT_EQ(outcome.last, Status::kDamaged) << c.name << ", out " << out;
    }
    const std::unique_ptr<RawInflater> inflater = RawInflater::create(GetParam());
    inflater->giveInput(c.compressed);
    std::vector<char> out(1 << 16);
    while (inflater->inflate(out).status == Status::kOk) {
    }
    const RawInflater::Step again = inflater->inflate(out);
    EXPECT_EQ(again.status, Status::kDamaged) << c.name;
    EXPECT_EQ(again.produced, 0u) << c.name;
  }
}

TEST_P(RawInflaterTest, AStreamCutShortNeedsInputAndNeverEnds) {
  const std::string text = sheetLikeText(2000);
  for (const std::string& compressed : {deflateRaw(text, 9), deflateRaw(text, 0)}) {
    for (std::size_t length = 0; length < compressed.size(); ++length) {
      const Outcome outcome = inflateAll(GetParam(), compressed.substr(0, length), 1 << 20, 4096);
      ASSERT_EQ(outcome.last, Status::kNeedsInput) << "cut at " << length;
      ASSERT_EQ(text.compare(0, outcome.content.size(), outcome.content), 0) << "cut at " << length;
    }
  }
}

TEST_P(RawInflaterTest, AfterTheEndNothingMoreComes) {
  const std::string compressed = deflateRaw("<sheetData/>") + "trailing bytes";
  const std::unique_ptr<RawInflater> inflater = RawInflater::create(GetParam());
  inflater->giveInput(compressed);
  std::vector<char> out(100);
  const RawInflater::Step step = inflater->inflate(out);
  EXPECT_EQ(step.status, Status::kEnded);
  EXPECT_EQ(std::string(out.data(), step.produced), "<sheetData/>");
  const RawInflater::Step again = inflater->inflate(out);
  EXPECT_EQ(again.status, Status::kEnded);
  EXPECT_EQ(again.produced, 0u);
}

// 4.5 GiB of content from one compressed piece fed again and again: each repetition refers back
// into the one before it, and one of the joins falls exactly on the 4 GiB mark.
TEST_P(RawInflaterTest, InflatesAMemberOfSeveralGiBInBoundedMemory) {
  constexpr std::size_t kUnit = std::size_t{1} << 20;
  constexpr std::uint64_t kUnits = 4608;  // 4.5 GiB
  std::string unit = sheetLikeText(16384);
  while (unit.size() < kUnit) unit += unit;
  unit.resize(kUnit);
  const std::string first = deflateRaw(unit, 6, Z_DEFAULT_STRATEGY, Z_FULL_FLUSH);
  const std::string repeated = deflateRaw(unit, 6, Z_DEFAULT_STRATEGY, Z_FULL_FLUSH, unit);
  const std::string tail = "</sheetData></worksheet>";
  const std::string last = deflateRaw(tail);
  ASSERT_LT(repeated.size(), first.size());  // the repetitions do refer back

  const std::unique_ptr<RawInflater> inflater = RawInflater::create(GetParam());
  std::vector<char> out(1 << 16);
  std::uint64_t produced = 0;
  std::uint32_t crc = 0;
  Status status = Status::kNeedsInput;
  for (std::uint64_t piece = 0; piece <= kUnits && status != Status::kDamaged; ++piece) {
    inflater->giveInput(piece == 0 ? first : piece < kUnits ? repeated : last);
    do {
      const RawInflater::Step step = inflater->inflate(out);
      status = step.status;
      produced += step.produced;
      crc = RawInflater::crc32(GetParam(), crc, {out.data(), step.produced});
    } while (status == Status::kOk);
  }
  EXPECT_EQ(status, Status::kEnded);
  EXPECT_EQ(produced, kUnits * kUnit + tail.size());
  std::uint32_t expected = zlibCrc(0, unit);
  const std::uint32_t unitCrc = expected;
  for (std::uint64_t i = 1; i < kUnits; ++i) {
    expected = static_cast<std::uint32_t>(crc32_combine(expected, unitCrc, kUnit));
  }
  expected = static_cast<std::uint32_t>(crc32_combine(expected, zlibCrc(0, tail), tail.size()));
  EXPECT_EQ(crc, expected);
}

TEST(RawInflaterLibrariesTest, TheDefaultIsListedFirstAndEachHasAName) {
  ASSERT_FALSE(RawInflater::libraries().empty());
  EXPECT_EQ(RawInflater::defaultLibrary(), RawInflater::libraries().front());
  EXPECT_EQ(RawInflater::libraries().back(), Library::kZlib);  // the fallback is always there
  for (const Library library : RawInflater::libraries()) {
    const std::string name = RawInflater::libraryName(library);
    EXPECT_TRUE(name.starts_with(library == Library::kIsal ? "ISA-L " : "zlib ")) << name;
    EXPECT_GT(name.size(), 6u) << name;
    EXPECT_NE(RawInflater::create(library), nullptr) << name;
  }
}

}  // namespace
}  // namespace quenbrax::xlsx
