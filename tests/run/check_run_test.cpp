#include "run/check_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "xlsx_fixture.h"
#include "zip_builder.h"

namespace quenbrax {
namespace {

using testing::TempDir;

struct CheckOutcome {
  std::vector<RowCheck> rows;  // in the order they were judged
  std::optional<Failure> failure;
};

CheckOutcome checkRows(const std::filesystem::path& workbook, std::string_view rows,
                       BelowLimit choice) {
  CheckOutcome outcome;
  outcome.failure = checkWorkbook(workbook, rows, choice,
                                  [&](const RowCheck& row) { outcome.rows.push_back(row); });
  return outcome;
}

// A check opens the workbook as a run does and stops at the first failure, with the run's
// number: nothing to read, a row outside the sheet, a cell the run refuses.
TEST(CheckRun, JudgesTheRowsOrStopsWithTheRunsFailure) {
  TempDir dir;
  testing::MinimalWorkbook parts;
  parts.sheetData =
      "<row r=\"2\"><c r=\"BE2\" t=\"inlineStr\"><is><t>&lt;0.01</t></is></c></row>"
      "<row r=\"3\"><c r=\"BE3\" t=\"e\"><v>#N/A</v></c></row>";
  testing::minimalWorkbook(parts).save(dir / "vzorci.xlsx");
  const struct {
    std::filesystem::path workbook;
    const char* rows;
    std::size_t rowsJudged;
    std::optional<FailureCode> failure;
  } kCases[] = {
      {dir / "vzorci.xlsx", "2", 1, std::nullopt},
      {dir / "vzorci.xlsx", " 2 ", 1, std::nullopt},
      {dir / "missing.xlsx", "2", 0, FailureCode::kWorkbookNotReadable},
      {dir / "vzorci.xlsx", "0", 0, FailureCode::kCellOutOfRange},
      {dir / "vzorci.xlsx", "abc", 0, FailureCode::kCellOutOfRange},
      {dir / "vzorci.xlsx", "3", 0, FailureCode::kCellHoldsError},
      // A list: its rows with data, in ascending order, up to the first failure; a row with an
      // error value is judged by that finding, as the list's file leaves it out.
      {dir / "vzorci.xlsx", "2, 1, 4-", 1, std::nullopt},
      {dir / "vzorci.xlsx", "2-3", 2, std::nullopt},
      {dir / "vzorci.xlsx", "2, 9-5", 0, FailureCode::kRowListInvalid},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.workbook.filename().string() + " " + c.rows);
    const CheckOutcome outcome = checkRows(c.workbook, c.rows, BelowLimit::kKeep);
    EXPECT_EQ(outcome.rows.size(), c.rowsJudged);
    ASSERT_EQ(outcome.failure.has_value(), c.failure.has_value());
    if (c.failure) {
      EXPECT_EQ(outcome.failure->code(), *c.failure);
    }
  }
  const CheckOutcome list = checkRows(dir / "vzorci.xlsx", "2-3", BelowLimit::kKeep);
  ASSERT_EQ(list.rows.size(), 2u);
  EXPECT_EQ(list.rows[1].row, 3);
  ASSERT_EQ(list.rows[1].findings.size(), 1u);
  EXPECT_EQ(list.rows[1].findings[0].cell, "BE3");
  EXPECT_EQ(list.rows[1].findings[0].kind, FindingKind::kErrorValueLeftOut);
  const CheckOutcome row2 = checkRows(dir / "vzorci.xlsx", "2", BelowLimit::kKeep);
  ASSERT_EQ(row2.rows.size(), 1u);
  EXPECT_EQ(row2.rows[0].row, 2);
  // The value below the limit, and what the row lacks: temperature, pH, the other major ions.
  std::vector<std::string> cells;
  for (const Finding& finding : row2.rows[0].findings) cells.push_back(finding.cell);
  EXPECT_EQ(cells, (std::vector<std::string>{"H2", "M2", "BE2", "BA2:DN2"}));
  cells.clear();
  const CheckOutcome halved = checkRows(dir / "vzorci.xlsx", "2", BelowLimit::kHalf);
  for (const Finding& finding : halved.rows[0].findings) cells.push_back(finding.cell);
  EXPECT_EQ(cells, (std::vector<std::string>{"H2", "M2", "BA2:DN2"}));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            1)
      << "a check writes nothing";
}

}  // namespace
}  // namespace quenbrax
