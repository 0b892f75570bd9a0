// The window's host of a run, with Qt's real modal dialogs answered from the dialogs' own event
// loops: the file dialog, the row prompt, the failure report; bringing the window forward,
// showing the run's open workbook, and ending the program.
#include "ui/qt_run_host.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <optional>
#include <vector>

#include "conversion/conversion_run.h"
#include "conversion/file_system.h"
#include "fake_sheet_view.h"
#include "modal_dialogs.h"
#include "open_counting_file_system.h"
#include "ui/main_window.h"
#include "ui/workbook_preview.h"
#include "xlsx_fixture.h"

namespace quenbrax {
namespace {

using testing::answerNextModal;

FileDialogRequest workbookRequest() {
  return {".", kFileDialogFilterDescription, kFileDialogFilterPattern};
}

TEST(QtRunHostTest, FileDialogFilterIsQtsDescriptionWithPattern) {
  const struct {
    const char* description;
    const char* pattern;
    const char* filter;
  } kCases[] = {
      // The run's own request already carries the pattern in parentheses.
      {"Odpri Excelovo datoteko (*.xlsx)", "*.xlsx", "Odpri Excelovo datoteko (*.xlsx)"},
      {"Excel", "*.xlsx", "Excel (*.xlsx)"},
      {"Excel (*.xlsm)", "*.xlsx", "Excel (*.xlsm) (*.xlsx)"},
      {"", "*.xlsx", "(*.xlsx)"},
      {"Vse datoteke", "", "Vse datoteke"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.description);
    EXPECT_EQ(fileDialogFilter({".", c.description, c.pattern}), QString::fromUtf8(c.filter));
  }
}

TEST(QtRunHostTest, FailureMessageGivesNumberAndDescription) {
  const Failure failure(FailureCode::kSheetNotFound,
                        "Sheet \"analize\" not found in /data/vzorci.xlsx (sheets: Sheet1)");
  EXPECT_EQ(failureMessage(failure),
            QStringLiteral("Napaka / Error 13\n\n"
                           "Sheet \"analize\" not found in /data/vzorci.xlsx (sheets: Sheet1)"));
}

class QtRunHostDialogTest : public ::testing::Test {
 protected:
  QtRunHostDialogTest()
      : window_(nullptr), host_(window_, [this](int status) { endStatuses_.push_back(status); }) {
    window_.show();
  }

  MainWindow window_;
  std::vector<int> endStatuses_;
  QtRunHost host_;
};

TEST_F(QtRunHostDialogTest, FileDialogOpensInTheCurrentFolderWithTheOneFilter) {
  testing::TempDir dir;
  const QString chosen = pathToQString(dir / "vzorci.xlsx");
  struct Seen {
    bool modal = false;
    QStringList filters;
    QString directory;
    QString title;
    QFileDialog::AcceptMode acceptMode = QFileDialog::AcceptSave;
    QWidget* parent = nullptr;
  } seen;
  answerNextModal<QFileDialog>([&](QFileDialog& dialog) {
    seen = {dialog.isModal(),     dialog.nameFilters(), dialog.directory().absolutePath(),
            dialog.windowTitle(), dialog.acceptMode(),  dialog.parentWidget()};
    dialog.selectFile(chosen);
    static_cast<QDialog&>(dialog).accept();  // QFileDialog's own accept() is protected
  });
  const std::filesystem::path path = host_.chooseWorkbook(workbookRequest());

  EXPECT_TRUE(seen.modal);
  EXPECT_EQ(seen.filters, QStringList{QStringLiteral("Odpri Excelovo datoteko (*.xlsx)")});
  EXPECT_EQ(seen.directory, QDir::current().absolutePath());
  EXPECT_EQ(seen.acceptMode, QFileDialog::AcceptOpen);
  EXPECT_EQ(seen.parent, &window_);
  // No title of our own: the dialog keeps the one Qt gives an open dialog.
  EXPECT_EQ(seen.title, QFileDialog(nullptr, QString()).windowTitle());
  // A name that does not exist yet is handed on; the run refuses it in its own step.
  EXPECT_EQ(path, qStringToPath(chosen));
}

TEST_F(QtRunHostDialogTest, FileDialogCancelGivesTheEmptyPath) {
  bool shown = false;
  answerNextModal<QFileDialog>([&](QFileDialog& dialog) {
    shown = true;
    dialog.reject();
  });
  EXPECT_TRUE(host_.chooseWorkbook(workbookRequest()).empty());
  EXPECT_TRUE(shown);
}

TEST_F(QtRunHostDialogTest, RowPromptHasItsTitleTextAndEmptyDefault) {
  const struct {
    const char* typed;
    bool accept;
    std::string answer;
  } kCases[] = {
      {"12", true, "12"},
      {" 1 2\t", true, " 1 2\t"},                 // handed on as typed; the run reads the number
      {"dvanajst č", true, "dvanajst \xC4\x8D"},  // UTF-8
      {"", true, ""},
      {"12", false, ""},  // Cancel
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.typed);
    struct Seen {
      bool modal = false;
      QString title, label, initial;
    } seen;
    answerNextModal<QInputDialog>([&](QInputDialog& dialog) {
      seen = {dialog.isModal(), dialog.windowTitle(), dialog.labelText(), dialog.textValue()};
      dialog.setTextValue(QString::fromUtf8(c.typed));
      if (c.accept) {
        dialog.accept();
      } else {
        dialog.reject();
      }
    });
    EXPECT_EQ(host_.askRow({kRowPromptTitle, kRowPromptText}), c.answer);
    EXPECT_TRUE(seen.modal);
    EXPECT_EQ(seen.title, QStringLiteral("Vnesi št. vrstice / Input line number"));
    EXPECT_EQ(seen.label, QStringLiteral("Vnesi vrstico / Input line number of the analysis: "));
    EXPECT_TRUE(seen.initial.isEmpty());
  }
}

TEST_F(QtRunHostDialogTest, FailureReportIsAModalBoxTitledQuenbraxThenTheProgramEndsWith1) {
  const Failure failure(FailureCode::kNoWorkbookChosen, "No workbook was chosen <Cancel>.");
  struct Seen {
    bool modal = false;
    QString title, text;
    Qt::TextFormat format = Qt::AutoText;
  } seen;
  answerNextModal<QMessageBox>([&](QMessageBox& box) {
    seen = {box.isModal(), box.windowTitle(), box.text(), box.textFormat()};
    box.button(QMessageBox::Ok)->click();
  });
  host_.reportFailure(failure);
  EXPECT_TRUE(seen.modal);
  EXPECT_EQ(seen.title, QStringLiteral("Quenbrax"));
  EXPECT_EQ(seen.text, QStringLiteral("Napaka / Error 1\n\nNo workbook was chosen <Cancel>."));
  EXPECT_EQ(seen.format, Qt::PlainText);
  EXPECT_TRUE(endStatuses_.empty());  // the report alone does not end the program

  host_.endProgram();
  EXPECT_EQ(endStatuses_, std::vector<int>{kExitAfterFailure});
  EXPECT_FALSE(window_.isVisible());
}

TEST_F(QtRunHostDialogTest, EndingAfterASuccessClosesTheWindowWithStatus0) {
  host_.endProgram();
  EXPECT_EQ(endStatuses_, std::vector<int>{kExitSuccess});
  EXPECT_FALSE(window_.isVisible());
}

TEST_F(QtRunHostDialogTest, BringToFrontShowsAndActivatesTheWindow) {
  window_.hide();
  host_.bringToFront();
  EXPECT_TRUE(window_.isVisible());
  EXPECT_TRUE(QTest::qWaitForWindowActive(&window_));
}

TEST_F(QtRunHostDialogTest, ShowsTheWorkbookAndHidesIt) {
  testing::TempDir dir;
  const std::filesystem::path workbook = dir / "vzorci.xlsx";
  testing::XlsxFixture(workbook).sheet("analize").text(1, 1, "Skupina").text(2, 1, "izviri").save();
  AnalysisWorkbook book = AnalysisWorkbook::open(workbook);

  host_.showWorkbook(book);
  ASSERT_NE(host_.preview(), nullptr);
  EXPECT_TRUE(host_.preview()->isVisible());
  EXPECT_EQ(host_.preview()->model().rowCount(), 2);
  // (Whether showing it leaves the focus alone is the platform's to honour; the offscreen one
  // activates every window it shows, so that is not checked here.)

  host_.hideWorkbook();
  EXPECT_EQ(host_.preview(), nullptr);
}

// A sheet of which not even row 1 can be read is shown all the same, empty, with the line that
// says why; showing it never fails the run.
TEST_F(QtRunHostDialogTest, ASheetThatCannotBeReadAtAllIsShownEmptyAndDoesNotFail) {
  testing::FakeSheetView sheet;
  sheet.set(1, 1, CellValue::text("Skupina")).stopAt(1, "the sheet breaks at row 1");
  EXPECT_NO_THROW(host_.showWorkbook(sheet));
  ASSERT_NE(host_.preview(), nullptr);
  EXPECT_TRUE(host_.preview()->isVisible());
  EXPECT_EQ(host_.preview()->model().rowCount(), 0);
  const auto* line = host_.preview()->findChild<QLabel*>(QStringLiteral("previewStopped"));
  ASSERT_NE(line, nullptr);
  EXPECT_TRUE(line->text().endsWith(QStringLiteral(": the sheet breaks at row 1")));
}

TEST_F(QtRunHostDialogTest, EndingTheProgramTakesThePreviewAway) {
  testing::TempDir dir;
  const std::filesystem::path workbook = dir / "vzorci.xlsx";
  testing::XlsxFixture(workbook).sheet("analize").text(1, 1, "Skupina").save();
  AnalysisWorkbook book = AnalysisWorkbook::open(workbook);
  host_.showWorkbook(book);
  ASSERT_NE(host_.preview(), nullptr);
  host_.endProgram();
  EXPECT_EQ(host_.preview(), nullptr);
  EXPECT_EQ(endStatuses_, std::vector<int>{kExitSuccess});
}

// The whole run through the real dialogs and the real preview: the preview shows the run's own
// workbook, so the file is opened only to be held and once for the run's reader, never again
// for showing it.
TEST_F(QtRunHostDialogTest, RunShowsTheWorkbookWithoutOpeningItAgain) {
  if (!testing::OpenCounter::available()) GTEST_SKIP() << "opens cannot be counted here";
  testing::TempDir dir;
  const std::filesystem::path workbook = dir / "vzorci.xlsx";
  testing::XlsxFixture(workbook).sheet("analize").text(1, 3, "ID").text(12, 3, "V-7").save();
  int previewRows = -1;
  answerNextModal<QFileDialog>([&](QFileDialog& dialog) {
    answerNextModal<QInputDialog>([&](QInputDialog& prompt) {
      if (host_.preview() != nullptr) previewRows = host_.preview()->model().rowCount();
      prompt.setTextValue(QStringLiteral("12"));
      prompt.accept();
    });
    dialog.selectFile(pathToQString(workbook));
    static_cast<QDialog&>(dialog).accept();
  });
  testing::OpenCountingFileSystem fs;
  ConversionRun(fs).run(host_);

  EXPECT_EQ(endStatuses_, std::vector<int>{kExitSuccess});
  EXPECT_EQ(previewRows, 12) << "the preview is shown while the row is asked";
  EXPECT_TRUE(std::filesystem::exists(dir / "ID_V-7-row_12.phrq"));
  EXPECT_EQ(fs.heldOpens, 1);
  EXPECT_EQ(fs.bytesOpens, 1) << "the reader: the format and the zip archive from one open";
  EXPECT_EQ(fs.opensSinceHeld(), 1) << "nothing opens the workbook but the run's file system";
}

// The whole run through the real dialogs: Cancel in the file dialog gives the failure report,
// and the program ends with status 1, leaving nothing.
TEST_F(QtRunHostDialogTest, RunWithCancelInTheFileDialogReportsTheFailureAndEndsWith1) {
  QString reported;
  answerNextModal<QFileDialog>([&](QFileDialog& dialog) {
    answerNextModal<QMessageBox>([&](QMessageBox& box) {
      reported = box.text();
      box.button(QMessageBox::Ok)->click();
    });
    dialog.reject();
  });
  ConversionRun().run(host_);
  EXPECT_TRUE(reported.startsWith(QStringLiteral("Napaka / Error 1\n\n")))
      << reported.toStdString();
  EXPECT_EQ(endStatuses_, std::vector<int>{kExitAfterFailure});
  EXPECT_FALSE(window_.isVisible());
}

// The program started with a workbook (a file manager's "Open with"): that workbook answers the
// file dialog, which is never shown, and the run goes on to the row prompt and converts it.
TEST(QtRunHostGivenWorkbookTest, TheGivenWorkbookAnswersTheFileDialogWithoutShowingIt) {
  testing::TempDir dir;
  const std::filesystem::path workbook = dir / "vzorci.xlsx";
  testing::XlsxFixture(workbook)
      .sheet("analize")
      .text(1, 3, "ID")
      .text(12, 3, "V-7")
      .number(12, 13, 7.45)
      .save();
  MainWindow window(nullptr);
  window.show();
  std::vector<int> endStatuses;
  QtRunHost host(
      window, [&](int status) { endStatuses.push_back(status); }, workbook);

  // A file dialog or failure report that shows up anyway is noted and closed, so that the test
  // fails instead of waiting for an answer.
  bool fileDialogShown = false;
  bool failureReported = false;
  QTimer watch;
  watch.setInterval(0);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
      fileDialogShown = true;
      static_cast<QDialog*>(dialog)->reject();
    } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      failureReported = true;
      box->reject();
    }
  });
  watch.start();
  answerNextModal<QInputDialog>([](QInputDialog& dialog) {
    dialog.setTextValue(QStringLiteral("12"));
    dialog.accept();
  });
  ConversionRun run(platformFileSystem());
  run.run(host);
  watch.stop();

  EXPECT_FALSE(fileDialogShown);
  EXPECT_FALSE(failureReported);
  EXPECT_EQ(endStatuses, std::vector<int>{kExitSuccess});
  EXPECT_EQ(run.outputLeft(), dir / "ID_V-7-row_12.phrq");
  EXPECT_TRUE(std::filesystem::exists(dir / "ID_V-7-row_12.phrq"));
}

}  // namespace
}  // namespace quenbrax
