#include "phreeqc/output_naming.h"

#include <gtest/gtest.h>

#include <string>

#include "failure.h"

namespace quenbrax {
namespace {

TEST(FirstOutputPath, RemovesTheLastFiveCharactersAndAppendsPhrq) {
  const struct {
    std::string workbook;
    std::string output;
  } kCases[] = {
      {"/data/vzorci.xlsx", "/data/vzorci.phrq"},
      {"/data/analize.xls", "/data/analiz.phrq"},
      {"/data/vzorci.xlsm", "/data/vzorci.phrq"},
      {"vzorci.xlsx", "vzorci.phrq"},
      {"/d/abcde", "/d/.phrq"},
      {"/d/x.y.xlsx", "/d/x.y.phrq"},
      // Five code points of two bytes each: all ten bytes go.
      {"/d/a\u010D\u0161\u017E\u0107\u0111", "/d/a.phrq"},
      {"/d/\u010D\u0161\u017E\u0107\u0111.xlsx", "/d/\u010D\u0161\u017E\u0107\u0111.phrq"},
      // Three- and four-byte characters.
      {"/d/a\u20AC\u20AC\u20ACbc", "/d/a.phrq"},
      {"/d/a\U0001F600bcde", "/d/a.phrq"},
      // A byte that starts no UTF-8 sequence counts as one character.
      {"/d/ab\xFF\xFE\xC3xyz", "/d/ab\xFF.phrq"},
      {"/d/ab\xC3\xA9\xE2\x82", "/d/.phrq"},  // é, then a cut-off € as two characters
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(firstOutputPath(c.workbook).native(), c.output) << c.workbook;
  }
}

TEST(FirstOutputPath, FailsWhenTheCutWouldReachIntoTheFolder) {
  const std::string kWorkbooks[] = {
      "",       "abcd",     "/abc",     "/data/abcd", "/data/x.xl", "/d/\u010D\u0161\u017E\u0107",
      "/data/", "a/b/c/d/", "/data/a/",
  };
  for (const std::string& workbook : kWorkbooks) {
    try {
      firstOutputPath(workbook);
      ADD_FAILURE() << "\"" << workbook << "\" gave an output path";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.code(), FailureCode::kPathTooShort) << workbook;
      EXPECT_NE(failure.description().find("\"" + workbook + "\""), std::string::npos)
          << failure.description();
    }
  }
}

TEST(FinalOutputName, JoinsIdentifierAndRow) {
  const struct {
    std::string identifier;
    std::int32_t row;
    std::string name;
  } kCases[] = {
      {"V-7", 12, "ID_V-7-row_12.phrq"},
      {kNoIdentifier, 7, "ID_NoID-row_7.phrq"},
      {"17", 7, "ID_17-row_7.phrq"},
      {"a b", 0, "ID_a b-row_0.phrq"},
      {"x", -3, "ID_x-row_-3.phrq"},
      {"x", 2147483647, "ID_x-row_2147483647.phrq"},
      {"x", -2147483647 - 1, "ID_x-row_-2147483648.phrq"},
      {"a/b", 1, "ID_a/b-row_1.phrq"},  // the rename refuses it; the name stays literal
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(finalOutputName(c.identifier, c.row), c.name);
  }
}

}  // namespace
}  // namespace quenbrax
