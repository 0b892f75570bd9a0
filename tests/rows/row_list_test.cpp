#include "rows/row_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "failure.h"
#include "rows/row_number.h"

namespace quenbrax {
namespace {

constexpr int kLastRow = 1048576;

// Answers without a comma and without a hyphen right after a digit are one row number, read as
// they always were; the rest are lists.
TEST(RowListAnswer, OnlyACommaOrAHyphenAfterADigitMakesAList) {
  const struct {
    std::string answer;
    std::int32_t row;  // the row number a single answer keeps
  } kSingleAnswers[] = {
      {"12", 12},    {"1 2", 12},    {"12abc", 12}, {"2.5", 2}, {"+9", 9},
      {"1e2", 100},  {"-3", -3},     {"1e-2", 0},   {"", 0},    {"12a-3", 12},
      {"1.5e-1", 0}, {"12\r-3", 12}, {" - 3", -3},
  };
  for (const auto& c : kSingleAnswers) {
    EXPECT_FALSE(isRowListAnswer(c.answer)) << "\"" << c.answer << "\"";
    EXPECT_EQ(rowFromAnswer(c.answer), c.row) << "\"" << c.answer << "\"";
  }
  // Single answers without a number fail as they always did, not as lists.
  for (const std::string answer : {"abc", "-", "a-3", "--3"}) {
    EXPECT_FALSE(isRowListAnswer(answer)) << "\"" << answer << "\"";
    try {
      rowFromAnswer(answer);
      ADD_FAILURE() << "\"" << answer << "\" gave a row";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.code(), FailureCode::kCellOutOfRange) << answer;
    }
  }
  const std::string kListAnswers[] = {
      "2-5, 9", "2,3", "12-", "1 -3", "1 2 - 3", "2.5-3", ",", "12,", "1,5", "\t7\n-8", "a,b",
  };
  for (const std::string& answer : kListAnswers) {
    EXPECT_TRUE(isRowListAnswer(answer)) << "\"" << answer << "\"";
  }
}

TEST(RowListAnswer, ReadsRowsRangesAndOpenRanges) {
  const struct {
    std::string answer;
    std::vector<RowRange> ranges;
    bool open;
    std::string text;
  } kCases[] = {
      {"2-5, 9", {{2, 5}, {9, 9}}, false, "2-5, 9"},
      {" 2 - 5 ,\t9\n", {{2, 5}, {9, 9}}, false, "2-5, 9"},
      {"9, 2-5", {{2, 5}, {9, 9}}, false, "2-5, 9"},
      {"3,3,3", {{3, 3}}, false, "3"},
      {"3, 2-4, 3", {{2, 4}}, false, "2-4"},
      {"2-5,4-8", {{2, 8}}, false, "2-8"},
      {"2-5,6", {{2, 6}}, false, "2-6"},
      {"2-5,7", {{2, 5}, {7, 7}}, false, "2-5, 7"},
      {"5-5", {{5, 5}}, false, "5"},
      {"007,8", {{7, 8}}, false, "7-8"},
      {"12-", {{12, kLastRow}}, true, "12-"},
      {"2-5, 30-, 40-50", {{2, 5}, {30, kLastRow}}, true, "2-5, 30-"},
      {"30-, 28-29", {{28, kLastRow}}, true, "28-"},
      {"40-, 30-", {{30, kLastRow}}, true, "30-"},
      {"2-, 5", {{2, kLastRow}}, true, "2-"},
      {"1-1048576", {{1, kLastRow}}, false, "1-1048576"},
      {"1048576,1", {{1, 1}, {kLastRow, kLastRow}}, false, "1, 1048576"},
      {"1048576-", {{kLastRow, kLastRow}}, true, "1048576-"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE("\"" + c.answer + "\"");
    ASSERT_TRUE(isRowListAnswer(c.answer));
    const RowList list = parseRowList(c.answer);
    EXPECT_EQ(list.ranges(), c.ranges);
    EXPECT_EQ(list.endsOpen(), c.open);
    EXPECT_EQ(list.text(), c.text);
  }
}

// A range typed with an en dash or an em dash, as word processors and many keyboards type it,
// and items separated by semicolons are lists as with a hyphen and commas; a dash that does not
// stand between two numbers keeps the answer what it was.
TEST(RowListAnswer, DashesBetweenNumbersAndSemicolonsAreListsToo) {
  const struct {
    std::string answer;
    std::vector<RowRange> ranges;
  } kLists[] = {
      {"2\u20135", {{2, 5}}},      {"2\u20145", {{2, 5}}},
      {"2 \u2013 5", {{2, 5}}},    {"2;3", {{2, 3}}},
      {"2-5;7", {{2, 5}, {7, 7}}}, {"2\u20135; 9, 11-12", {{2, 5}, {9, 9}, {11, 12}}},
  };
  for (const auto& c : kLists) {
    SCOPED_TRACE("\"" + c.answer + "\"");
    ASSERT_TRUE(isRowListAnswer(c.answer));
    EXPECT_EQ(parseRowList(c.answer).ranges(), c.ranges);
  }
  // Not between two numbers: one row, read as always.
  for (const std::string answer : {"12\u2013", "\u20133", "12\u2013x"}) {
    EXPECT_FALSE(isRowListAnswer(answer)) << answer;
  }
  EXPECT_EQ(rowFromAnswer("12\u2013"), 12);
  // A semicolon is an item's end as a comma is: an empty item fails the same way.
  for (const std::string answer : {"2;", "2;;3", "2,;3"}) {
    ASSERT_TRUE(isRowListAnswer(answer)) << answer;
    try {
      parseRowList(answer);
      ADD_FAILURE() << answer << " was read";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.code(), FailureCode::kRowListInvalid) << answer;
      EXPECT_NE(failure.description().find("holds an empty item"), std::string::npos);
    }
  }
  // The description quotes the answer as typed.
  try {
    parseRowList("9\u20135");
    ADD_FAILURE() << "9-5 was read";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.description().rfind("The row list \"9\u20135\" holds the range 9-5", 0), 0u)
        << failure.description();
  }
}

// A row named twice is one row, so no list holds more rows than a sheet has.
TEST(RowListAnswer, RowsNamedTwiceCountOnce) {
  const struct {
    std::string answer;
    std::int64_t rows;
  } kCases[] = {
      {"2-5, 9", 5},
      {"3,3,3", 1},
      {"1-1048576", kLastRow},
      {"1-1048576, 1-1048576, 12", kLastRow},
      {"1-600000, 500000-1048576", kLastRow},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(parseRowList(c.answer).rowCount(), c.rows) << c.answer;
  }
}

TEST(RowListAnswer, FailingListsSayWhatIsWrong) {
  const struct {
    std::string answer;
    std::string says;
  } kCases[] = {
      {"0, 5", "names row 0, outside 1 to 1048576"},
      {"5, 0-3", "names row 0, outside 1 to 1048576"},
      {"2-1048577", "names row 1048577, outside 1 to 1048576"},
      {"1048577-", "names row 1048577, outside 1 to 1048576"},
      {"99999999999999999999,1", "names row 99999999999999999999, outside 1 to 1048576"},
      {"9-5", "holds the range 9-5, whose first row is greater than its last; write it as 5-9"},
      {"2, 1048576-1", "holds the range 1048576-1, whose first row is greater than its last"},
      {"2,,3", "holds an empty item"},
      {"2,", "holds an empty item"},
      {",2", "holds an empty item"},
      {",", "holds an empty item"},
      {"2-5-7", "holds \"2-5-7\", which is neither a row number nor a range"},
      {"5--", "holds \"5--\", which is neither a row number nor a range"},
      {"2.5-3", "holds \"2.5-3\", which is neither a row number nor a range"},
      {"-3, 4", "holds \"-3\", which is neither a row number nor a range"},
      {"+9, 10", "holds \"+9\""},
      {"1e2, 3", "holds \"1e2\""},
      {"a, b", "holds \"a\""},
      {"2-x", "holds \"2-x\""},
      {"2, 3\r", "holds \"3\r\""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE("\"" + c.answer + "\"");
    ASSERT_TRUE(isRowListAnswer(c.answer));
    try {
      parseRowList(c.answer);
      ADD_FAILURE() << "the list was read";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.code(), FailureCode::kRowListInvalid);
      EXPECT_EQ(failure.number(), 31);
      EXPECT_EQ(failure.description().rfind("The row list \"" + c.answer + "\" ", 0), 0u)
          << failure.description();
      EXPECT_NE(failure.description().find(c.says), std::string::npos) << failure.description();
    }
  }
}

TEST(RowList, BuiltInAscendingOrderJoinsWhatContinues) {
  RowList list;
  for (const RowRange rows :
       {RowRange{2, 2}, RowRange{3, 5}, RowRange{7, 7}, RowRange{8, 8}, RowRange{10, 1048576}}) {
    list.append(rows);
  }
  EXPECT_EQ(list.ranges(), (std::vector<RowRange>{{2, 5}, {7, 8}, {10, 1048576}}));
  EXPECT_FALSE(list.endsOpen());
  EXPECT_EQ(list.text(), "2-5, 7-8, 10-1048576");
  EXPECT_EQ(list.rowCount(), 4 + 2 + 1048567);
  EXPECT_TRUE(RowList().empty());
  EXPECT_EQ(RowList().text(), "");
}

}  // namespace
}  // namespace quenbrax
