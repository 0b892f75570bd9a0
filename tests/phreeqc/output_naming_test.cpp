#include "phreeqc/output_naming.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "failure.h"
#include "files/path_text.h"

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
      // Five code points of two bytes each (of one UTF-16 unit each on Windows): all of them go.
      {"/d/a\u010D\u0161\u017E\u0107\u0111", "/d/a.phrq"},
      {"/d/\u010D\u0161\u017E\u0107\u0111.xlsx", "/d/\u010D\u0161\u017E\u0107\u0111.phrq"},
      // Three- and four-byte characters (a surrogate pair on Windows).
      {"/d/a\u20AC\u20AC\u20ACbc", "/d/a.phrq"},
      {"/d/a\U0001F600bcde", "/d/a.phrq"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(firstOutputPath(pathOfText(c.workbook)).native(), pathOfText(c.output).native())
        << c.workbook;
  }
}

#ifdef _WIN32
// A Windows file name is UTF-16, whose units need not pair: a lone surrogate is one character.
TEST(FirstOutputPath, CountsALoneSurrogateAsOneCharacter) {
  const struct {
    std::wstring workbook;
    std::wstring output;
  } kCases[] = {
      {L"/d/ab\xD800xyz", L"/d/a.phrq"},
      {L"/d/abc\xDC00\xD800yz", L"/d/ab.phrq"},
      {L"/d/a\xD83D\xDE00"
       L"bcde",
       L"/d/a.phrq"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(firstOutputPath(c.workbook).native(), c.output);
  }
}
#else
// A POSIX file name is bytes: a byte that starts no UTF-8 sequence counts as one character.
TEST(FirstOutputPath, CountsAByteThatStartsNoSequenceAsOneCharacter) {
  const struct {
    std::string workbook;
    std::string output;
  } kCases[] = {
      {"/d/ab\xFF\xFE\xC3xyz", "/d/ab\xFF.phrq"},
      {"/d/ab\xC3\xA9\xE2\x82", "/d/.phrq"},  // é, then a cut-off € as two characters
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(firstOutputPath(c.workbook).native(), c.output) << c.workbook;
  }
}
#endif

TEST(FirstOutputPath, FailsWhenTheCutWouldReachIntoTheFolder) {
  const std::string kWorkbooks[] = {
      "",       "abcd",     "/abc",     "/data/abcd", "/data/x.xl", "/d/\u010D\u0161\u017E\u0107",
      "/data/", "a/b/c/d/", "/data/a/",
  };
  for (const std::string& workbook : kWorkbooks) {
    try {
      firstOutputPath(pathOfText(workbook));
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
      // What no file name on Linux or Windows may hold becomes "_"; the rest stays literal.
      {"PV-10/2026", 34, "ID_PV-10_2026-row_34.phrq"},
      {"a\\b:c*d?e\"f<g>h|i", 1, "ID_a_b_c_d_e_f_g_h_i-row_1.phrq"},
      {std::string("t\tu\x01v\x7Fw\0x", 9), 1, "ID_t_u_v_w_x-row_1.phrq"},
      {"Iška & co; 'x' (1) #2", 1, "ID_Iška & co; 'x' (1) #2-row_1.phrq"},
      {"..", 1, "ID_..-row_1.phrq"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(finalOutputName(c.identifier, c.row), c.name);
  }
}

TEST(RowListOutputName, NamesTheWorkbookAndTheRows) {
  EXPECT_EQ(rowListOutputName("/data/vzorci.xlsx", 2, 24), "vzorci_rows_2-24.phrq");
  EXPECT_EQ(rowListOutputName("/data/meritve čšž/Vzorci 2026.xlsm", 3, 3),
            "Vzorci 2026_rows_3-3.phrq");
  EXPECT_EQ(rowListOutputName("/data/a.b.xlsx", 1, 1048576), "a.b_rows_1-1048576.phrq");
}

TEST(NumberedName, PutsTheNumberBeforeTheExtension) {
  EXPECT_EQ(numberedName("ID_V-7-row_12.phrq", 2), "ID_V-7-row_12 (2).phrq");
  EXPECT_EQ(numberedName("vzorci_rows_2-24.phrq", 10), "vzorci_rows_2-24 (10).phrq");
  EXPECT_EQ(numberedPath("/data/vzorci.phrq", 3), std::filesystem::path("/data/vzorci (3).phrq"));
  EXPECT_EQ(numberedPath("/data/meritve čšž/Vzorci pitne vode.phrq", 2),
            std::filesystem::path("/data/meritve čšž/Vzorci pitne vode (2).phrq"));
}

}  // namespace
}  // namespace quenbrax
