#include "rows/row_number.h"

#include <gtest/gtest.h>

#include <clocale>
#include <optional>
#include <string>

#include "failure.h"
#include "scoped_locale.h"

namespace quenbrax {
namespace {

// The failure rowFromAnswer(answer) throws; nothing when the answer gives a row.
std::optional<Failure> failureOf(const std::string& answer) {
  try {
    rowFromAnswer(answer);
  } catch (const Failure& failure) {
    return failure;
  }
  return std::nullopt;
}

TEST(RowFromAnswer, ReadsTheLongestLeadingDecimalNumber) {
  const struct {
    std::string answer;
    std::int32_t row;
  } kCases[] = {
      {"12", 12},
      {"12abc", 12},
      {"1 2", 12},
      {"\t1\n2", 12},
      {" 7 ", 7},
      {"2.5", 2},
      {"3.5", 4},
      {"1.5", 2},
      {"-2.5", -2},
      {"-3.5", -4},
      {"0.5", 0},
      {".5", 0},
      {".51", 1},
      {"2.4999", 2},
      {"1e2", 100},
      {"1E2", 100},
      {"1.25e+1", 12},
      {"125e-1", 12},
      {"1e-400", 0},
      {"1e", 1},
      {"1e+", 1},
      {"1ex", 1},
      {"1e 2", 100},  // the blank is ignored
      {"", 0},        // Cancel: row 0, which the sheet refuses
      {"-3", -3},
      {"+4", 4},
      {"-0", 0},
      {"1,5", 1},
      {"1.2.3", 1},
      {"12\r3", 12},  // a carriage return is not ignored
      {"0x10", 0},
      {"010", 10},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483648},
      {"2147483646.5", 2147483646},
      {"00000000000000000000000000000012", 12},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(rowFromAnswer(c.answer), c.row) << "answer \"" << c.answer << "\"";
  }
}

// A typed answer that does not begin with a number names no row: the failure quotes it as typed.
// Only the empty answer (Cancel) gives row 0.
TEST(RowFromAnswer, FailsOnAnAnswerThatHoldsNoNumber) {
  const std::string kAnswers[] = {
      "abc",
      " x1",
      "   ",
      "-",
      ".",
      "+",
      "-.",
      "e5",
      "&H10",
      "inf",
      "nan",
      "\t\n",
      "\r12",
      "\xC4\x8Dtrnajst",  // UTF-8
  };
  for (const std::string& answer : kAnswers) {
    const std::optional<Failure> failure = failureOf(answer);
    ASSERT_TRUE(failure) << "answer \"" << answer << "\" gave a row";
    EXPECT_EQ(failure->code(), FailureCode::kCellOutOfRange) << answer;
    EXPECT_EQ(failure->description(),
              "The answer \"" + answer +
                  "\" holds no row number. Type the number of a row of the sheet \"analize\", "
                  "for example 12.");
  }
}

TEST(RowFromAnswer, FailsOutsideThe32BitRange) {
  const std::string kAnswers[] = {
      "2147483648", "-2147483649", "2147483647.5", "-2147483648.6",        "99999999999",
      "1e400",      "-1e400",      "1e10",         "1e999999999999999999",
  };
  for (const std::string& answer : kAnswers) {
    const std::optional<Failure> failure = failureOf(answer);
    ASSERT_TRUE(failure) << "answer \"" << answer << "\" gave a row";
    EXPECT_EQ(failure->code(), FailureCode::kRowNumberOutOfRange) << answer;
    EXPECT_NE(failure->description().find("\"" + answer + "\""), std::string::npos)
        << failure->description();
    EXPECT_NE(failure->description().find("is outside -2147483648 to 2147483647"),
              std::string::npos)
        << failure->description();
  }
}

// A locale whose decimal separator is a comma must not change how the answer is read.
TEST(RowFromAnswer, DoesNotDependOnTheLocale) {
  for (const char* name : {testing::kSloveneLocale, testing::kGermanLocale, "fr_FR.UTF-8"}) {
    const testing::ScopedLocale locale(LC_ALL, name);
    if (!locale.applied()) continue;
    EXPECT_EQ(rowFromAnswer("3.5"), 4) << name;
    EXPECT_EQ(rowFromAnswer("3,5"), 3) << name;
    return;
  }
  GTEST_SKIP() << "no locale with a decimal comma is installed";
}

}  // namespace
}  // namespace quenbrax
