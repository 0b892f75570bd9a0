#include "run/conversion_run.h"

#include <gtest/gtest.h>
#if !defined(_WIN32)
#include <unistd.h>
#endif

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iterator>
#include <new>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "conversion_fakes.h"
#include "failure.h"
#include "open_counting_file_system.h"
#include "scripted_host.h"
#include "xlsx_fixture.h"
#include "zip_builder.h"

namespace quenbrax {
namespace {

using testing::filesIn;
using testing::kRow12Output;
using testing::readFile;
using testing::ScriptedHost;
using testing::splitLines;
using testing::TempDir;
using testing::writeFile;
using testing::XlsxFixture;

// The platform's file system with injected faults and a log of what the run did with it.
class FaultyFileSystem : public testing::ForwardingFileSystem {
 public:
  bool refuseCreation = false;
  int failOnWrite = 0;  // 1-based; 0: never
  bool failOnClose = false;
  std::vector<std::string> log;

  std::unique_ptr<HeldFile> openForReading(const std::filesystem::path& path) override {
    log.push_back("openForReading");
    return std::make_unique<LoggedHeldFile>(platformFileSystem().openForReading(path), log);
  }
  std::unique_ptr<WritableFile> createForWriting(const std::filesystem::path& path) override {
    log.push_back("createForWriting");
    if (refuseCreation) {
      throw Failure(FailureCode::kOutputNotCreated, "fake: " + path.string() + " refused");
    }
    return std::make_unique<FaultyFile>(platformFileSystem().createForWriting(path), *this);
  }
  RenameResult renameNoReplace(const std::filesystem::path& from,
                               const std::string& newName) override {
    log.push_back("renameNoReplace");
    return platformFileSystem().renameNoReplace(from, newName);
  }

 private:
  class LoggedHeldFile : public HeldFile {
   public:
    LoggedHeldFile(std::unique_ptr<HeldFile> file, std::vector<std::string>& log)
        : file_(std::move(file)), log_(log) {}
    void close() override {
      log_.push_back("closeHeldFile");
      file_->close();
    }
    bool isSameFileAs(const std::filesystem::path& path) const override {
      return file_->isSameFileAs(path);
    }

   private:
    std::unique_ptr<HeldFile> file_;
    std::vector<std::string>& log_;
  };

  class FaultyFile : public WritableFile {
   public:
    FaultyFile(std::unique_ptr<WritableFile> file, FaultyFileSystem& fs)
        : file_(std::move(file)), fs_(fs) {}
    void write(std::string_view bytes) override {
      if (fs_.failOnWrite > 0 && ++writes_ >= fs_.failOnWrite) {
        throw Failure(FailureCode::kOutputWriteFailed, "fake: the disk is full");
      }
      file_->write(bytes);
    }
    void close() override {
      fs_.log.push_back("closeOutput");
      if (fs_.failOnClose) {
        throw Failure(FailureCode::kOutputWriteFailed, "fake: closing failed");
      }
      file_->close();
    }

   private:
    std::unique_ptr<WritableFile> file_;
    FaultyFileSystem& fs_;
    int writes_ = 0;
  };
};

const char kFourFixedLines[] = "Database minteq.v4.dat\r\nSolution 1\r\nunits mg/l\r\n\r\n";

// A workbook with a header row and the sample row 12 of kRow12Output.
std::filesystem::path writeExample(const std::filesystem::path& path) {
  XlsxFixture fixture(path);
  fixture.sheet("analize")
      .text(1, 3, "ID")
      .text(1, 13, "pH")
      .text(12, 3, "V-7")
      .number(12, 13, 7.45)
      .number(12, 53, 0.12)
      .number(12, 68, 3);
  fixture.save();
  return path;
}

// The choice given with the row goes to the writer; the row is then checked, and the closing
// message names the file and shows the findings once the file is written and named, before the
// program ends. After a failure there is no closing message.
TEST(ConversionRun, WritesByTheChosenBelowLimitAndShowsTheFindingsAfterTheFileIsNamed) {
  TempDir dir;
  XlsxFixture fixture(dir / "vzorci.xlsx");
  fixture.sheet("analize")
      .text(12, 3, "V-7")
      .text(12, 13, "7,45")
      .text(12, 68, "<3")
      .text(13, 3, "V-8")
      .soundAnalysis(13);
  fixture.save();
  const struct {
    std::string row;
    BelowLimit choice;
    std::string manganese;           // the line of BP, "" for none
    std::vector<std::string> cells;  // the cells of the findings shown
  } kCases[] = {
      // Row 12 lacks the temperature and the major ions as well.
      {"12", BelowLimit::kKeep, "Mn <3 ug/l", {"H12", "M12", "BP12", "BA12:DN12"}},
      {"12", BelowLimit::kHalf, "Mn 1.5 ug/l # <3", {"H12", "M12", "BA12:DN12"}},
      {"12", BelowLimit::kOmit, "", {"H12", "M12", "BA12:DN12"}},
      {"13", BelowLimit::kKeep, "", {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.row + " " + std::string(belowLimitName(c.choice)));
    for (const auto& name : filesIn(dir.path())) {
      if (name != "vzorci.xlsx") std::filesystem::remove(dir / name);
    }
    ScriptedHost host(dir / "vzorci.xlsx", c.row);
    host.belowLimit = c.choice;
    ConversionRun run;
    run.run(host);
    ASSERT_FALSE(host.failure) << host.failure->description();
    std::vector<std::string> expectedCalls = {"chooseWorkbook", "showWorkbook", "bringToFront",
                                              "askRow", "hideWorkbook"};
    if (!c.cells.empty()) expectedCalls.push_back("noteFindings");
    expectedCalls.push_back("reportDone");
    expectedCalls.push_back("endProgram");
    EXPECT_EQ(host.calls, expectedCalls);
    EXPECT_EQ(host.filesReported, std::vector<std::filesystem::path>{*run.outputLeft()});
    EXPECT_EQ(host.notedFindings.size(), host.shownFindings.size()) << "noted, then shown again";

    const std::vector<std::string> lines = splitLines(readFile(*run.outputLeft()));
    std::vector<std::string> manganese;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(manganese),
                 [](const std::string& line) { return line.starts_with("Mn "); });
    EXPECT_EQ(manganese, c.manganese.empty() ? std::vector<std::string>{}
                                             : std::vector<std::string>{c.manganese});
    std::vector<std::string> cells;
    for (const RowCheck& check : host.shownFindings) {
      EXPECT_EQ(check.row, std::stoi(c.row));
      for (const Finding& finding : check.findings) cells.push_back(finding.cell);
    }
    EXPECT_EQ(cells, c.cells);
  }

  // A failure after the row was written (closing the output) shows no findings.
  FaultyFileSystem fs;
  fs.failOnClose = true;
  ScriptedHost host(dir / "vzorci.xlsx", "12");
  ConversionRun(fs).run(host);
  ASSERT_TRUE(host.failure);
  EXPECT_EQ(host.count("reportDone"), 0);
}

// The user's answer to the closing message or to the failure report: another run leaves the
// program running (the host starts the next run), anything else ends it.
TEST(ConversionRun, AnotherRunAskedForAfterTheCloseDoesNotEndTheProgram) {
  const struct {
    std::string name;
    std::string answer;  // at the row prompt
    AfterRun afterDone, afterFailure, expected;
  } kCases[] = {
      {"success, close", "12", AfterRun::kEnd, AfterRun::kConvertAnother, AfterRun::kEnd},
      {"success, another", "12", AfterRun::kConvertAnother, AfterRun::kEnd,
       AfterRun::kConvertAnother},
      {"failure, OK", "abc", AfterRun::kConvertAnother, AfterRun::kEnd, AfterRun::kEnd},
      {"failure, try again", "abc", AfterRun::kEnd, AfterRun::kConvertAnother,
       AfterRun::kConvertAnother},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::filesystem::path workbook = writeExample(dir / "vzorci.xlsx");
    ScriptedHost host(workbook, c.answer);
    host.afterDone = c.afterDone;
    host.afterFailure = c.afterFailure;
    ConversionRun run;
    EXPECT_EQ(run.run(host), c.expected);
    EXPECT_EQ(host.count("endProgram"), c.expected == AfterRun::kEnd ? 1 : 0);
    EXPECT_EQ(host.count("reportDone") + host.count("reportFailure"), 1);
    // The same run object serves the next run afresh.
    ScriptedHost next(workbook, "12");
    EXPECT_EQ(run.run(next), AfterRun::kEnd);
    EXPECT_FALSE(next.failure);
    EXPECT_EQ(next.filesReported, run.filesLeft());
    ASSERT_EQ(run.filesLeft().size(), 1u);
  }
}

// Texts PHREEQC would read wrongly without a word, in the shapes a lab's workbook has them: a
// decimal comma is written as a point with the text in a comment, values not detected without a
// limit go by the choice, and a ";" in a data line becomes ",". Each is still found.
TEST(ConversionRun, TextsPhreeqcWouldMisreadAreWrittenSoThatItReadsThemRight) {
  TempDir dir;
  XlsxFixture fixture(dir / "vzorci.xlsx");
  fixture.sheet("analize")
      .text(9, 3, "PV-3")
      .soundAnalysis(9)
      .text(9, 13, "7,35")
      .text(9, 57, " 12,4 ")
      .text(9, 53, "n.d.")
      .text(9, 54, "< LOD")
      .text(9, 55, "pod mejo")
      .text(9, 58, "1;END")
      .text(9, 59, "1.234,5");
  fixture.save();
  const struct {
    BelowLimit choice;
    std::vector<std::string> nitrogen;  // the lines of BA, BB and BC
    std::vector<FindingKind> kinds;     // of the findings shown
  } kCases[] = {
      {BelowLimit::kKeep,
       {"N(-3) n.d. as NH4", "N(3) < LOD as NO2", "N(5) pod mejo as NO3"},
       {FindingKind::kDecimalComma, FindingKind::kNonDetectKept, FindingKind::kNonDetectKept,
        FindingKind::kNonDetectKept, FindingKind::kDecimalComma, FindingKind::kNoNumber,
        FindingKind::kSemicolon, FindingKind::kNoNumber, FindingKind::kIonBalance}},
      {BelowLimit::kZero,
       {"N(-3) 0 as NH4 # n.d.", "N(3) 0 as NO2 # < LOD", "N(5) 0 as NO3 # pod mejo"},
       {FindingKind::kDecimalComma, FindingKind::kDecimalComma, FindingKind::kNoNumber,
        FindingKind::kSemicolon, FindingKind::kNoNumber, FindingKind::kIonBalance}},
      {BelowLimit::kHalf,
       {},
       {FindingKind::kDecimalComma, FindingKind::kNonDetectWithoutLimit,
        FindingKind::kNonDetectWithoutLimit, FindingKind::kNonDetectWithoutLimit,
        FindingKind::kDecimalComma, FindingKind::kNoNumber, FindingKind::kSemicolon,
        FindingKind::kNoNumber, FindingKind::kIonBalance}},
      {BelowLimit::kOmit,
       {},
       {FindingKind::kDecimalComma, FindingKind::kDecimalComma, FindingKind::kNoNumber,
        FindingKind::kSemicolon, FindingKind::kNoNumber, FindingKind::kIonBalance}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(belowLimitName(c.choice)));
    for (const auto& name : filesIn(dir.path())) {
      if (name != "vzorci.xlsx") std::filesystem::remove(dir / name);
    }
    ScriptedHost host(dir / "vzorci.xlsx", "9");
    host.belowLimit = c.choice;
    ConversionRun run;
    run.run(host);
    ASSERT_FALSE(host.failure) << host.failure->description();
    const std::vector<std::string> lines = splitLines(readFile(*run.outputLeft()));
    const auto has = [&](const std::string& line) {
      return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    EXPECT_TRUE(has("pH 7.35  # 7,35"));
    EXPECT_TRUE(has("Cl 12.4  #  12,4 "));
    EXPECT_TRUE(has("Br 1,END "));
    EXPECT_TRUE(has("I 1.234,5 "));
    std::vector<std::string> nitrogen;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(nitrogen),
                 [](const std::string& line) { return line.starts_with("N("); });
    EXPECT_EQ(nitrogen, c.nitrogen);
    for (const std::string& line : lines) {
      EXPECT_EQ(line.substr(0, line.find('#')).find(';'), std::string::npos) << line;
    }
    std::vector<FindingKind> kinds;
    ASSERT_EQ(host.shownFindings.size(), 1u);
    for (const Finding& finding : host.shownFindings[0].findings) kinds.push_back(finding.kind);
    EXPECT_EQ(kinds, c.kinds);
  }
}

TEST(ConversionRun, SuccessLeavesTheRenamedOutputNextToTheWorkbook) {
  TempDir dir;
  const std::filesystem::path workbook = writeExample(dir / "vzorci.xlsx");
  const std::string workbookBytes = readFile(workbook);
  FaultyFileSystem fs;
  ScriptedHost host(workbook, "12");
  ConversionRun run(fs);
  run.run(host);

  EXPECT_FALSE(host.failure) << host.failure->description();
  // The row has no temperature and no ion balance: that is noted, and the closing message says
  // it again.
  EXPECT_EQ(host.calls,
            (std::vector<std::string>{"chooseWorkbook", "showWorkbook", "bringToFront", "askRow",
                                      "hideWorkbook", "noteFindings", "reportDone", "endProgram"}));
  EXPECT_EQ(fs.log, (std::vector<std::string>{"openForReading", "createForWriting", "closeHeldFile",
                                              "closeOutput", "renameNoReplace"}));
  EXPECT_EQ(host.dialog.initialFolder, ".");
  ASSERT_EQ(host.dialog.filters.size(), 2u);
  EXPECT_EQ(host.dialog.filters[0].description, "Workbooks (*.xlsx *.xlsm *.xls *.ods)");
  EXPECT_EQ(host.dialog.filters[0].pattern, "*.xlsx *.xlsm *.xls *.ods");
  EXPECT_EQ(host.dialog.filters[1].description, "All files (*)");
  EXPECT_EQ(host.dialog.filters[1].pattern, "*");
  EXPECT_EQ(host.prompt.title, "Vnesi \u0161t. vrstice / Input line number");
  EXPECT_EQ(host.prompt.prompt, "Vnesi vrstico / Input line number of the analysis: ");
  EXPECT_EQ(host.shownPath, workbook);
  EXPECT_EQ(host.shownSheetName, "analize");

  ASSERT_TRUE(run.outputLeft());
  EXPECT_EQ(*run.outputLeft(), dir / "ID_V-7-row_12.phrq");
  EXPECT_EQ(filesIn(dir.path()), (std::set<std::string>{"vzorci.xlsx", "ID_V-7-row_12.phrq"}));
  EXPECT_EQ(readFile(dir / "ID_V-7-row_12.phrq"), kRow12Output);
  EXPECT_EQ(readFile(workbook), workbookBytes) << "the workbook is never written";
}

// The host reads the sheet it is shown, as the desktop preview does (rows 1 to 1000), and the run
// converts the row as if the sheet had never been read, also when the sheet breaks below the
// row: the view says where it stopped, and the run neither fails nor notices.
TEST(ConversionRun, ReadingTheShownSheetChangesNothingTheRunReads) {
  const std::string row12 =
      "<row r=\"12\"><c r=\"C12\" t=\"inlineStr\"><is><t>V-7</t></is></c>"
      "<c r=\"M12\"><v>7.45</v></c><c r=\"BA12\"><v>0.12</v></c><c r=\"BP12\"><v>3</v></c></row>";
  const struct {
    std::string name;
    std::string sheetData;
    std::size_t rowsShown;
    int stoppedAtRow;  // 0: every row was read
  } kCases[] = {
      {"sound sheet", row12, 12, 0},
      {"sheet broken below the row", row12 + "<row r=\"20\"><c r=\"A20\"><v>x1</v></c></row>", 12,
       20},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    testing::MinimalWorkbook parts;
    parts.sheetData = c.sheetData;
    testing::minimalWorkbook(parts).save(dir / "vzorci.xlsx");
    ScriptedHost host(dir / "vzorci.xlsx", "12");
    host.rowsToShow = 1000;
    ConversionRun run;
    run.run(host);
    EXPECT_FALSE(host.failure) << host.failure->description();
    EXPECT_EQ(host.shownRows.cells.size(), c.rowsShown);
    EXPECT_EQ(host.shownRows.stoppedAtRow, c.stoppedAtRow);
    EXPECT_EQ(host.shownRows.stoppedBecause.empty(), c.stoppedAtRow == 0)
        << host.shownRows.stoppedBecause;
    EXPECT_EQ(readFile(dir / "ID_V-7-row_12.phrq"), kRow12Output);
  }
}

// The workbook file is opened twice, both through the run's file system: to be held, and once for
// the reader, which tells its format and reads the zip archive from that one open; a host that
// reads the sheet it is shown opens nothing.
TEST(ConversionRun, OpensTheWorkbookToHoldItAndForTheReaderOnly) {
  if (!testing::OpenCounter::available()) GTEST_SKIP() << "opens cannot be counted here";
  TempDir dir;
  const std::filesystem::path workbook = writeExample(dir / "vzorci.xlsx");
  testing::OpenCountingFileSystem fs;
  ScriptedHost host(workbook, "12");
  host.rowsToShow = 1000;
  ConversionRun(fs).run(host);
  EXPECT_FALSE(host.failure) << host.failure->description();
  EXPECT_EQ(fs.heldOpens, 1);
  EXPECT_EQ(fs.bytesOpens, 1) << "the reader: the format and the zip archive from one open";
  EXPECT_EQ(fs.opensSinceHeld(), 1) << "nothing opens the workbook but the run's file system";
}

// What the identifier in column 3 makes of the final name; names the file system cannot take
// keep the first name. Every case writes row 7 of a workbook.
TEST(ConversionRun, IdentifierGivesTheLiteralFinalNameOrKeepsTheFirst) {
  const std::string longIdentifier(300, 'x');
  const struct {
    std::optional<std::string> text;  // the text in column 3, if any
    bool numberSeventeen;             // the number 17 in column 3 instead
    std::string fileLeft;
  } kCases[] = {
      {std::nullopt, false, "ID_NoID-row_7.phrq"},
      {std::nullopt, true, "ID_17-row_7.phrq"},
      // A character no file name on Linux or Windows may hold becomes "_".
      {"a/b", false, "ID_a_b-row_7.phrq"},
      {"PV-10/2026", false, "ID_PV-10_2026-row_7.phrq"},
      {"..", false, "ID_..-row_7.phrq"},
      {"../x", false, "ID_.._x-row_7.phrq"},
      {"-rf", false, "ID_-rf-row_7.phrq"},
      {"a & b | c \"d\" ; $(touch pwned) `touch pwned2`", false,
       "ID_a & b _ c _d_ ; $(touch pwned) `touch pwned2`-row_7.phrq"},
      {"\u010Crni potok", false, "ID_\u010Crni potok-row_7.phrq"},
      {longIdentifier, false, "vzorci.phrq"},  // the name would exceed 255 bytes
      {"", false, "ID_NoID-row_7.phrq"},       // empty text counts as empty
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.fileLeft);
    TempDir dir;
    {
      XlsxFixture fixture(dir / "vzorci.xlsx");
      fixture.sheet("analize").number(7, 13, 7.1);
      if (c.numberSeventeen) fixture.number(7, 3, 17);
      if (c.text) fixture.text(7, 3, *c.text);
      fixture.save();
    }
    ScriptedHost host(dir / "vzorci.xlsx", "7");
    ConversionRun run;
    run.run(host);
    EXPECT_FALSE(host.failure) << host.failure->description();
    EXPECT_EQ(filesIn(dir.path()), (std::set<std::string>{"vzorci.xlsx", c.fileLeft}));
    ASSERT_TRUE(run.outputLeft());
    EXPECT_EQ(*run.outputLeft(), dir / c.fileLeft);
    const std::string content = readFile(dir / c.fileLeft);
    EXPECT_NE(content.find("\r\n# Vrsta v Excelovi tabeli: 7\r\n"), std::string::npos);
    EXPECT_EQ(content.substr(content.size() - 13), "\r\npH 7.1 \r\n\r\n");
    EXPECT_EQ(host.calls.back(), "endProgram");
  }
}

// A second run of the same row finds the final name taken: its file takes the first free
// numbered name, and the first run's file is left as it was.
TEST(ConversionRun, SecondRunNumbersTheFinalNameAndLeavesTheFirstRunsFile) {
  TempDir dir;
  const std::filesystem::path workbook = writeExample(dir / "vzorci.xlsx");
  {
    ScriptedHost host(workbook, "12");
    ConversionRun().run(host);
    ASSERT_FALSE(host.failure);
  }
  // Mark the first run's file so that any change to it shows.
  writeFile(dir / "ID_V-7-row_12.phrq", "kept as it was");
  writeFile(dir / "ID_V-7-row_12 (2).phrq", "a file of the user's own");
  ScriptedHost host(workbook, "12");
  ConversionRun run;
  run.run(host);
  EXPECT_FALSE(host.failure);
  ASSERT_TRUE(run.outputLeft());
  EXPECT_EQ(*run.outputLeft(), dir / "ID_V-7-row_12 (3).phrq");
  EXPECT_EQ(readFile(dir / "ID_V-7-row_12.phrq"), "kept as it was");
  EXPECT_EQ(readFile(dir / "ID_V-7-row_12 (2).phrq"), "a file of the user's own");
  EXPECT_EQ(readFile(dir / "ID_V-7-row_12 (3).phrq"), kRow12Output);
  EXPECT_EQ(filesIn(dir.path()),
            (std::set<std::string>{"vzorci.xlsx", "ID_V-7-row_12.phrq", "ID_V-7-row_12 (2).phrq",
                                   "ID_V-7-row_12 (3).phrq"}));
  EXPECT_EQ(host.calls.back(), "endProgram");
}

// Under the first name only the leftover of a run that failed before writing a row (a prefix
// of the four fixed lines, as Cancel at the prompt leaves) is replaced; any other file there is
// left untouched, and the output is made under the first free numbered name instead.
TEST(ConversionRun, OnlyALeftoverUnderTheFirstNameIsReplaced) {
  const struct {
    std::string name;
    std::string content;  // of vzorci.phrq before the run
    bool replaced;
  } kCases[] = {
      {"the four fixed lines", kFourFixedLines, true},
      {"the database line of a list", "Database minteq.v4.dat\r\n", true},
      {"an empty file", "", true},
      {"a cut fixed line", "Database minteq.v4", true},
      {"another run's result", kRow12Output, false},
      {"the fixed lines and a little more", std::string(kFourFixedLines) + "#", false},
      {"a file of the user's own", std::string(5000, 'o'), false},
      {"a prefix of another text", "Database phreeqc.dat\r\n", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::filesystem::path workbook = writeExample(dir / "vzorci.xlsx");
    writeFile(dir / "vzorci.phrq", c.content);
    if (!c.replaced) writeFile(dir / "vzorci (2).phrq", "taken too");
    ScriptedHost host(workbook, "12");
    ConversionRun run;
    run.run(host);
    ASSERT_FALSE(host.failure) << host.failure->description();
    EXPECT_EQ(readFile(dir / "ID_V-7-row_12.phrq"), kRow12Output);
    EXPECT_EQ(run.filesLeft(), std::vector<std::filesystem::path>{dir / "ID_V-7-row_12.phrq"});
    if (c.replaced) {
      EXPECT_EQ(filesIn(dir.path()), (std::set<std::string>{"vzorci.xlsx", "ID_V-7-row_12.phrq"}));
    } else {
      EXPECT_EQ(readFile(dir / "vzorci.phrq"), c.content);
      EXPECT_EQ(readFile(dir / "vzorci (2).phrq"), "taken too");
      EXPECT_EQ(filesIn(dir.path()),
                (std::set<std::string>{"vzorci.xlsx", "vzorci.phrq", "vzorci (2).phrq",
                                       "ID_V-7-row_12.phrq"}));
    }
  }
}

// A result that keeps its first name (no final name could be made) is never destroyed by the
// next run: that run's output takes a numbered first name, and every path said is the one
// written.
TEST(ConversionRun, AResultUnderTheFirstNameSurvivesTheNextRun) {
  TempDir dir;
  {
    XlsxFixture fixture(dir / "vzorci.xlsx");
    fixture.sheet("analize").text(34, 3, std::string(300, 'x')).number(34, 13, 7.1);
    fixture.text(12, 3, std::string(300, 'y')).number(12, 13, 7.2).text(13, 3, "V-8");
    fixture.number(13, 13, 7.3);
    fixture.save();
  }
  const auto convert = [&](const std::string& row) {
    ScriptedHost host(dir / "vzorci.xlsx", row);
    ConversionRun run;
    run.run(host);
    EXPECT_FALSE(host.failure) << host.failure->description();
    return run.filesLeft();
  };
  EXPECT_EQ(convert("34"), std::vector<std::filesystem::path>{dir / "vzorci.phrq"});
  const std::string row34 = readFile(dir / "vzorci.phrq");
  EXPECT_NE(row34.find("# Vrsta v Excelovi tabeli: 34\r\n"), std::string::npos);
  EXPECT_EQ(convert("12"), std::vector<std::filesystem::path>{dir / "vzorci (2).phrq"});
  EXPECT_EQ(convert("13"), std::vector<std::filesystem::path>{dir / "ID_V-8-row_13.phrq"});
  EXPECT_EQ(readFile(dir / "vzorci.phrq"), row34);
  EXPECT_NE(readFile(dir / "vzorci (2).phrq").find("# Vrsta v Excelovi tabeli: 12\r\n"),
            std::string::npos);
  EXPECT_EQ(filesIn(dir.path()), (std::set<std::string>{"vzorci.xlsx", "vzorci.phrq",
                                                        "vzorci (2).phrq", "ID_V-8-row_13.phrq"}));
}

// Where a run fails, what it reports, and what it leaves: the output under its first name
// holding the lines written so far, or nothing. The output is on disk, complete up to the
// failure, when the failure is reported.
TEST(ConversionRun, FailureIsReportedOnceAndLeavesWhatWasWritten) {
  const struct {
    std::string name;
    std::string workbookName;  // "": the dialog was cancelled
    std::string answer;
    FailureCode code;
    std::optional<std::string> output;  // the first output's content; nothing: no file
  } kCases[] = {
      {"cancel at the dialog", "", "12", FailureCode::kNoWorkbookChosen, std::nullopt},
      {"missing workbook", "missing.xlsx", "12", FailureCode::kWorkbookNotReadable, std::nullopt},
      {"cancel at the prompt", "vzorci.xlsx", "", FailureCode::kCellOutOfRange, kFourFixedLines},
      {"negative row", "vzorci.xlsx", "-3", FailureCode::kCellOutOfRange, kFourFixedLines},
      {"row past the sheet", "vzorci.xlsx", "1048577", FailureCode::kCellOutOfRange,
       kFourFixedLines},
      {"row outside 32 bits", "vzorci.xlsx", "99999999999", FailureCode::kRowNumberOutOfRange, ""},
      {"not a workbook", "text.xlsx", "12", FailureCode::kNotAWorkbook, std::nullopt},
      {"no sheet analize", "other.xlsx", "12", FailureCode::kSheetNotFound, std::nullopt},
      {"file name too short", "a.xl", "12", FailureCode::kPathTooShort, std::nullopt},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    writeExample(dir / "vzorci.xlsx");
    writeExample(dir / "a.xl");
    writeFile(dir / "text.xlsx", "Not a workbook at all.\n");
    {
      XlsxFixture other(dir / "other.xlsx");
      other.sheet("Podatki").text(12, 3, "V-7");
      other.save();
    }
    const std::set<std::string> before = filesIn(dir.path());
    const std::filesystem::path workbook =
        c.workbookName.empty() ? std::filesystem::path() : dir / c.workbookName;
    ScriptedHost host(workbook, c.answer);
    host.readAtReport = dir / "vzorci.phrq";
    ConversionRun run;
    run.run(host);

    ASSERT_TRUE(host.failure);
    EXPECT_EQ(host.failure->code(), c.code) << host.failure->description();
    EXPECT_FALSE(host.failure->description().empty());
    ASSERT_GE(host.calls.size(), 2u);
    EXPECT_EQ(host.calls[host.calls.size() - 2], "reportFailure");
    EXPECT_EQ(host.calls.back(), "endProgram");
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "reportFailure"), 1);
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "hideWorkbook"), 0);

    std::set<std::string> after = filesIn(dir.path());
    if (c.output) {
      const std::filesystem::path first = dir / "vzorci.phrq";
      ASSERT_TRUE(run.outputLeft());
      EXPECT_EQ(*run.outputLeft(), first);
      EXPECT_EQ(readFile(first), *c.output);
      EXPECT_EQ(host.outputAtReport, *c.output) << "the file is complete before the report";
      after.erase("vzorci.phrq");
    } else {
      EXPECT_FALSE(run.outputLeft());
    }
    EXPECT_EQ(after, before) << "nothing else is created, renamed or removed";
  }
}

// What the answer at the prompt makes of the run: an answer that holds no number is refused with
// a description that quotes it, before anything is written; an empty answer (Cancel, or nothing
// but blanks typed) fails as row 0 would, after the four fixed lines, saying that no row was
// given; a number followed by letters is the number.
TEST(ConversionRun, AnswerWithoutANumberIsQuotedAndAnEmptyOneSaysNoRowWasGiven) {
  const std::string kNoRowGiven =
      "No row was given. Type the number of a row of the sheet \"analize\" (for example 12) or a "
      "list of rows (for example 2-5, 9).";
  const struct {
    std::string answer;
    std::optional<std::string> description;  // nothing: the run succeeds
    std::string fileLeft;
    std::string content;
  } kCases[] = {
      {"abc",
       "The answer \"abc\" holds no row number. Type the number of a row of the sheet "
       "\"analize\", for example 12.",
       "vzorci.phrq", ""},
      {" x1",
       "The answer \" x1\" holds no row number. Type the number of a row of the sheet "
       "\"analize\", for example 12.",
       "vzorci.phrq", ""},
      {"", kNoRowGiven, "vzorci.phrq", kFourFixedLines},
      {" \t \n", kNoRowGiven, "vzorci.phrq", kFourFixedLines},
      {"12abc", std::nullopt, "ID_V-7-row_12.phrq", kRow12Output},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE("answer \"" + c.answer + "\"");
    TempDir dir;
    const std::filesystem::path workbook = writeExample(dir / "vzorci.xlsx");
    ScriptedHost host(workbook, c.answer);
    ConversionRun run;
    run.run(host);
    EXPECT_EQ(filesIn(dir.path()), (std::set<std::string>{"vzorci.xlsx", c.fileLeft}));
    EXPECT_EQ(readFile(dir / c.fileLeft), c.content);
    if (!c.description) {
      EXPECT_FALSE(host.failure) << host.failure->description();
      continue;
    }
    ASSERT_TRUE(host.failure);
    EXPECT_EQ(host.failure->code(), FailureCode::kCellOutOfRange);
    EXPECT_EQ(host.failure->description(), *c.description);
  }
}

// Row 0 typed as a number is still the row the sheet refuses, in the sheet's own words.
TEST(ConversionRun, Row0TypedIsRefusedByTheSheet) {
  TempDir dir;
  const std::filesystem::path workbook = writeExample(dir / "vzorci.xlsx");
  ScriptedHost host(workbook, "0");
  ConversionRun().run(host);
  ASSERT_TRUE(host.failure);
  EXPECT_EQ(host.failure->code(), FailureCode::kCellOutOfRange);
  EXPECT_EQ(host.failure->description(),
            "Row 0, column 1 of sheet \"analize\" in " + workbook.string() +
                " lies outside the worksheet, whose rows run from 1 to 1048576 and columns "
                "from 1 to 16384; choose a row in that range");
  EXPECT_EQ(readFile(dir / "vzorci.phrq"), kFourFixedLines);
}

TEST(ConversionRun, FailureDescriptionsNameTheFile) {
  TempDir dir;
  const struct {
    std::string workbookName;
    FailureCode code;
  } kCases[] = {
      {"missing.xlsx", FailureCode::kWorkbookNotReadable},
      {"a.xl", FailureCode::kPathTooShort},
  };
  writeExample(dir / "a.xl");
  for (const auto& c : kCases) {
    ScriptedHost host(dir / c.workbookName, "12");
    ConversionRun().run(host);
    ASSERT_TRUE(host.failure);
    EXPECT_EQ(host.failure->code(), c.code);
    EXPECT_NE(host.failure->description().find((dir / c.workbookName).string()), std::string::npos)
        << host.failure->description();
  }
}

TEST(ConversionRun, ReadOnlyFolderFailsAtCreationAndTouchesNothing) {
#if defined(_WIN32)
  GTEST_SKIP() << "a read-only folder is a POSIX permission";
#else
  if (::geteuid() == 0) GTEST_SKIP() << "root ignores folder permissions";
#endif
  TempDir dir;
  writeExample(dir / "vzorci.xlsx");
  std::filesystem::permissions(
      dir.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  ScriptedHost host(dir / "vzorci.xlsx", "12");
  ConversionRun run;
  run.run(host);
  std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all);
  ASSERT_TRUE(host.failure);
  EXPECT_EQ(host.failure->code(), FailureCode::kOutputNotCreated);
  EXPECT_NE(host.failure->description().find((dir / "vzorci.phrq").string()), std::string::npos)
      << host.failure->description();
  EXPECT_EQ(filesIn(dir.path()), (std::set<std::string>{"vzorci.xlsx"}));
  EXPECT_FALSE(run.outputLeft());
}

// The same as a read-only folder, through a file system that refuses creation: runs as root too.
TEST(ConversionRun, RefusedCreationStopsBeforeThePrompt) {
  TempDir dir;
  writeExample(dir / "vzorci.xlsx");
  FaultyFileSystem fs;
  fs.refuseCreation = true;
  ScriptedHost host(dir / "vzorci.xlsx", "12");
  ConversionRun run(fs);
  run.run(host);
  ASSERT_TRUE(host.failure);
  EXPECT_EQ(host.failure->code(), FailureCode::kOutputNotCreated);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"chooseWorkbook", "showWorkbook", "reportFailure",
                                                  "endProgram"}));
  EXPECT_EQ(filesIn(dir.path()), (std::set<std::string>{"vzorci.xlsx"}));
  EXPECT_FALSE(run.outputLeft());
}

// A write or the close failing is a failure, never a success: no rename, the lines written
// before it stay under the first name.
TEST(ConversionRun, FailingWriteOrCloseIsReportedAndNotRenamed) {
  const struct {
    int failOnWrite;
    bool failOnClose;
    std::size_t linesLeft;
  } kCases[] = {
      {1, false, 0},
      {5, false, 4},
      {16, false, 15},  // the last line
      {0, true, 16},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE("write " + std::to_string(c.failOnWrite));
    TempDir dir;
    writeExample(dir / "vzorci.xlsx");
    FaultyFileSystem fs;
    fs.failOnWrite = c.failOnWrite;
    fs.failOnClose = c.failOnClose;
    ScriptedHost host(dir / "vzorci.xlsx", "12");
    ConversionRun run(fs);
    run.run(host);
    ASSERT_TRUE(host.failure);
    EXPECT_EQ(host.failure->code(), FailureCode::kOutputWriteFailed);
    EXPECT_EQ(host.calls.back(), "endProgram");
    EXPECT_EQ(std::count(fs.log.begin(), fs.log.end(), "renameNoReplace"), 0);
    EXPECT_EQ(filesIn(dir.path()), (std::set<std::string>{"vzorci.xlsx", "vzorci.phrq"}));
    const std::vector<std::string> all = splitLines(kRow12Output);
    const std::string left = readFile(dir / "vzorci.phrq");
    EXPECT_EQ(splitLines(left), std::vector<std::string>(all.begin(), all.begin() + c.linesLeft));
  }
}

// Exceptions that are not a Failure still end in one report with the number for the unexpected.
TEST(ConversionRun, OtherExceptionsAreReportedAsUnexpected) {
  const struct {
    std::function<void()> thrower;
    std::string description;
  } kCases[] = {
      {[] { throw std::bad_alloc(); }, "Out of memory"},
      {[] { throw std::runtime_error("the prompt broke"); }, "the prompt broke"},
  };
  for (const auto& c : kCases) {
    TempDir dir;
    writeExample(dir / "vzorci.xlsx");
    ScriptedHost host(dir / "vzorci.xlsx", "12");
    host.throwAtPrompt = c.thrower;
    ConversionRun run;
    run.run(host);
    ASSERT_TRUE(host.failure);
    EXPECT_EQ(host.failure->code(), FailureCode::kUnexpected);
    EXPECT_NE(host.failure->description().find(c.description), std::string::npos)
        << host.failure->description();
    EXPECT_EQ(host.calls.back(), "endProgram");
    EXPECT_EQ(readFile(dir / "vzorci.phrq"), "") << "created, nothing written yet";
  }
}

}  // namespace
}  // namespace quenbrax
