/*
 * Pins down how parseRowNumber turns typed text into a 32-bit row. One table pairs answers with
 * the row they must give, another holds answers that must throw a Failure, and a last test parses
 * under a locale with a decimal comma. The loops put the answer into the message, so a failing
 * entry can be told from its neighbours.
 */
#include "conversion/row_number.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "failure.h"

namespace quenbrax {
namespace {

// Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4. The exponent counts before rounding,
// so 1.25e+1 is 12.5 and gives 12. Text with no leading number gives 0, not a failure.
TEST(ParseRowNumber, ReadsTheLongestLeadingDecimalNumber) {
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
      {"", 0},
      {"abc", 0},
      {"-", 0},
      {".", 0},
      {"+", 0},
      {"-3", -3},
      {"+4", 4},
      {"-0", 0},
      {"1,5", 1},
      {"1.2.3", 1},
      {"12\r3", 12},  // a carriage return is not ignored
      {"&H10", 0},
      {"0x10", 0},
      {"010", 10},
      {"inf", 0},
      {"nan", 0},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483648},
      {"2147483646.5", 2147483646},
      {"00000000000000000000000000000012", 12},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(parseRowNumber(c.answer), c.row) << "answer \"" << c.answer << "\"";
  }
}

// The limit applies to the rounded value: 2147483647.5 becomes 2147483648 and fails, while
// 2147483646.5 above rounds to 2147483646 and passes.
TEST(ParseRowNumber, FailsOutsideThe32BitRange) {
  const std::string kAnswers[] = {
      "2147483648", "-2147483649", "2147483647.5", "-2147483648.6",        "99999999999",
      "1e400",      "-1e400",      "1e10",         "1e999999999999999999",
  };
  for (const std::string& answer : kAnswers) {
    try {
      parseRowNumber(answer);
      ADD_FAILURE() << "answer \"" << answer << "\" gave a row";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.code(), FailureCode::kRowNumberOutOfRange) << answer;
      EXPECT_NE(failure.description().find("\"" + answer + "\""), std::string::npos)
          << failure.description();
      EXPECT_NE(failure.description().find("is outside -2147483648 to 2147483647"),
                std::string::npos)
          << failure.description();
    }
  }
}

// A locale whose decimal separator is a comma must not change how the answer is read.
TEST(ParseRowNumber, DoesNotDependOnTheLocale) {
  const char* chosen = nullptr;
  // setlocale returns null for a locale that is not installed, so the first available one is used.
  for (const char* name : {"sl_SI.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8"}) {
    if (std::setlocale(LC_ALL, name) != nullptr) {
      chosen = name;
      break;
    }
  }
  if (chosen == nullptr) GTEST_SKIP() << "no locale with a decimal comma is installed";
  const std::int32_t point = parseRowNumber("3.5");
  const std::int32_t comma = parseRowNumber("3,5");
  // The locale belongs to the whole process, so it is put back before anything else runs.
  std::setlocale(LC_ALL, "C");
  // Read with a decimal comma, the two results would be swapped: "3.5" would stop at 3 and "3,5"
  // would round to 4.
  EXPECT_EQ(point, 4) << chosen;
  EXPECT_EQ(comma, 3) << chosen;
}

}  // namespace
}  // namespace quenbrax
