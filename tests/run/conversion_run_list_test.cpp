// Whole runs whose answer is a list of rows: one file for the list or a file per row, on real
// workbooks written at test time, with a scripted host.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "conversion_fakes.h"
#include "failure.h"
#include "run/conversion_run.h"
#include "scripted_host.h"
#include "values/findings.h"
#include "xlsx_fixture.h"
#include "zip_builder.h"

namespace quenbrax {
namespace {

using testing::filesIn;
using testing::readFile;
using testing::ScriptedHost;
using testing::splitLines;
using testing::TempDir;
using testing::writeFile;
using testing::XlsxFixture;

// Analyses in rows 2, 3 and 5 (identifiers S2, S3, S5, a pH each), titles in row 1; row 4 holds
// only a cell the conversion does not read.
std::filesystem::path writeAnalyses(const std::filesystem::path& path) {
  XlsxFixture fixture(path);
  fixture.sheet("analize").text(1, 3, "ID").text(1, 13, "pH");
  for (int row : {2, 3, 5}) {
    fixture.text(row, 3, "S" + std::to_string(row)).number(row, 13, 7 + row / 10.0);
  }
  fixture.text(4, 7, "not read");
  fixture.save();
  return path;
}

// What a run of `answer` leaves in a copy of the analyses' folder: the run and its host.
struct Ran {
  std::vector<std::filesystem::path> filesLeft;
  ScriptedHost host;
};

// The file a single row's run gives for `row`.
std::string singleRowFile(int row) {
  TempDir dir;
  const std::filesystem::path workbook = writeAnalyses(dir / "vzorci.xlsx");
  ScriptedHost host(workbook, std::to_string(row));
  ConversionRun run;
  run.run(host);
  EXPECT_FALSE(host.failure);
  return readFile(*run.outputLeft());
}

std::string solutionOf(int row) {
  std::string file = singleRowFile(row);
  const std::string header = "Database minteq.v4.dat\r\nSolution 1\r\n";
  EXPECT_EQ(file.rfind(header, 0), 0u);
  return "Solution " + std::to_string(row) + "\r\n" + file.substr(header.size());
}

TEST(ConversionRunList, AListGivesOneFileNamedAfterTheRowsWritten) {
  TempDir dir;
  const std::filesystem::path workbook = writeAnalyses(dir / "vzorci.xlsx");
  ScriptedHost host(workbook, "2-6");
  ConversionRun run;
  run.run(host);

  EXPECT_FALSE(host.failure) << host.failure->description();
  EXPECT_EQ(filesIn(dir.path()), (std::set<std::string>{"vzorci.xlsx", "rows_2-5.phrq"}));
  EXPECT_EQ(run.filesLeft(), std::vector<std::filesystem::path>{dir / "rows_2-5.phrq"});
  EXPECT_EQ(host.filesReported, run.filesLeft()) << "the closing message names the file";
  EXPECT_EQ(readFile(dir / "rows_2-5.phrq"),
            "Database minteq.v4.dat\r\n# Prazne vrstice / Empty rows left out: 4, 6\r\n" +
                solutionOf(2) + "\r\n" + solutionOf(3) + "\r\n" + solutionOf(5));
  EXPECT_EQ(host.emptyRowsNote, "Prazne vrstice / Empty rows left out: 4, 6");
  EXPECT_EQ(host.count("showProgress"), 5);
  EXPECT_EQ(host.progress.back(), std::make_pair(std::int64_t{5}, std::int64_t{5}));
  EXPECT_EQ(host.calls.back(), "endProgram");
}

TEST(ConversionRunList, OpenRangesAndRowsWithoutData) {
  const struct {
    std::string answer;
    std::string fileLeft;
    std::string emptyRowsNote;
    std::int64_t rowsAsked;  // as the progress says it; 0 for a list whose end is not known
  } kCases[] = {
      {"3-", "rows_3-5.phrq", "Prazne vrstice / Empty rows left out: 4", 0},
      {"5, 2", "rows_2-5.phrq", "", 2},
      {"3,3, 3-3", "rows_3-3.phrq", "", 1},
      // No row with data: the file keeps its first name, holding the database and comment lines.
      {"6-9", "vzorci.phrq", "Prazne vrstice / Empty rows left out: 6-9", 4},
      {"6-", "vzorci.phrq", "", 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.answer);
    TempDir dir;
    const std::filesystem::path workbook = writeAnalyses(dir / "vzorci.xlsx");
    ScriptedHost host(workbook, c.answer);
    ConversionRun run;
    run.run(host);
    EXPECT_FALSE(host.failure) << host.failure->description();
    EXPECT_EQ(filesIn(dir.path()), (std::set<std::string>{"vzorci.xlsx", c.fileLeft}));
    const std::vector<std::string> lines = splitLines(readFile(dir / c.fileLeft));
    ASSERT_GE(lines.size(), 1u);
    EXPECT_EQ(lines[0], "Database minteq.v4.dat");
    if (c.emptyRowsNote.empty()) {
      EXPECT_TRUE(lines.size() == 1 || lines[1].starts_with("Solution ")) << lines[1];
    } else {
      ASSERT_GE(lines.size(), 2u);
      EXPECT_EQ(lines[1], "# " + c.emptyRowsNote) << "the comment after the database line";
    }
    EXPECT_EQ(host.emptyRowsNote, c.emptyRowsNote);
    EXPECT_EQ(host.count("noteEmptyRows"), c.emptyRowsNote.empty() ? 0 : 1);
    if (!host.progress.empty()) EXPECT_EQ(host.progress.back().second, c.rowsAsked);
  }
}

// Each row of a list is checked as it is written, under the prompt's choice; the rows with
// findings are shown once the file is named. After a stop nothing is shown.
TEST(ConversionRunList, TheRowsWrittenAreCheckedUnderTheChoice) {
  const struct {
    BelowLimit choice;
    ListOutput output;
    std::int64_t stopAfter;
    std::vector<int> rowsWithFindings;
  } kCases[] = {
      {BelowLimit::kKeep, ListOutput::kOneFile, 0, {3, 5}},
      {BelowLimit::kKeep, ListOutput::kFilePerRow, 0, {3, 5}},
      {BelowLimit::kHalf, ListOutput::kOneFile, 0, {}},
      {BelowLimit::kKeep, ListOutput::kOneFile, 3, {}},
  };
  for (const auto& c : kCases) {
    TempDir dir;
    {
      XlsxFixture fixture(dir / "vzorci.xlsx");
      fixture.sheet("analize");
      for (int row : {2, 3, 5}) fixture.text(row, 3, "S" + std::to_string(row)).soundAnalysis(row);
      fixture.text(3, 53, "<0.01").text(5, 68, "<3");
      fixture.save();
    }
    ScriptedHost host(dir / "vzorci.xlsx", "2-5");
    host.belowLimit = c.choice;
    host.stopAfterRowsDone = c.stopAfter;
    ConversionRun run(platformFileSystem(), c.output);
    run.run(host);
    EXPECT_FALSE(host.failure);
    std::vector<int> rows;
    for (const RowCheck& check : host.shownFindings) rows.push_back(check.row);
    EXPECT_EQ(rows, c.rowsWithFindings);
    EXPECT_EQ(host.count("reportDone"), c.stopAfter == 0 ? 1 : 0)
        << "no closing message after a stop";
  }
  // Of many rows with findings the first kMostRowsWithFindingsShown are kept to show, and the
  // rest counted: what the run holds does not grow with the list.
  {
    TempDir many;
    {
      XlsxFixture fixture(many / "vzorci.xlsx");
      fixture.sheet("analize");
      for (int row = 2; row <= 104; ++row) fixture.text(row, 68, "<3");
      fixture.save();
    }
    ScriptedHost host(many / "vzorci.xlsx", "2-");
    ConversionRun().run(host);
    EXPECT_FALSE(host.failure);
    ASSERT_EQ(host.shownFindings.size(), kMostRowsWithFindingsShown);
    EXPECT_EQ(host.shownFindings.front().row, 2);
    EXPECT_EQ(host.shownFindings.back().row, 101);
    EXPECT_EQ(host.findingsNotShown, 3);
  }

  // Half the limit is written for the list as for a single row.
  TempDir dir;
  {
    XlsxFixture fixture(dir / "vzorci.xlsx");
    fixture.sheet("analize").text(2, 3, "S2").text(2, 68, "<3").text(3, 3, "S3");
    fixture.save();
  }
  ScriptedHost host(dir / "vzorci.xlsx", "2-3");
  host.belowLimit = BelowLimit::kHalf;
  ConversionRun().run(host);
  EXPECT_NE(readFile(dir / "rows_2-3.phrq").find("\r\nMn 1.5 ug/l # <3\r\n"), std::string::npos);
}

TEST(ConversionRunList, ATakenFinalNameLeavesTheListUnderItsFirstName) {
  TempDir dir;
  const std::filesystem::path workbook = writeAnalyses(dir / "vzorci.xlsx");
  writeFile(dir / "rows_2-3.phrq", "kept as it was");
  ScriptedHost host(workbook, "2-3");
  ConversionRun run;
  run.run(host);
  EXPECT_FALSE(host.failure);
  EXPECT_EQ(readFile(dir / "rows_2-3.phrq"), "kept as it was");
  EXPECT_EQ(run.filesLeft(), std::vector<std::filesystem::path>{dir / "vzorci.phrq"});
  EXPECT_EQ(readFile(dir / "vzorci.phrq"),
            "Database minteq.v4.dat\r\n" + solutionOf(2) + "\r\n" + solutionOf(3));
}

// A list that cannot be read fails before anything is written; a failure in the middle of a list
// stops it there and leaves what was written under the first name.
TEST(ConversionRunList, FailuresStopTheListAndKeepWhatWasWritten) {
  TempDir dir;
  testing::MinimalWorkbook parts;
  parts.sheetData =
      "<row r=\"2\"><c r=\"C2\" t=\"inlineStr\"><is><t>A</t></is></c></row>"
      "<row r=\"3\"><c r=\"C3\" t=\"inlineStr\"><is><t>B</t></is></c>"
      "<c r=\"BE3\" t=\"e\"><v>#N/A</v></c></row>"
      "<row r=\"4\"><c r=\"C4\" t=\"inlineStr\"><is><t>C</t></is></c></row>";
  testing::minimalWorkbook(parts).save(dir / "vzorci.xlsx");
  const struct {
    std::string answer;
    FailureCode code;
    std::string named;  // in the description
    std::string left;   // the start of what vzorci.phrq holds
  } kCases[] = {
      {"2, 9-5", FailureCode::kRowListInvalid, "\"2, 9-5\"", ""},
      {"2, 0", FailureCode::kRowListInvalid, "row 0", ""},
      {"2-4", FailureCode::kCellHoldsError, "Cell BE3 ",
       "Database minteq.v4.dat\r\nSolution 2\r\nunits mg/l\r\n\r\n# ID: A \r\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.answer);
    ScriptedHost host(dir / "vzorci.xlsx", c.answer);
    ConversionRun run;
    run.run(host);
    ASSERT_TRUE(host.failure);
    EXPECT_EQ(host.failure->code(), c.code);
    EXPECT_NE(host.failure->description().find(c.named), std::string::npos)
        << host.failure->description();
    EXPECT_EQ(filesIn(dir.path()), (std::set<std::string>{"vzorci.xlsx", "vzorci.phrq"}));
    const std::string left = readFile(dir / "vzorci.phrq");
    EXPECT_EQ(left.substr(0, c.left.size()), c.left);
    if (c.left.empty()) EXPECT_EQ(left, "");
    if (c.code == FailureCode::kCellHoldsError) {
      EXPECT_NE(left.find("\r\nSolution 3\r\n"), std::string::npos);
      EXPECT_EQ(left.find("Solution 4"), std::string::npos);
    }
  }
}

TEST(ConversionRunList, StoppingKeepsTheRowsWrittenUnderTheFirstNameAndSaysSo) {
  TempDir dir;
  const std::filesystem::path workbook = writeAnalyses(dir / "vzorci.xlsx");
  ScriptedHost host(workbook, "2-5");
  host.stopAfterRowsDone = 2;
  ConversionRun run;
  run.run(host);
  EXPECT_FALSE(host.failure);
  EXPECT_EQ(filesIn(dir.path()), (std::set<std::string>{"vzorci.xlsx", "vzorci.phrq"}));
  EXPECT_EQ(readFile(dir / "vzorci.phrq"),
            "Database minteq.v4.dat\r\n" + solutionOf(2) + "\r\n" + solutionOf(3));
  EXPECT_EQ(host.stoppedReport, "Pretvorba ustavljena / Conversion stopped: 2 rows written to " +
                                    (dir / "vzorci.phrq").string() +
                                    ", which keeps its first name.");
  EXPECT_EQ(host.progress.size(), 2u) << "stopped after the row the user stopped at";
  const std::vector<std::string> tail(host.calls.end() - 3, host.calls.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"hideWorkbook", "reportStopped", "endProgram"}));
}

TEST(ConversionRunList, EachRowItsOwnFileAsASingleRowGivesIt) {
  TempDir dir;
  const std::filesystem::path workbook = writeAnalyses(dir / "vzorci.xlsx");
  ScriptedHost host(workbook, "2-6");
  ConversionRun run(platformFileSystem(), ListOutput::kFilePerRow);
  run.run(host);
  EXPECT_FALSE(host.failure) << host.failure->description();
  EXPECT_EQ(filesIn(dir.path()), (std::set<std::string>{"vzorci.xlsx", "ID_S2-row_2.phrq",
                                                        "ID_S3-row_3.phrq", "ID_S5-row_5.phrq"}));
  EXPECT_EQ(run.filesLeft(),
            (std::vector<std::filesystem::path>{dir / "ID_S2-row_2.phrq", dir / "ID_S3-row_3.phrq",
                                                dir / "ID_S5-row_5.phrq"}));
  EXPECT_EQ(host.filesReported, run.filesLeft()) << "the closing message names every file";
  for (int row : {2, 3, 5}) {
    EXPECT_EQ(
        readFile(dir / ("ID_S" + std::to_string(row) + "-row_" + std::to_string(row) + ".phrq")),
        singleRowFile(row))
        << row;
  }
  EXPECT_EQ(host.emptyRowsNote, "Prazne vrstice / Empty rows left out: 4, 6");
}

// A row's file that keeps the first name because its own name is taken is never replaced by the
// next row's: the run stops there. When no row follows, it is simply left, as a single row's.
TEST(ConversionRunList, EachRowStopsBeforeReplacingAFileThatKeptTheFirstName) {
  const struct {
    std::string answer;
    bool fails;
    std::set<std::string> files;
  } kCases[] = {
      {"2-5", true, {"vzorci.xlsx", "ID_S2-row_2.phrq", "ID_S3-row_3.phrq", "vzorci.phrq"}},
      {"2-3", false, {"vzorci.xlsx", "ID_S2-row_2.phrq", "ID_S3-row_3.phrq", "vzorci.phrq"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.answer);
    TempDir dir;
    const std::filesystem::path workbook = writeAnalyses(dir / "vzorci.xlsx");
    writeFile(dir / "ID_S3-row_3.phrq", "kept as it was");
    ScriptedHost host(workbook, c.answer);
    ConversionRun run(platformFileSystem(), ListOutput::kFilePerRow);
    run.run(host);
    EXPECT_EQ(filesIn(dir.path()), c.files);
    EXPECT_EQ(readFile(dir / "ID_S3-row_3.phrq"), "kept as it was");
    EXPECT_EQ(readFile(dir / "vzorci.phrq"), singleRowFile(3));
    EXPECT_EQ(run.outputLeft(), dir / "vzorci.phrq");
    ASSERT_EQ(host.failure.has_value(), c.fails);
    if (c.fails) {
      EXPECT_EQ(host.failure->code(), FailureCode::kFirstNameHeld);
      EXPECT_EQ(host.failure->number(), 24);
      const std::string description = host.failure->description();
      EXPECT_EQ(description.rfind("Row 5 was not converted: its file would replace " +
                                      (dir / "vzorci.phrq").string() + ", which holds row 3",
                                  0),
                0u)
          << description;
    }
  }
}

}  // namespace
}  // namespace quenbrax
