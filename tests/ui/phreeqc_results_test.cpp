// The desktop program's side of running PHREEQC: the results window over real PHREEQC outputs
// recorded in the shared folder of runs (skipped when it is absent), the row prompt's choice to
// run it, and the remembered settings.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QStandardItemModel>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "modal_dialogs.h"
#include "phreeqc/phreeqc_output.h"
#include "run/conversion_run.h"
#include "ui/main_window.h"
#include "ui/phreeqc_results_window.h"
#include "ui/phreeqc_settings.h"
#include "ui/qt_paths.h"
#include "ui/qt_run_host.h"
#include "ui/row_prompt_dialog.h"
#include "xlsx_fixture.h"

namespace quenbrax {
namespace {

using testing::answerNextModal;
using testing::readFile;

// The folder is fixed when the tests are built. Tests that read from it first check that it is
// there and skip otherwise.
const std::filesystem::path kRuns = QUENBRAX_PHREEQC_RUNS_DIR;

// The recorded run `run` as the runner gives it, as if it had been run in /data/vzorci.
PhreeqcRun recorded(const std::string& run, const std::string& name) {
  // Only the text comes from the recorded run. The three paths are put together from `name`, so
  // tests can expect fixed paths wherever the recordings lie.
  PhreeqcRun ran;
  ran.input = std::filesystem::path("/data/vzorci") / (name + ".phrq");
  ran.output = std::filesystem::path("/data/vzorci") / (name + ".out");
  ran.table = std::filesystem::path("/data/vzorci") / (name + ".si.tsv");
  ran.results = readPhreeqcOutput(readFile(kRuns / run / (name + ".phrq")),
                                  readFile(kRuns / run / (name + ".out")), name + ".out");
  return ran;
}

// Headings are compared exactly and the first match wins. -1 means the table has no such column,
// which the tests use to prove that a phase is hidden.
int columnOf(const QStandardItemModel& model, const QString& heading) {
  for (int column = 0; column < model.columnCount(); ++column) {
    if (model.horizontalHeaderItem(column)->text() == heading) return column;
  }
  return -1;
}

class PhreeqcResultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp keeps the test body from running, so no test of this fixture reaches
    // `recorded` without its files.
    if (!std::filesystem::is_directory(kRuns)) GTEST_SKIP() << "no recorded runs in " << kRuns;
  }
};

TEST_F(PhreeqcResultsTest, RowPerSolutionWithTheGroundwaterPhasesColouredBySign) {
  const std::map<int, double> balances = {{2, -0.03}, {24, 1.5}};
  PhreeqcResultsWindow window(recorded("list", "rows_2-24"), balances);
  const QStandardItemModel& model = window.model();
  ASSERT_EQ(model.rowCount(), 23);
  // The fixed columns, then the 19 of minteq.v4.dat's phases a groundwater user looks at first.
  EXPECT_EQ(model.columnCount(), kResultsFixedColumns + 19);
  EXPECT_EQ(model.horizontalHeaderItem(kResultsFixedColumns)->text(), QStringLiteral("Calcite"));
  const int calcite = columnOf(model, QStringLiteral("Calcite"));
  const int goethite = columnOf(model, QStringLiteral("Goethite"));
  const int halite = columnOf(model, QStringLiteral("Halite"));
  EXPECT_EQ(columnOf(model, QStringLiteral("CuBr")), -1);

  // `line` counts from 0, so it is the worksheet row less 2. The two calcite values also pin the
  // colouring: 0.18 is above zero yet still reads as near, while 0.59 reads as over.
  const struct {
    int line;
    QString row, identifier, pH, ionicStrength, percentError, balance;
    QString calciteSi;
    Saturation calciteReads;
  } kRows[] = {
      {0, "2", "L-1", "7.620", "6.262e-03", "0.01", "-0.03 %", "0.18", Saturation::kNear},
      {22, "24", "P-5", "8.040", "6.188e-03", "0.06", "+1.50 %", "0.59", Saturation::kOver},
  };
  for (const auto& c : kRows) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(model.item(c.line, 0)->text(), c.row);
    EXPECT_EQ(model.item(c.line, 1)->text(), c.identifier);
    EXPECT_EQ(model.item(c.line, 3)->text(), c.pH);
    EXPECT_EQ(model.item(c.line, 4)->text(), c.ionicStrength);
    EXPECT_EQ(model.item(c.line, 5)->text(), c.percentError);
    EXPECT_EQ(model.item(c.line, 6)->text(), c.balance);
    EXPECT_EQ(model.item(c.line, calcite)->text(), c.calciteSi);
    // Compared through saturationColour, so the test holds the class of the value and not a
    // particular shade.
    EXPECT_EQ(model.item(c.line, calcite)->background().color(), saturationColour(c.calciteReads));
  }
  // Row 3 has no balance kept; goethite is far over, halite far under.
  EXPECT_EQ(model.item(1, 6)->text(), QString());
  EXPECT_EQ(model.item(0, goethite)->background().color(), saturationColour(Saturation::kOver));
  EXPECT_EQ(model.item(0, halite)->background().color(), saturationColour(Saturation::kUnder));

  // `model` refers to the window's own model and sees the added columns. Column numbers found
  // before this call are not used after it; CuBr is looked up afresh.
  window.showAllPhases(true);
  EXPECT_EQ(model.columnCount(), kResultsFixedColumns + 242);
  const int cuBr = columnOf(model, QStringLiteral("CuBr"));
  // Stops before item(0, -1), which would give a null pointer.
  ASSERT_GE(cuBr, 0);
  EXPECT_EQ(model.item(0, cuBr)->text(), QStringLiteral("-8.70"));
  EXPECT_EQ(model.item(1, cuBr)->text(), QString());  // no bromide in row 3
  // The check box has to follow the call as well, not just the user's click.
  EXPECT_TRUE(window.findChild<QCheckBox*>(QStringLiteral("allPhases"))->isChecked());
}

TEST_F(PhreeqcResultsTest, RefusedSolutionShowsItsErrors) {
  PhreeqcResultsWindow window(recorded("keep", "ID_L-1-row_2"), {{2, -0.03}});
  const QStandardItemModel& model = window.model();
  ASSERT_EQ(model.rowCount(), 1);
  // Column 3, which holds the pH of a solved solution, carries the error text here. Only its
  // beginning is compared.
  EXPECT_TRUE(model.item(0, 3)->text().startsWith(
      QStringLiteral("PHREEQC: Concentration data error for n(-3) in solution input.")));
  // The balance comes from the map handed to the window, so it is shown even though PHREEQC gave
  // no result.
  EXPECT_EQ(model.item(0, 6)->text(), QStringLiteral("-0.03 %"));
  // No phase at all: every one there is is shown, which is none.
  EXPECT_EQ(model.columnCount(), kResultsFixedColumns);
  const auto* messages = window.findChild<QWidget*>(QStringLiteral("phreeqcMessages"));
  ASSERT_NE(messages, nullptr);
}

TEST_F(PhreeqcResultsTest, ButtonsOpenTheOutputTheTableAndTheFolder) {
  std::vector<QUrl> opened;
  // The last argument takes the place of really opening a URL: clicks are only recorded, and the
  // files under /data/vzorci need not exist.
  PhreeqcResultsWindow window(recorded("single", "ID_V-7-row_12"), {}, nullptr,
                              [&](const QUrl& url) { opened.push_back(url); });
  for (const char* name : {"openOut", "openTable", "openFolder"}) {
    auto* button = window.findChild<QPushButton*>(QLatin1String(name));
    ASSERT_NE(button, nullptr) << name;
    button->click();
  }
  // The comparison includes the order, which is that of the button names in the loop above.
  EXPECT_EQ(opened, (std::vector<QUrl>{
                        QUrl::fromLocalFile(QStringLiteral("/data/vzorci/ID_V-7-row_12.out")),
                        QUrl::fromLocalFile(QStringLiteral("/data/vzorci/ID_V-7-row_12.si.tsv")),
                        QUrl::fromLocalFile(QStringLiteral("/data/vzorci"))}));
}

TEST(PhreeqcSettingsTest, RememberedAndShownInTheWindow) {
  // Cleared before the window is built, so that its summary starts from empty settings whatever an
  // earlier test left behind.
  rememberPhreeqcSettings({});
  EXPECT_EQ(rememberedPhreeqcSettings().program, std::filesystem::path());
  MainWindow window(nullptr);
  auto* summary = window.findChild<QLabel*>(QStringLiteral("lblPhreeqc"));
  ASSERT_NE(summary, nullptr);
  EXPECT_TRUE(summary->toolTip().startsWith(QStringLiteral("PHREEQC: phreeqc na poti PATH")));

  // Has to be set up before the click below, which does not return until the dialog is closed. The
  // settings can therefore be read straight after it.
  answerNextModal<PhreeqcSettingsDialog>([](PhreeqcSettingsDialog& dialog) {
    dialog.findChild<QLineEdit*>(QStringLiteral("phreeqcProgram"))
        ->setText(QStringLiteral("/opt/USGS/phreeqc 3/bin/phreeqc"));
    dialog.findChild<QLineEdit*>(QStringLiteral("phreeqcDatabaseFolder"))
        ->setText(QStringLiteral("/opt/USGS/Baze čšž"));
    dialog.accept();
  });
  window.findChild<QPushButton*>(QStringLiteral("cmdPhreeqc"))->click();
  const PhreeqcSettings settings = rememberedPhreeqcSettings();
  EXPECT_EQ(settings.program, std::filesystem::path("/opt/USGS/phreeqc 3/bin/phreeqc"));
  EXPECT_EQ(settings.databaseFolder, qStringToPath(QStringLiteral("/opt/USGS/Baze čšž")));
  EXPECT_EQ(summary->toolTip(), QStringLiteral("PHREEQC: /opt/USGS/phreeqc 3/bin/phreeqc\n"
                                               "Baze / Databases: /opt/USGS/Baze čšž"));
  rememberPhreeqcSettings({});
}

class PhreeqcHostTest : public ::testing::Test {
 protected:
  // The host is built on the window, so `window_` must stay declared before `host_`: members are
  // built in that order and destroyed in reverse.
  PhreeqcHostTest() : window_(nullptr), host_(window_, [](int) {}) { window_.show(); }
  MainWindow window_;
  QtRunHost host_;
};

// Off until first chosen, then remembered as the last accepted prompt left it.
TEST_F(PhreeqcHostTest, RowPromptChoiceToRunPhreeqcIsRemembered) {
  rememberRunPhreeqc(false);
  // The cases form a chain and cannot be reordered. Starting from false, the first stores true;
  // the second sees true, picks false but cancels, so true stays; the third sees true and its
  // accepted false is stored.
  const struct {
    bool pick, accept;
    bool shownFirst, answered, rememberedAfter;
  } kCases[] = {
      {true, true, false, true, true},
      {false, false, true, false, true},
      {false, true, true, false, false},
  };
  for (const auto& c : kCases) {
    // Starts as the opposite of what is expected, so the check fails if the prompt never appears.
    bool first = !c.shownFirst;
    answerNextModal<RowPromptDialog>([&](RowPromptDialog& dialog) {
      first = dialog.findChild<QCheckBox*>(QStringLiteral("runPhreeqc"))->isChecked();
      dialog.setRunPhreeqc(c.pick);
      dialog.setTextValue(QStringLiteral("12"));
      c.accept ? dialog.accept() : dialog.reject();
    });
    const RowAnswer answer = host_.askRow({kRowPromptTitle, kRowPromptText});
    EXPECT_EQ(first, c.shownFirst);
    EXPECT_EQ(answer.runPhreeqc, c.answered);
    EXPECT_EQ(rememberedRunPhreeqc(), c.rememberedAfter);
  }
  rememberRunPhreeqc(false);
}

TEST_F(PhreeqcHostTest, ProgressGoesOnUntilCancelled) {
  EXPECT_TRUE(host_.showPhreeqcProgress("/data/rows_2-24.phrq", std::chrono::milliseconds(50)));
  auto* progress = window_.findChild<QProgressDialog*>(QStringLiteral("phreeqcProgress"));
  ASSERT_NE(progress, nullptr);
  EXPECT_TRUE(progress->labelText().endsWith(QStringLiteral("rows_2-24.phrq")));
  // Cancelling shows only in the next progress call, which returns false to stop the run.
  progress->cancel();
  EXPECT_FALSE(host_.showPhreeqcProgress("/data/rows_2-24.phrq", std::chrono::milliseconds(100)));
}

TEST_F(PhreeqcHostTest, ResultsAreShownModalUntilClosed) {
  // This fixture has no check of its own for the recordings, since its other tests do without
  // them.
  if (!std::filesystem::is_directory(kRuns)) GTEST_SKIP() << "no recorded runs in " << kRuns;
  // No table has -1 rows, so a results window that was never answered fails the final check.
  int rows = -1;
  answerNextModal<PhreeqcResultsWindow>([&](PhreeqcResultsWindow& window) {
    rows = window.model().rowCount();
    window.findChild<QPushButton*>(QStringLiteral("closeResults"))->click();
  });
  host_.showPhreeqcResults(recorded("list-phreeqc-dat", "rows_2-24"), {});
  EXPECT_EQ(rows, 23);
}

}  // namespace
}  // namespace quenbrax
