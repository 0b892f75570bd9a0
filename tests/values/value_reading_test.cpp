#include "values/value_reading.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace quenbrax {
namespace {

using Kind = ValueReading::Kind;

TEST(DetectionLimit, GrammarOfTextsBelowTheLimit) {
  const struct {
    std::string text;
    std::optional<double> limit;
  } kCases[] = {
      {"<0.01", 0.01},
      {"< 0,01", 0.01},  // a decimal comma, a blank after "<"
      {"<3", 3},
      {" \t< 0.5 \t", 0.5},  // blanks and tabs around both
      {"<.5", 0.5},
      {"<5.", 5},
      {"<0,005", 0.005},
      {"<LOD", std::nullopt},
      {"<", std::nullopt},
      {"<<1", std::nullopt},
      {"0.01", std::nullopt},  // a number: not below a limit
      {"<-1", std::nullopt},   // a negative limit bounds nothing
      {"<+1", std::nullopt},   // no sign at all
      {"<0", std::nullopt},    // nor does a limit of zero
      {"<0,000", std::nullopt},
      {"<1e-3", std::nullopt},  // no exponent
      {"<1.000,5", std::nullopt},
      {"<1,5,", std::nullopt},
      {"<.", std::nullopt},
      {"<1 2", std::nullopt},
      {"< 0.01 mg/l", std::nullopt},
      {"0.01<", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE("\"" + c.text + "\"");
    EXPECT_EQ(detectionLimit(c.text), c.limit);
  }
}

TEST(ValueReading, EachKindOfCell) {
  const struct {
    CellValue value;
    Kind kind;
    double number;
    std::string text;
  } kCases[] = {
      {CellValue::empty(), Kind::kEmpty, 0, ""},
      {CellValue::text(""), Kind::kEmpty, 0, ""},
      {CellValue::number(7.45), Kind::kNumber, 7.45, "7.45"},
      {CellValue::number(-0.2), Kind::kNumber, -0.2, "-0.2"},
      {CellValue::number(1e-5), Kind::kNumber, 1e-5, "1E-05"},
      // Numbers typed as text with a decimal point: PHREEQC reads them whole.
      {CellValue::text("7.45"), Kind::kNumber, 7.45, "7.45"},
      {CellValue::text(" +12 "), Kind::kNumber, 12, " +12 "},
      {CellValue::text("-.5"), Kind::kNumber, -0.5, "-.5"},
      {CellValue::text("2.5e-3"), Kind::kNumber, 0.0025, "2.5e-3"},
      {CellValue::text("7.45\n"), Kind::kNumber, 7.45, "7.45 "},
      {CellValue::text("<0.01"), Kind::kBelowLimit, 0.01, "<0.01"},
      {CellValue::text("< 0,01"), Kind::kBelowLimit, 0.01, "< 0,01"},
      // A decimal comma is read as a decimal point: the line holds that number.
      {CellValue::text("7,45"), Kind::kDecimalComma, 7.45, "7,45"},
      {CellValue::text("-0,5"), Kind::kDecimalComma, -0.5, "-0,5"},
      {CellValue::text(" 12,4 "), Kind::kDecimalComma, 12.4, " 12,4 "},
      {CellValue::text("1,234,5"), Kind::kNoNumber, 0, "1,234,5"},
      {CellValue::text("1.234,5"), Kind::kNoNumber, 0, "1.234,5"},
      {CellValue::text("1 234,5"), Kind::kNoNumber, 0, "1 234,5"},
      {CellValue::text(",5"), Kind::kNoNumber, 0, ",5"},
      {CellValue::text("7,"), Kind::kNoNumber, 0, "7,"},
      // Not detected, no limit given.
      {CellValue::text("n.d."), Kind::kNonDetect, 0, "n.d."},
      {CellValue::text("<LOD"), Kind::kNonDetect, 0, "<LOD"},
      {CellValue::text("n.d"), Kind::kNoNumber, 0, "n.d"},
      {CellValue::text("-"), Kind::kNoNumber, 0, "-"},
      {CellValue::text("N/A"), Kind::kNoNumber, 0, "N/A"},
      {CellValue::text("<-1"), Kind::kNoNumber, 0, "<-1"},
      {CellValue::text("   "), Kind::kNoNumber, 0, "   "},
      {CellValue::text("1e999"), Kind::kNoNumber, 0, "1e999"},  // beyond a double
      {CellValue::text("inf"), Kind::kNoNumber, 0, "inf"},
      {CellValue::text("0x10"), Kind::kNoNumber, 0, "0x10"},
      {CellValue::text("5 mg/l"), Kind::kNoNumber, 0, "5 mg/l"},
      {CellValue::boolean(true), Kind::kBoolean, 0, "TRUE"},
      {CellValue::boolean(false), Kind::kBoolean, 0, "FALSE"},
      {CellValue::error("#N/A"), Kind::kError, 0, "#N/A"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE("\"" + c.value.text() + "\"");
    const ValueReading reading = readValue(c.value);
    EXPECT_EQ(reading.kind, c.kind);
    EXPECT_DOUBLE_EQ(reading.number, c.number);
    EXPECT_EQ(reading.text, c.text);
  }
}

// Every spelling of "not detected" without a limit, in any case, with blanks anywhere; words
// near them are texts like any other.
TEST(ValueReading, NonDetectSpellings) {
  for (const std::string text :
       {"n.d.",  "N.D.",   " n. d. ", "<LOD",  "< LOD",    "<lod",     "<MDL",
        "< mdl", "<DL",    "ND",      "nd",    "b.d.l.",   "B.D.L.",   "BDL",
        "bdl",   "pod MD", "POD MD",  "podmd", "pod mejo", "Pod Mejo", "\tpod  mejo\t"}) {
    EXPECT_TRUE(nonDetected(text)) << text;
    EXPECT_EQ(readValue(CellValue::text(text)).kind, Kind::kNonDetect) << text;
  }
  for (const std::string text : {"n.d", "nd.", "<LOQ", "LOD", "<", "<0", "n.a.", "not detected",
                                 "pod mejo zaznavnosti", "NDx", "<LODD", ""}) {
    EXPECT_FALSE(nonDetected(text)) << text;
  }
}

TEST(ValueReading, DateIsNoNumber) {
  // 45386 is 2024-04-05; whatever LC_TIME prints for it is no number.
  const ValueReading reading = readValue(CellValue::date(45386, DateSystem::k1900));
  EXPECT_EQ(reading.kind, Kind::kNoNumber);
  EXPECT_EQ(reading.text, CellValue::date(45386, DateSystem::k1900).text());
}

}  // namespace
}  // namespace quenbrax
