// The window's host of a run, with Qt's real modal dialogs answered from the dialogs' own event
// loops: the file dialog, the row prompt, the failure report; bringing the window forward,
// showing the run's open workbook, and ending the program.
#include "ui/qt_run_host.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <optional>
#include <vector>

#include "fake_sheet_view.h"
#include "files/file_system.h"
#include "modal_dialogs.h"
#include "open_counting_file_system.h"
#include "run/conversion_run.h"
#include "ui/main_window.h"
#include "ui/row_prompt_dialog.h"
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

// A path typed into the file name field and Return answer the dialog when the path names an
// existing file, whatever the dialog's view shows. Where the keys reach the dialog without giving
// its field the focus (an X display whose keyboard follows the pointer), the view keeps every
// folder along a typed absolute path selected, and Qt's own Return would enter the first of them.
TEST_F(QtRunHostDialogTest, ReturnAcceptsATypedPathOfAnExistingFile) {
  testing::TempDir dir;
  const std::filesystem::path shown = dir / "vzorci";
  const std::filesystem::path other = dir / "drugi";
  std::filesystem::create_directories(shown);
  std::filesystem::create_directories(other);
  for (const std::filesystem::path& file : {shown / "vzorci.xlsx", other / "izviri.xlsx"}) {
    testing::XlsxFixture(file).sheet("analize").text(1, 1, "Skupina").save();
  }
  const struct {
    const char* what;
    QString typed;
    bool fieldHasFocus;
    std::filesystem::path answer;
  } kCases[] = {
      {"absolute, in the folder shown", pathToQString(shown / "vzorci.xlsx"), true,
       shown / "vzorci.xlsx"},
      {"absolute, in the folder shown, field without the focus",
       pathToQString(shown / "vzorci.xlsx"), false, shown / "vzorci.xlsx"},
      {"absolute, in another folder, field without the focus", pathToQString(other / "izviri.xlsx"),
       false, other / "izviri.xlsx"},
      {"a name in the folder shown, field without the focus", QStringLiteral("vzorci.xlsx"), false,
       shown / "vzorci.xlsx"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    bool stayedOpen = false;
    answerNextModal<QFileDialog>([&](QFileDialog& dialog) {
      auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      if (field == nullptr) {
        ADD_FAILURE() << "the dialog has no file name field";
        dialog.reject();
        return;
      }
      if (c.fieldHasFocus) {
        dialog.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
        field->setFocus();
        EXPECT_TRUE(field->hasFocus());
      } else {
        field->clearFocus();
      }
      QTest::keyClicks(field, c.typed);
      QTest::keyClick(field, Qt::Key_Return);
      if (dialog.isVisible()) {
        stayedOpen = true;
        dialog.reject();
      }
    });
    const std::filesystem::path path =
        host_.chooseWorkbook({shown, kFileDialogFilterDescription, kFileDialogFilterPattern});
    EXPECT_FALSE(stayedOpen) << "Return did not answer the dialog";
    EXPECT_EQ(path, c.answer);
  }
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
    answerNextModal<RowPromptDialog>([&](RowPromptDialog& dialog) {
      seen = {dialog.isModal(), dialog.windowTitle(), dialog.labelText(), dialog.textValue()};
      dialog.setTextValue(QString::fromUtf8(c.typed));
      if (c.accept) {
        dialog.accept();
      } else {
        dialog.reject();
      }
    });
    EXPECT_EQ(host_.askRow({kRowPromptTitle, kRowPromptText}).row, c.answer);
    EXPECT_TRUE(seen.modal);
    EXPECT_EQ(seen.title, QStringLiteral("Vnesi št. vrstice / Input line number"));
    EXPECT_EQ(seen.label, QStringLiteral("Vnesi vrstico / Input line number of the analysis: "));
    EXPECT_TRUE(seen.initial.isEmpty());
  }
}

// The prompt offers the five choices in Slovene and English, starts with the one the last
// accepted prompt chose (keep when none is stored, or what is stored is no choice), and
// remembers the choice only when the prompt is accepted.
TEST_F(QtRunHostDialogTest, RowPromptOffersTheChoiceForValuesBelowTheLimitAndRemembersIt) {
  QSettings stored(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Quenbrax"),
                   QStringLiteral("Quenbrax"));
  stored.setValue(QStringLiteral("conversion/belowLimit"), QStringLiteral("bogus"));
  stored.sync();
  EXPECT_EQ(rememberedBelowLimit(), BelowLimit::kKeep);

  const struct {
    BelowLimit pick;  // what the user picks
    bool accept;
    BelowLimit shownFirst;  // what the prompt starts with
    RowAnswer answer;
    BelowLimit rememberedAfter;
  } kCases[] = {
      {BelowLimit::kHalf, true, BelowLimit::kKeep, {"12", BelowLimit::kHalf}, BelowLimit::kHalf},
      {BelowLimit::kOmit, false, BelowLimit::kHalf, {"", BelowLimit::kKeep}, BelowLimit::kHalf},
      {BelowLimit::kZero, true, BelowLimit::kHalf, {"12", BelowLimit::kZero}, BelowLimit::kZero},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(belowLimitName(c.pick)) + (c.accept ? " accepted" : " cancelled"));
    QStringList offered;
    std::optional<BelowLimit> first;
    answerNextModal<RowPromptDialog>([&](RowPromptDialog& dialog) {
      auto* choices = dialog.findChild<QComboBox*>(QStringLiteral("belowLimitChoice"));
      ASSERT_NE(choices, nullptr);
      for (int i = 0; i < choices->count(); ++i) offered << choices->itemText(i);
      first = dialog.belowLimit();
      dialog.setBelowLimit(c.pick);
      dialog.setTextValue(QStringLiteral("12"));
      if (c.accept) {
        dialog.accept();
      } else {
        dialog.reject();
      }
    });
    const RowAnswer answer = host_.askRow({kRowPromptTitle, kRowPromptText});
    EXPECT_EQ(offered, (QStringList{
                           QStringLiteral("pusti kot besedilo (<0,01) / keep the text (<0.01)"),
                           QStringLiteral("meja zaznavnosti / the detection limit"),
                           QStringLiteral("polovica meje zaznavnosti / half the limit"),
                           QStringLiteral("nič / zero"),
                           QStringLiteral("izpusti vrstico / leave the line out"),
                       }));
    EXPECT_EQ(first, c.shownFirst);
    EXPECT_EQ(answer.row, c.answer.row);
    EXPECT_EQ(answer.belowLimit, c.answer.belowLimit);
    EXPECT_EQ(rememberedBelowLimit(), c.rememberedAfter);
  }
  // Stored by name, where the next program start finds it.
  stored.sync();
  EXPECT_EQ(stored.value(QStringLiteral("conversion/belowLimit")).toString(),
            QStringLiteral("zero"));
}

// While the row is asked, the preview marks what a conversion under the prompt's choice would
// find: it starts with the remembered choice and follows every change.
TEST_F(QtRunHostDialogTest, ThePreviewFollowsTheChoiceInThePrompt) {
  rememberBelowLimit(BelowLimit::kHalf);
  testing::FakeSheetView sheet;
  sheet.set(2, 68, CellValue::text("<3"));
  host_.showWorkbook(sheet);
  ASSERT_NE(host_.preview(), nullptr);
  const WorkbookPreviewModel& model = host_.preview()->model();
  const QModelIndex manganese = model.index(1, 67);
  EXPECT_TRUE(model.data(manganese, Qt::BackgroundRole).isValid()) << "judged as kept at first";
  std::vector<bool> marked;
  answerNextModal<RowPromptDialog>([&](RowPromptDialog& dialog) {
    marked.push_back(model.data(manganese, Qt::BackgroundRole).isValid());
    dialog.setBelowLimit(BelowLimit::kKeep);
    marked.push_back(model.data(manganese, Qt::BackgroundRole).isValid());
    dialog.setBelowLimit(BelowLimit::kLimit);
    marked.push_back(model.data(manganese, Qt::BackgroundRole).isValid());
    dialog.reject();
  });
  host_.askRow({kRowPromptTitle, kRowPromptText});
  EXPECT_EQ(marked, (std::vector<bool>{false, true, false}));
  host_.hideWorkbook();
}

TEST(QtRunHostTest, FindingsMessageNamesEachRowWithItsBalanceAndFindings) {
  std::vector<RowCheck> checks(2);
  checks[0].row = 2;
  checks[0].findings.push_back({FindingKind::kBelowLimitKept, 53, "BA2", "<0.01", "stops", "fix"});
  checks[1].row = 7;
  checks[1].ionBalance = -6.5;
  checks[1].findings.push_back({FindingKind::kDecimalComma, 13, "M7", "7,4", "reads 7", "dot"});
  checks[1].findings.push_back(
      {FindingKind::kIonBalance, 0, "BA7:DN7", "-6.50 %", "beyond", "check"});
  EXPECT_EQ(findingsMessage(checks),
            QStringLiteral("Datoteka je zapisana. Tako bo PHREEQC ravnal z nekaterimi "
                           "vrednostmi / The file is written. This is what PHREEQC will do with "
                           "some of its values:\n"
                           "\nVrstica 2 / Row 2:\n"
                           "BA2 \"<0.01\": stops; fix\n"
                           "\nVrstica 7 / Row 7, ionska bilanca / ion balance -6.50 %:\n"
                           "M7 \"7,4\": reads 7; dot\n"
                           "BA7:DN7 \"-6.50 %\": beyond; check\n"));
  EXPECT_TRUE(findingsMessage(checks, 3).endsWith(
      QStringLiteral("\n3 vrstic z ugotovitvami ni prikazanih / 3 more rows with findings are "
                     "not shown; quenbrax-convert --check lists them all.\n")));
}

TEST_F(QtRunHostDialogTest, FindingsAreShownInOneScrollableModalMessage) {
  std::vector<RowCheck> checks(1);
  checks[0].row = 2;
  checks[0].findings.push_back(
      {FindingKind::kNoNumber, 57, "BE2", "<b>n.d.</b>", "reads none", "type a number"});
  struct Seen {
    bool modal = false;
    QString title, text;
    bool readOnly = false;
    QWidget* parent = nullptr;
  } seen;
  answerNextModal<QDialog>([&](QDialog& dialog) {
    auto* text = dialog.findChild<QPlainTextEdit*>(QStringLiteral("findingsText"));
    ASSERT_NE(text, nullptr);
    seen = {dialog.isModal(), dialog.windowTitle(), text->toPlainText(), text->isReadOnly(),
            dialog.parentWidget()};
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    buttons->button(QDialogButtonBox::Ok)->click();
  });
  host_.showFindings(checks, 0);
  EXPECT_TRUE(seen.modal);
  EXPECT_EQ(seen.title, QStringLiteral("Quenbrax"));
  EXPECT_EQ(seen.text, findingsMessage(checks)) << "the cell text is shown as it is, no markup";
  EXPECT_TRUE(seen.readOnly);
  EXPECT_EQ(seen.parent, &window_);
  EXPECT_TRUE(endStatuses_.empty()) << "findings do not end the program";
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

// The prompt is modal to the main window only, so the preview stays live: rows picked there are
// written into the prompt, and a double-click there accepts it.
TEST_F(QtRunHostDialogTest, RowsPickedInThePreviewGoIntoThePromptModalToTheWindowOnly) {
  testing::FakeSheetView sheet;
  for (int row = 1; row <= 30; ++row) sheet.set(row, 3, CellValue::text("S" + std::to_string(row)));
  host_.showWorkbook(sheet);
  ASSERT_NE(host_.preview(), nullptr);
  const QTableView& table = host_.preview()->table();
  const auto rowCentre = [&](int row) {
    return table.visualRect(table.model()->index(row - 1, 2)).center();
  };
  struct Seen {
    Qt::WindowModality modality = Qt::NonModal;
    QString afterClick, afterSelection;
  } seen;
  answerNextModal<RowPromptDialog>([&](RowPromptDialog& dialog) {
    seen.modality = dialog.windowModality();
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, rowCentre(12));
    seen.afterClick = dialog.textValue();
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, rowCentre(2));
    QTest::mouseClick(table.viewport(), Qt::LeftButton, Qt::ShiftModifier, rowCentre(24));
    seen.afterSelection = dialog.textValue();
    // The second press of a double-click on row 24 accepts the prompt with what is picked.
    QTest::mouseDClick(table.viewport(), Qt::LeftButton, Qt::ShiftModifier, rowCentre(24));
  });
  EXPECT_EQ(host_.askRow({kRowPromptTitle, kRowPromptText}).row, "2-24");
  EXPECT_EQ(seen.modality, Qt::WindowModal);
  EXPECT_EQ(seen.afterClick, QStringLiteral("12"));
  EXPECT_EQ(seen.afterSelection, QStringLiteral("2-24"));
}

TEST_F(QtRunHostDialogTest, ProgressOfAListStopsOnceCancelIsPressed) {
  EXPECT_TRUE(host_.showProgress(1, 10));
  auto* progress = window_.findChild<QProgressDialog*>();
  ASSERT_NE(progress, nullptr);
  EXPECT_EQ(progress->windowModality(), Qt::WindowModal);
  EXPECT_EQ(progress->windowTitle(), QStringLiteral("Quenbrax"));
  EXPECT_TRUE(host_.showProgress(2, 10));
  progress->cancel();
  EXPECT_FALSE(host_.showProgress(3, 10));
  // Once the rows are written the workbook is given back, and the progress goes with it.
  host_.hideWorkbook();
  EXPECT_EQ(window_.findChild<QProgressDialog*>(), nullptr);
}

TEST_F(QtRunHostDialogTest, AStoppedListIsReportedAndTheProgramEndsWith1) {
  std::optional<QString> text;
  answerNextModal<QMessageBox>([&](QMessageBox& box) {
    text = box.text();
    box.accept();
  });
  host_.reportStopped("Pretvorba ustavljena / Conversion stopped: 2 rows written.");
  EXPECT_EQ(text, QStringLiteral("Pretvorba ustavljena / Conversion stopped: 2 rows written."));
  host_.endProgram();
  EXPECT_EQ(endStatuses_, std::vector<int>{kExitAfterFailure});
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
  testing::XlsxFixture(workbook)
      .sheet("analize")
      .text(1, 3, "ID")
      .text(12, 3, "V-7")
      .soundAnalysis(12)
      .save();
  int previewRows = -1;
  answerNextModal<QFileDialog>([&](QFileDialog& dialog) {
    answerNextModal<RowPromptDialog>([&](RowPromptDialog& prompt) {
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
      .soundAnalysis(12)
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
  answerNextModal<RowPromptDialog>([](RowPromptDialog& dialog) {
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
