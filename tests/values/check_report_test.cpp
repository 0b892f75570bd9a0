/*
 * Pins the tab-separated text made from a row's check, using RowCheck values filled by hand, so
 * that neither a sheet nor the checks themselves take part.
 */
#include "values/check_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quenbrax {
namespace {

TEST(CheckReport, HeaderThenTheBalanceLineThenOneLinePerFinding) {
  EXPECT_EQ(checkReportHeader(), "row\tion balance %\tcell\ttext\tfinding");

  RowCheck check;
  check.row = 7;
  check.ionBalance = -12.345;
  // Neither the kind nor column 57 reaches the line; the cell, the text and the two wordings,
  // joined by "; ", do.
  check.findings.push_back({FindingKind::kNoNumber, 57, "BE7", "n.d.\tx", "reads none", "fix"});
  check.findings.push_back(
      {FindingKind::kIonBalance, 0, "BA7:DN7", "-12.35 %", "beyond", "check the ions"});
  EXPECT_EQ(checkReportLines(check), (std::vector<std::string>{
                                         "7\t-12.35\t\t\t",
                                         "7\t\tBE7\tn.d. x\treads none; fix",  // the tab a blank
                                         "7\t\tBA7:DN7\t-12.35 %\tbeyond; check the ions",
                                     }));
}

TEST(CheckReport, RowWithoutFigureOrFindingsIsOneLineOfFiveFields) {
  RowCheck check;
  check.row = 1048576;
  EXPECT_EQ(checkReportLines(check), std::vector<std::string>{"1048576\t\t\t\t"});
  check.ionBalance = 0.001;
  // 0.001 rounds to 0.00 yet still fills its field, unlike the unset balance above.
  EXPECT_EQ(checkReportLines(check), std::vector<std::string>{"1048576\t0.00\t\t\t"});
}

}  // namespace
}  // namespace quenbrax
