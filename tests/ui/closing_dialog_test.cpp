// The closing message of a run that ended well: its text (the files written, the findings), its
// buttons, and what each of them answers.
#include "ui/closing_dialog.h"

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <string>
#include <vector>

#include "modal_dialogs.h"

namespace quenbrax {
namespace {

using testing::answerNextModal;

// Paths are shown with the platform's separators ("\\data\\a.phrq" on Windows).
TEST(ClosingDialogTest, WrittenMessageNamesEachFileOrTheFirstAndLastOfASeries) {
  const struct {
    std::vector<std::filesystem::path> files;
    const char* heading;
    std::vector<const char*> lines;  // the paths shown, in "/" form, and "…"
  } kCases[] = {
      {{}, "Nobena datoteka ni zapisana / No file was written.", {}},
      {{"/data/ID_V-7-row_12.phrq"},
       "Datoteka je zapisana / The file is written:",
       {"/data/ID_V-7-row_12.phrq"}},
      {{"/data/a.phrq", "/data/b.phrq", "/data/c.phrq"},
       "Datoteke so zapisane / The files are written:",
       {"/data/a.phrq", "/data/b.phrq", "/data/c.phrq"}},
      {{"/data/ID_S2-row_2.phrq", "/data/ID_S3-row_3.phrq", "/data/ID_S5-row_5.phrq",
        "/data/ID_S9-row_9.phrq"},
       "Zapisanih datotek / Files written: 4",
       {"/data/ID_S2-row_2.phrq", "…", "/data/ID_S9-row_9.phrq"}},
      // Slovene letters and blanks in a path are shown as they are (the path formed from UTF-8,
      // as a narrow string is read in the ANSI code page on Windows).
      {{std::filesystem::path(u8"/meritve čšž/Vzorci pitne vode.phrq")},
       "Datoteka je zapisana / The file is written:",
       {"/meritve čšž/Vzorci pitne vode.phrq"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.heading);
    QString expected = QString::fromUtf8(c.heading) + QLatin1Char('\n');
    for (const char* line : c.lines) {
      expected += QDir::toNativeSeparators(QString::fromUtf8(line)) + QLatin1Char('\n');
    }
    EXPECT_EQ(writtenMessage(c.files), expected);
  }
}

TEST(ClosingDialogTest, FindingsMessageNamesEachRowWithItsBalanceAndFindings) {
  std::vector<RowCheck> checks(2);
  checks[0].row = 2;
  checks[0].findings.push_back({FindingKind::kBelowLimitKept, 53, "BA2", "<0.01", "stops", "fix"});
  checks[1].row = 7;
  checks[1].ionBalance = -6.5;
  checks[1].findings.push_back({FindingKind::kDecimalComma, 13, "M7", "7,4", "reads 7", "dot"});
  checks[1].findings.push_back(
      {FindingKind::kIonBalance, 0, "BA7:DN7", "-6.50 %", "beyond", "check"});
  EXPECT_EQ(findingsMessage(checks),
            QStringLiteral("Tako bo PHREEQC ravnal z nekaterimi vrednostmi / This is what "
                           "PHREEQC will do with some of its values:\n"
                           "\nVrstica 2 / Row 2:\n"
                           "BA2 \"<0.01\": stops; fix\n"
                           "\nVrstica 7 / Row 7, ionska bilanca / ion balance -6.50 %:\n"
                           "M7 \"7,4\": reads 7; dot\n"
                           "BA7:DN7 \"-6.50 %\": beyond; check\n"));
  EXPECT_TRUE(findingsMessage(checks, 3).endsWith(
      QStringLiteral("\n3 vrstic z ugotovitvami ni prikazanih / 3 more rows with findings are "
                     "not shown; quenbrax-convert --check lists them all.\n")));
}

TEST(ClosingDialogTest, ClosingMessageIsWhatWasWrittenThenWhatWasFound) {
  RunDone done;
  done.files = {"/data/rows_2-24.phrq"};
  EXPECT_EQ(closingMessage(done), writtenMessage(done.files)) << "nothing found, nothing said";
  done.findings.resize(1);
  done.findings[0].row = 2;
  done.findings[0].findings.push_back(
      {FindingKind::kBelowLimitKept, 68, "BP2", "<3", "stops", "fix"});
  EXPECT_EQ(closingMessage(done),
            writtenMessage(done.files) + QLatin1Char('\n') + findingsMessage(done.findings));
  // Rows with findings that are not shown are still said.
  done.findings.clear();
  done.rowsNotShown = 5;
  EXPECT_EQ(closingMessage(done),
            writtenMessage(done.files) + QLatin1Char('\n') + findingsMessage({}, 5));
}

// The text is plain and read-only; Close is the default, so Return and Escape close as Close
// does; "Open folder" shows the first file and keeps the dialog open, and is disabled when no file
// was written.
TEST(ClosingDialogTest, TheDialogShowsTheMessageAsPlainTextAndCloseIsTheDefault) {
  RunDone done;
  done.files = {"/data/ID_S2-row_2.phrq", "/data/ID_S3-row_3.phrq"};
  done.findings.resize(1);
  done.findings[0].row = 2;
  done.findings[0].findings.push_back(
      {FindingKind::kNoNumber, 57, "BE2", "<b>n.d.</b>", "reads none", "type a number"});
  std::vector<std::filesystem::path> shown;
  const struct {
    const char* answer;
    AfterRun choice;
  } kCases[] = {{"return", AfterRun::kEnd},
                {"escape", AfterRun::kEnd},
                {"close", AfterRun::kEnd},
                {"convertAnother", AfterRun::kConvertAnother}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.answer);
    ClosingDialog dialog(nullptr, done,
                         [&](const std::filesystem::path& file) { shown.push_back(file); });
    auto* text = dialog.findChild<QPlainTextEdit*>(QStringLiteral("closingText"));
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->isReadOnly());
    EXPECT_EQ(text->toPlainText(), closingMessage(done)) << "cell texts are no markup";
    auto* close = dialog.findChild<QPushButton*>(QStringLiteral("close"));
    auto* another = dialog.findChild<QPushButton*>(QStringLiteral("convertAnother"));
    auto* openFolder = dialog.findChild<QPushButton*>(QStringLiteral("openFolder"));
    ASSERT_TRUE(close && another && openFolder);
    EXPECT_EQ(close->text(), QStringLiteral("&Zapri / Close"));
    EXPECT_EQ(another->text(), QStringLiteral("&Pretvori še / Convert another"));
    EXPECT_EQ(openFolder->text(), QStringLiteral("&Odpri mapo / Open folder"));
    EXPECT_TRUE(close->isDefault());

    answerNextModal<ClosingDialog>([&](ClosingDialog& open) {
      shown.clear();
      openFolder->click();
      EXPECT_TRUE(open.isVisible());
      const std::string answer = c.answer;
      if (answer == "return") QTest::keyClick(&open, Qt::Key_Return);
      if (answer == "escape") QTest::keyClick(&open, Qt::Key_Escape);
      if (answer == "close") close->click();
      if (answer == "convertAnother") another->click();
    });
    dialog.exec();
    EXPECT_EQ(dialog.choice(), c.choice);
    EXPECT_EQ(shown, std::vector<std::filesystem::path>{done.files.front()});
  }

  RunDone nothing;
  ClosingDialog empty(nullptr, nothing,
                      [&](const std::filesystem::path& file) { shown.push_back(file); });
  EXPECT_FALSE(empty.findChild<QPushButton*>(QStringLiteral("openFolder"))->isEnabled());
}

}  // namespace
}  // namespace quenbrax
