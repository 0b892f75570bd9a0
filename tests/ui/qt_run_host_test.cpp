// The window's host of a run, with Qt's real modal dialogs answered from the dialogs' own event
// loops: the file dialog, the row prompt, the failure report; bringing the window forward,
// showing the run's open workbook, and ending the program.
#include "ui/qt_run_host.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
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
#include "ui/closing_dialog.h"
#include "ui/main_window.h"
#include "ui/program_settings.h"
#include "ui/row_prompt_dialog.h"
#include "ui/workbook_preview.h"
#include "xlsx_fixture.h"

namespace quenbrax {
namespace {

using testing::answerNextModal;

FileDialogRequest workbookRequest() { return ConversionRun::workbookDialog(); }

TEST(QtRunHostTest, FileDialogFiltersAreQtsDescriptionsWithPatterns) {
  const struct {
    const char* description;
    const char* pattern;
    const char* filter;
  } kCases[] = {
      // The run's own request already carries the patterns in parentheses.
      {"Workbooks (*.xlsx *.xlsm *.xls *.ods)", "*.xlsx *.xlsm *.xls *.ods",
       "Workbooks (*.xlsx *.xlsm *.xls *.ods)"},
      {"All files (*)", "*", "All files (*)"},
      {"Excel", "*.xlsx", "Excel (*.xlsx)"},
      {"Excel (*.xlsm)", "*.xlsx", "Excel (*.xlsm) (*.xlsx)"},
      {"", "*.xlsx", "(*.xlsx)"},
      {"Vse datoteke", "", "Vse datoteke"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.description);
    EXPECT_EQ(fileDialogFilters({".", {{c.description, c.pattern}}}),
              QStringList{QString::fromUtf8(c.filter)});
  }
  EXPECT_EQ(fileDialogFilters(workbookRequest()),
            (QStringList{QStringLiteral("Workbooks (*.xlsx *.xlsm *.xls *.ods)"),
                         QStringLiteral("All files (*)")}));
}

TEST(QtRunHostTest, FileDialogIs800By500WhereTheScreenAllows) {
  EXPECT_EQ(fileDialogSize({1600, 1000}), QSize(800, 500));
  EXPECT_EQ(fileDialogSize({800, 500}), QSize(800, 500));
  EXPECT_EQ(fileDialogSize({640, 480}), QSize(640, 480));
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
      : window_(nullptr),
        host_(
            window_, [this](int status) { endStatuses_.push_back(status); }, {},
            [this](const std::filesystem::path& file) { shownInFolder_.push_back(file); }) {
    // Each test starts as the program's first start does: nothing remembered.
    programSettings().clear();
    window_.show();
  }

  MainWindow window_;
  std::vector<int> endStatuses_;
  std::vector<std::filesystem::path> shownInFolder_;
  QtRunHost host_;
};

// What the file dialog looks like; it answers with `chosen`.
struct FileDialogSeen {
  bool modal = false;
  QStringList filters;
  QString directory;
  QString title;
  QFileDialog::AcceptMode acceptMode = QFileDialog::AcceptSave;
  QWidget* parent = nullptr;
  QSize size;
};
void answerFileDialog(FileDialogSeen& seen, const QString& chosen) {
  answerNextModal<QFileDialog>([&seen, chosen](QFileDialog& dialog) {
    seen = {dialog.isModal(),     dialog.nameFilters(), dialog.directory().absolutePath(),
            dialog.windowTitle(), dialog.acceptMode(),  dialog.parentWidget(),
            dialog.size()};
    dialog.selectFile(chosen);
    static_cast<QDialog&>(dialog).accept();  // QFileDialog's own accept() is protected
  });
}

// The first dialog opens in the current folder; every later one, also after the program starts
// again, in the folder of the last workbook chosen, as long as that folder is there.
TEST_F(QtRunHostDialogTest, FileDialogOpensInTheLastWorkbooksFolderWithTheFilters) {
  testing::TempDir dir;
  const QString chosen = pathToQString(dir / "vzorci.xlsx");
  FileDialogSeen seen;
  answerFileDialog(seen, chosen);
  const std::filesystem::path path = host_.chooseWorkbook(workbookRequest());

  EXPECT_TRUE(seen.modal);
  EXPECT_EQ(seen.filters, (QStringList{QStringLiteral("Workbooks (*.xlsx *.xlsm *.xls *.ods)"),
                                       QStringLiteral("All files (*)")}));
  EXPECT_EQ(seen.directory, QDir::current().absolutePath());
  EXPECT_EQ(seen.acceptMode, QFileDialog::AcceptOpen);
  EXPECT_EQ(seen.parent, &window_);
  EXPECT_EQ(seen.size, fileDialogSize(window_.screen()->availableGeometry().size()));
  // No title of our own: the dialog keeps the one Qt gives an open dialog.
  EXPECT_EQ(seen.title, QFileDialog(nullptr, QString()).windowTitle());
  // A name that does not exist yet is handed on; the run refuses it in its own step.
  EXPECT_EQ(path, qStringToPath(chosen));

  // The next dialog, of this host or of the next program start's, opens in that folder.
  const QString folder = QDir(pathToQString(dir.path())).absolutePath();
  answerFileDialog(seen, chosen);
  host_.chooseWorkbook(workbookRequest());
  EXPECT_EQ(seen.directory, folder);
  QtRunHost nextStart(window_, [](int) {});
  answerFileDialog(seen, chosen);
  nextStart.chooseWorkbook(workbookRequest());
  EXPECT_EQ(seen.directory, folder);

  // A remembered folder that is gone leaves the dialog where the request says.
  {
    testing::TempDir gone;
    answerFileDialog(seen, pathToQString(gone / "izviri.xlsx"));
    host_.chooseWorkbook(workbookRequest());
  }
  answerFileDialog(seen, chosen);
  host_.chooseWorkbook(workbookRequest());
  EXPECT_EQ(seen.directory, QDir::current().absolutePath());

  // Cancel remembers nothing.
  answerNextModal<QFileDialog>([](QFileDialog& dialog) { dialog.reject(); });
  EXPECT_TRUE(host_.chooseWorkbook(workbookRequest()).empty());
  EXPECT_EQ(rememberedWorkbookFolder(), dir.path());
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
    programSettings().clear();  // each dialog opens in `shown`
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
        host_.chooseWorkbook({shown, ConversionRun::workbookDialog().filters});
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
                           QStringLiteral("brez vrstice za to snov / no line for that analyte"),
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

// The closing message is the ClosingDialog over the window; what it chose comes back, and the
// program ends with 0 after it.
TEST_F(QtRunHostDialogTest, TheClosingMessageNamesTheFilesAndGivesBackTheChoice) {
  RunDone done;
  done.files = {"/data/ID_V-7-row_12.phrq"};
  const struct {
    const char* button;
    AfterRun choice;
  } kCases[] = {{"close", AfterRun::kEnd}, {"convertAnother", AfterRun::kConvertAnother}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.button);
    struct Seen {
      bool modal = false;
      QString title, text;
      QWidget* parent = nullptr;
    } seen;
    answerNextModal<ClosingDialog>([&](ClosingDialog& dialog) {
      auto* text = dialog.findChild<QPlainTextEdit*>(QStringLiteral("closingText"));
      ASSERT_NE(text, nullptr);
      seen = {dialog.isModal(), dialog.windowTitle(), text->toPlainText(), dialog.parentWidget()};
      // "Open folder" shows the file in the file manager and leaves the message open.
      dialog.findChild<QPushButton*>(QStringLiteral("openFolder"))->click();
      EXPECT_TRUE(dialog.isVisible());
      dialog.findChild<QPushButton*>(QString::fromLatin1(c.button))->click();
    });
    shownInFolder_.clear();
    EXPECT_EQ(host_.reportDone(done), c.choice);
    EXPECT_TRUE(seen.modal);
    EXPECT_EQ(seen.title, QStringLiteral("Quenbrax"));
    EXPECT_EQ(seen.text, closingMessage(done));
    EXPECT_EQ(seen.parent, &window_);
    EXPECT_EQ(shownInFolder_, done.files);
    EXPECT_TRUE(endStatuses_.empty()) << "the message alone does not end the program";
  }
  host_.endProgram();
  EXPECT_EQ(endStatuses_, std::vector<int>{kExitSuccess});
}

// The failure report keeps its title, number and description, and offers "Try again" beside OK,
// which stays the default: Return and Escape end the program as before.
TEST_F(QtRunHostDialogTest, FailureReportIsAModalBoxTitledQuenbraxThenTheProgramEndsWith1) {
  const Failure failure(FailureCode::kNoWorkbookChosen, "No workbook was chosen <Cancel>.");
  const struct {
    const char* answer;
    AfterRun choice;
  } kCases[] = {{"ok", AfterRun::kEnd},
                {"return", AfterRun::kEnd},
                {"escape", AfterRun::kEnd},
                {"tryAgain", AfterRun::kConvertAnother}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.answer);
    struct Seen {
      bool modal = false;
      QString title, text, again;
      Qt::TextFormat format = Qt::AutoText;
      bool okIsDefault = false;
    } seen;
    answerNextModal<QMessageBox>([&](QMessageBox& box) {
      auto* again = box.findChild<QPushButton*>(QStringLiteral("tryAgain"));
      ASSERT_NE(again, nullptr);
      seen = {box.isModal(), box.windowTitle(), box.text(),
              again->text(), box.textFormat(),  box.defaultButton() == box.button(QMessageBox::Ok)};
      const std::string answer = c.answer;
      if (answer == "ok") box.button(QMessageBox::Ok)->click();
      if (answer == "return") QTest::keyClick(&box, Qt::Key_Return);
      if (answer == "escape") QTest::keyClick(&box, Qt::Key_Escape);
      if (answer == "tryAgain") again->click();
    });
    EXPECT_EQ(host_.reportFailure(failure), c.choice);
    EXPECT_TRUE(seen.modal);
    EXPECT_EQ(seen.title, QStringLiteral("Quenbrax"));
    EXPECT_EQ(seen.text, QStringLiteral("Napaka / Error 1\n\nNo workbook was chosen <Cancel>."));
    EXPECT_EQ(seen.again, QStringLiteral("&Poskusi znova / Try again"));
    EXPECT_EQ(seen.format, Qt::PlainText);
    EXPECT_TRUE(seen.okIsDefault);
    EXPECT_TRUE(endStatuses_.empty());  // the report alone does not end the program
  }

  host_.endProgram();
  EXPECT_EQ(endStatuses_, std::vector<int>{kExitAfterFailure});
  EXPECT_FALSE(window_.isVisible());
}

// The preview of the failed run stays while the report is read, as the workbook did; "Try again"
// takes it away before the next run starts.
TEST_F(QtRunHostDialogTest, TryAgainTakesTheFailedRunsPreviewAway) {
  testing::FakeSheetView sheet;
  sheet.set(1, 1, CellValue::text("Skupina"));
  const Failure failure(FailureCode::kCellOutOfRange, "No row was given.");
  for (const bool again : {false, true}) {
    SCOPED_TRACE(again ? "try again" : "OK");
    host_.showWorkbook(sheet);
    bool shownWhileRead = false;
    answerNextModal<QMessageBox>([&](QMessageBox& box) {
      shownWhileRead = host_.preview() != nullptr && host_.preview()->isVisible();
      if (again) {
        box.findChild<QPushButton*>(QStringLiteral("tryAgain"))->click();
      } else {
        box.button(QMessageBox::Ok)->click();
      }
    });
    host_.reportFailure(failure);
    EXPECT_TRUE(shownWhileRead);
    EXPECT_EQ(host_.preview() == nullptr, again);
  }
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
      answerNextModal<ClosingDialog>([](ClosingDialog& closing) { closing.reject(); });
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
  QString closingText;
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
    } else if (auto* closing = qobject_cast<ClosingDialog*>(modal)) {
      closingText = closing->findChild<QPlainTextEdit*>()->toPlainText();
      closing->reject();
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
  EXPECT_TRUE(closingText.contains(pathToQString(dir / "ID_V-7-row_12.phrq")))
      << closingText.toStdString();
}

// "Convert another" in the closing message starts a new run in the same program, whose file
// dialog opens in the first workbook's folder (the given workbook answers only the first run);
// "Try again" after a failure does the same; the program ends after the last run's message.
TEST(QtRunHostRunsTest, ConvertAnotherAndTryAgainStartNewRunsInTheSameFolder) {
  programSettings().clear();
  testing::TempDir dir;
  const std::filesystem::path workbook = dir / "vzorci.xlsx";
  testing::XlsxFixture(workbook)
      .sheet("analize")
      .text(1, 3, "ID")
      .text(12, 3, "V-7")
      .text(13, 3, "V-8")
      .number(12, 13, 7.45)
      .number(13, 13, 7.2)
      .save();
  MainWindow window(nullptr);
  window.show();
  std::vector<int> endStatuses;
  QtRunHost host(
      window, [&](int status) { endStatuses.push_back(status); }, workbook);

  // What each step saw, in order.
  std::vector<std::string> steps;
  const QString folder = QDir(pathToQString(dir.path())).absolutePath();
  // Run 1 (the given workbook): row 12, then "Convert another". Run 2: the file dialog, row
  // "abc", then "Try again". Run 3: the file dialog, row 13, then "Close".
  const auto answerPrompt = [&steps](const char* row, auto next) {
    answerNextModal<RowPromptDialog>([&steps, row, next](RowPromptDialog& prompt) {
      steps.push_back(std::string("prompt ") + row);
      next();
      prompt.setTextValue(QString::fromLatin1(row));
      prompt.accept();
    });
  };
  const auto answerDialog = [&steps, folder, workbook](auto next) {
    answerNextModal<QFileDialog>([&steps, folder, workbook, next](QFileDialog& dialog) {
      steps.push_back(dialog.directory().absolutePath() == folder ? "dialog in the folder"
                                                                  : "dialog elsewhere");
      next();
      dialog.selectFile(pathToQString(workbook));
      static_cast<QDialog&>(dialog).accept();
    });
  };
  const auto closeWith = [&steps](const char* button, auto next) {
    answerNextModal<ClosingDialog>([&steps, button, next](ClosingDialog& closing) {
      // The file's name from the path on the message's second line.
      const QString path =
          closing.findChild<QPlainTextEdit*>()->toPlainText().section(QLatin1Char('\n'), 1, 1);
      steps.push_back("closing " +
                      QFileInfo(QDir::fromNativeSeparators(path)).fileName().toStdString());
      next();
      closing.findChild<QPushButton*>(QString::fromLatin1(button))->click();
    });
  };
  const auto failWith = [&steps](auto next) {
    answerNextModal<QMessageBox>([&steps, next](QMessageBox& box) {
      steps.push_back("failure " + box.text().section(QLatin1Char('\n'), 0, 0).toStdString());
      next();
      box.findChild<QPushButton*>(QStringLiteral("tryAgain"))->click();
    });
  };
  const auto nothing = [] {};
  answerPrompt("12", [&] {
    closeWith("convertAnother", [&] {
      answerDialog([&] {
        answerPrompt("abc", [&] {
          failWith([&] {
            answerDialog([&] { answerPrompt("13", [&] { closeWith("close", nothing); }); });
          });
        });
      });
    });
  });
  runConversions(host, platformFileSystem());

  EXPECT_EQ(steps, (std::vector<std::string>{"prompt 12", "closing ID_V-7-row_12.phrq",
                                             "dialog in the folder", "prompt abc",
                                             "failure Napaka / Error 16", "dialog in the folder",
                                             "prompt 13", "closing ID_V-8-row_13.phrq"}));
  EXPECT_EQ(endStatuses, std::vector<int>{kExitSuccess}) << "the program ends once, after Close";
  EXPECT_TRUE(std::filesystem::exists(dir / "ID_V-7-row_12.phrq"));
  EXPECT_TRUE(std::filesystem::exists(dir / "ID_V-8-row_13.phrq"));
}

}  // namespace
}  // namespace quenbrax
