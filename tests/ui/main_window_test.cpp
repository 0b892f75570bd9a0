// The main window as the user sees it: control names, kinds, texts, fonts, geometry, order from
// top to bottom, focus, and what a press of the button and closing the window do.
#include "ui/main_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <QToolTip>
#include <memory>
#include <string>
#include <vector>

#include "files/file_system.h"
#include "run/conversion_run.h"
#include "scripted_host.h"
#include "xlsx_fixture.h"

namespace quenbrax {
namespace {

// Compared with the family the system resolves, not the one the window asks for, so a machine that
// substitutes a family outside these lists fails the font check. A new platform may need its
// substitute added here.
const QStringList kVerdanaLike = {"Verdana", "DejaVu Sans", "Bitstream Vera Sans"};
const QStringList kMsSansSerifLike = {"MS Sans Serif", "Microsoft Sans Serif", "Arial",
                                      "Liberation Sans", "DejaVu Sans"};

// One row of expected state. The name is the key for findChild, so it has to be unique within the
// window, and families points at one of the two lists above instead of copying it.
struct ControlCase {
  const char* name;
  const char* kind;    // Qt class
  const char* parent;  // objectName of the parent widget
  const char* text;
  QRect pixels;  // relative to the parent
  const QStringList* families;
  double points;
  bool bold;
};

// Rectangles are relative to the parent, so moving Frame1 leaves the rows of its labels unchanged:
// lblNavodila2 at (16, 24) inside Frame1 at (8, 56) stands at (24, 80) in the window.
const ControlCase kControls[] = {
    {"lblNaslov",
     "QLabel",
     "frmQuenbrax",
     "Program Quenbrax",
     {8, 8, 225, 33},
     &kVerdanaLike,
     13.8,
     true},
    {"Frame1",
     "QGroupBox",
     "frmQuenbrax",
     "Navodila / Instructions",
     {8, 56, 465, 265},
     &kMsSansSerifLike,
     7.8,
     true},
    {"lblNavodila2",
     "QLabel",
     "Frame1",
     kSloveneInstructions,
     {16, 24, 433, 105},
     &kMsSansSerifLike,
     8.0,
     false},
    {"lblNavodila",
     "QLabel",
     "Frame1",
     kEnglishInstructions,
     {16, 144, 433, 105},
     &kMsSansSerifLike,
     8.0,
     false},
    // Wide enough for the whole address: up to 8 px before lblPodpis.
    {"lblWWW",
     "QLabel",
     "frmQuenbrax",
     "https://www.usgs.gov/software/phreeqc-version-3",
     {16, 336, 304, 17},
     &kMsSansSerifLike,
     8.0,
     false},
    {"lblPodpis",
     "QLabel",
     "frmQuenbrax",
     "© 2026 Quenbrax",
     {328, 336, 137, 17},
     &kMsSansSerifLike,
     8.0,
     false},
    {"cmdLoad",
     "QPushButton",
     "frmQuenbrax",
     "Odpri Excelovo datoteko in izberi vrstico analize. \n\n"
     "Open Excel file and input the analysis line number",
     {72, 368, 313, 57},
     &kMsSansSerifLike,
     7.8,
     true},
};

// The three classes keep their text under different getters, so each cast is tried in turn. Any
// other class gives a null string, which compares equal to an empty one.
QString controlText(const QWidget* widget) {
  if (const auto* label = qobject_cast<const QLabel*>(widget)) return label->text();
  if (const auto* frame = qobject_cast<const QGroupBox*>(widget)) return frame->title();
  if (const auto* button = qobject_cast<const QPushButton*>(widget)) return button->text();
  return {};
}

// Brings controls with different parents into one coordinate system, so that those inside Frame1
// can be compared with those outside it. A name that is not found gives a null rectangle, which no
// other rectangle contains.
QRect inWindow(const QWidget& window, const char* name) {
  const auto* widget = window.findChild<QWidget*>(QString::fromLatin1(name));
  if (widget == nullptr) return {};
  return QRect(widget->mapTo(&window, QPoint(0, 0)), widget->size());
}

TEST(MainWindowTest, ControlsHaveTheirNamesKindsTextsGeometryAndFonts) {
  if (QFontDatabase::families().isEmpty()) {
    // Qt's offscreen platform reads no font of the system's on Windows.
    GTEST_SKIP() << "the platform the tests run on has no fonts here";
  }
  MainWindow window(nullptr);
  for (const ControlCase& control : kControls) {
    SCOPED_TRACE(control.name);
    const auto* widget = window.findChild<QWidget*>(QString::fromLatin1(control.name));
    ASSERT_NE(widget, nullptr);
    EXPECT_STREQ(widget->metaObject()->className(), control.kind);
    ASSERT_NE(widget->parentWidget(), nullptr);
    EXPECT_EQ(widget->parentWidget()->objectName(), QString::fromLatin1(control.parent));
    EXPECT_EQ(controlText(widget), QString::fromUtf8(control.text));
    EXPECT_EQ(widget->geometry(), control.pixels);
    EXPECT_DOUBLE_EQ(widget->font().pointSizeF(), control.points);
    EXPECT_EQ(widget->font().bold(), control.bold);
    EXPECT_FALSE(widget->font().italic());
    // The family actually used is the window's own or the closest that is installed.
    EXPECT_TRUE(control.families->contains(QFontInfo(widget->font()).family()))
        << QFontInfo(widget->font()).family().toStdString();
  }
}

TEST(MainWindowTest, LabelsWrapAtWordsShowPlainTextAndFitTheirBoxes) {
  if (QFontDatabase::families().isEmpty()) {
    // Qt's offscreen platform reads no font of the system's on Windows.
    GTEST_SKIP() << "the platform the tests run on has no fonts here";
  }
  MainWindow window(nullptr);
  window.show();
  for (const char* name : {"lblNaslov", "lblNavodila2", "lblNavodila", "lblWWW", "lblPodpis"}) {
    SCOPED_TRACE(name);
    const auto* label = window.findChild<QLabel*>(QString::fromLatin1(name));
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->wordWrap());
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_TRUE(label->alignment().testFlag(Qt::AlignTop));
    // Wrapped at its width, the whole text fits in the label's height: nothing is cut off.
    EXPECT_LE(label->heightForWidth(label->width()), label->height());
  }
}

TEST(MainWindowTest, WindowHasItsNameTitleIconAndFixedInnerSize) {
  MainWindow window(nullptr);
  EXPECT_EQ(window.objectName(), QStringLiteral("frmQuenbrax"));
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Quenbrax"));
  EXPECT_EQ(window.size(), QSize(482, 437));
  EXPECT_EQ(window.minimumSize(), QSize(482, 437));
  // Equal minimum and maximum sizes stop the user from resizing the window, so the fixed
  // rectangles of kControls keep fitting: the lowest one, the button, ends at 368 + 57 = 425 of
  // 437.
  EXPECT_EQ(window.maximumSize(), QSize(482, 437));
  ASSERT_FALSE(window.windowIcon().isNull());
  EXPECT_TRUE(window.windowIcon().availableSizes().contains(QSize(32, 32)));
  // QIcon may return a pixmap smaller than the one asked for, so the size is checked on the
  // result.
  const QImage icon = programIcon().pixmap(QSize(32, 32)).toImage();
  EXPECT_EQ(icon.size(), QSize(32, 32));
}

TEST(MainWindowTest, TheTitleTellsTheVersionWhenThePointerRestsOnIt) {
  MainWindow window(nullptr);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  auto* title = window.findChild<QLabel*>(QStringLiteral("lblNaslov"));
  ASSERT_NE(title, nullptr);
  const QPoint inside = title->rect().center();
  // Sending the help event directly avoids waiting for the hover delay. It needs the same point
  // twice, in the label's coordinates and in the screen's.
  QHelpEvent hover(QEvent::ToolTip, inside, title->mapToGlobal(inside));
  QApplication::sendEvent(title, &hover);
  EXPECT_TRUE(QToolTip::isVisible());
  EXPECT_EQ(QToolTip::text(), QStringLiteral("Quenbrax " QUENBRAX_VERSION));
  // The tooltip belongs to the whole application, so it is hidden before the next test runs.
  QToolTip::hideText();
}

TEST(MainWindowTest, IconHasAtMostSixteenColours) {
  // One fixed format makes the pixel values comparable. Alpha is part of each value, so
  // transparency counts as a colour too.
  const QImage icon =
      programIcon().pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(icon.size(), QSize(32, 32));
  QSet<QRgb> colours;
  for (int y = 0; y < icon.height(); ++y) {
    for (int x = 0; x < icon.width(); ++x) colours.insert(icon.pixel(x, y));
  }
  EXPECT_GT(colours.size(), 2);  // a picture, not a blank
  EXPECT_LE(colours.size(), 16);
}

// QRect's bottom() and right() are the last pixels inside, so a strict comparison means no
// overlap, though edges may touch. The title ends at 8 + 33 - 1 = 40, above the frame's 56; the
// web address ends at 16 + 304 - 1 = 319, left of 328.
TEST(MainWindowTest, ControlsRunFromTitleToButtonTopToBottom) {
  MainWindow window(nullptr);
  const QRect title = inWindow(window, "lblNaslov");
  const QRect frame = inWindow(window, "Frame1");
  const QRect slovene = inWindow(window, "lblNavodila2");
  const QRect english = inWindow(window, "lblNavodila");
  const QRect web = inWindow(window, "lblWWW");
  const QRect authorship = inWindow(window, "lblPodpis");
  const QRect button = inWindow(window, "cmdLoad");

  EXPECT_LT(title.bottom(), frame.top());
  // Inside the frame, the Slovene instructions above the English ones.
  EXPECT_TRUE(frame.contains(slovene));
  EXPECT_TRUE(frame.contains(english));
  EXPECT_LT(slovene.bottom(), english.top());
  // The web address and the authorship side by side below the frame.
  EXPECT_LT(frame.bottom(), web.top());
  EXPECT_EQ(web.top(), authorship.top());
  EXPECT_LT(web.right(), authorship.left());
  // The button at the bottom, inside the window.
  EXPECT_LT(web.bottom(), button.top());
  EXPECT_LT(authorship.bottom(), button.top());
  EXPECT_TRUE(window.rect().contains(button));
  EXPECT_TRUE(window.rect().contains(frame));
}

TEST(MainWindowTest, OnlyTheButtonTakesTheFocusAndHasItWhenTheWindowOpens) {
  MainWindow window(nullptr);
  window.show();
  // focusWidget() stays null until the application has an active window, so the focus cannot be
  // checked earlier.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  const auto* button = window.findChild<QPushButton*>(QStringLiteral("cmdLoad"));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(QApplication::focusWidget(), button);
  for (const QWidget* widget : window.findChildren<QWidget*>()) {
    if (widget == button) continue;
    SCOPED_TRACE(widget->objectName().toStdString());
    EXPECT_EQ(widget->focusPolicy(), Qt::NoFocus);
  }
  // Tab has nowhere else to go.
  QTest::keyClick(&window, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), button);
}

// The button is the window's default, and it shows its focus from the start as it does once Tab
// has moved the focus to it (Qt's styles draw the focus only after the keyboard moved it), in
// each of Qt's own styles.
TEST(MainWindowTest, TheButtonIsTheDefaultAndShowsItsFocusFromTheStart) {
  for (const QString& key : QStyleFactory::keys()) {
    SCOPED_TRACE(key.toStdString());
    const std::unique_ptr<QStyle> style(QStyleFactory::create(key));
    MainWindow window(nullptr);
    auto* button = window.findChild<QPushButton*>(QStringLiteral("cmdLoad"));
    ASSERT_NE(button, nullptr);
    button->setStyle(style.get());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_TRUE(button->isDefault());
    ASSERT_TRUE(button->hasFocus());
    const QImage atStart = button->grab().toImage();
    button->clearFocus();
    QTest::keyClick(window.windowHandle(), Qt::Key_Tab);
    ASSERT_TRUE(button->hasFocus());
    EXPECT_TRUE(button->grab().toImage() == atStart) << "the focus is drawn only after Tab";
  }
}

// How the user can press the button. Return and Enter are typed into the window as the window
// system delivers them, to whatever has the focus.
enum class Press { kMouseClick, kSpaceOnFocusedButton, kReturnOnWindow, kEnterOnWindow };

class MainWindowPressTest : public ::testing::TestWithParam<Press> {
 protected:
  static void press(MainWindow& window) {
    auto* button = window.findChild<QPushButton*>(QStringLiteral("cmdLoad"));
    ASSERT_NE(button, nullptr);
    switch (GetParam()) {
      case Press::kMouseClick:
        QTest::mouseClick(button, Qt::LeftButton);
        break;
      case Press::kSpaceOnFocusedButton:
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        break;
      case Press::kReturnOnWindow:
        QTest::keyClick(window.windowHandle(), Qt::Key_Return);
        break;
      case Press::kEnterOnWindow:
        QTest::keyClick(window.windowHandle(), Qt::Key_Enter, Qt::KeypadModifier);
        break;
    }
  }
};

TEST_P(MainWindowPressTest, PressHandsTheWindowToTheLoadActionOnce) {
  std::vector<MainWindow*> calls;
  // The action keeps a reference to calls, which is therefore declared before the window and
  // outlives it. Storing the address lets the test check that the action gets this very window,
  // not another.
  MainWindow window([&calls](MainWindow& host) { calls.push_back(&host); });
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  press(window);
  // Has to be an ASSERT, because front() on an empty vector is undefined.
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls.front(), &window);
  // A program start performs at most one run: a second press does nothing.
  press(window);
  EXPECT_EQ(calls.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Presses, MainWindowPressTest,
                         ::testing::Values(Press::kMouseClick, Press::kSpaceOnFocusedButton,
                                           Press::kReturnOnWindow, Press::kEnterOnWindow));

TEST(MainWindowTest, ClosingBeforeThePressRunsNothing) {
  int calls = 0;
  MainWindow window([&calls](MainWindow&) { ++calls; });
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // close() returns true when the window accepts the close event.
  EXPECT_TRUE(window.close());
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(calls, 0);
}

// Covers the path from a real click to the written file, with the scripted host supplying the
// workbook and row 12 in place of the dialogs.
TEST(MainWindowTest, PressRunsOneConversionThroughTheHost) {
  testing::TempDir dir;
  const std::filesystem::path workbook = dir / "vzorci.xlsx";
  testing::XlsxFixture(workbook)
      .sheet("analize")
      .text(1, 3, "ID")
      .text(12, 3, "V-7")
      .number(12, 13, 7.45)
      .save();

  // Created inside the action and kept outside it, so its records can be read after the run, and a
  // null pointer shows that the click never reached the action.
  std::unique_ptr<testing::ScriptedHost> host;
  MainWindow window([&](MainWindow&) {
    host = std::make_unique<testing::ScriptedHost>(workbook, "12");
    ConversionRun(platformFileSystem()).run(*host);
  });
  window.show();
  // The click is delivered synchronously, so the whole conversion has finished when this call
  // returns.
  QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("cmdLoad")), Qt::LeftButton);

  ASSERT_NE(host, nullptr);
  // The streamed description is evaluated only when the check fails, that is, when there is a
  // failure to describe.
  EXPECT_FALSE(host->failure) << host->failure->description();
  EXPECT_EQ(host->count("endProgram"), 1);
  EXPECT_EQ(host->count("bringToFront"), 1);
  // Built from the heading in row 1, the value below it in the chosen row, and the row number: ID,
  // V-7 and 12. The workbook's own name plays no part, as the next check confirms.
  const std::filesystem::path output = dir / "ID_V-7-row_12.phrq";
  ASSERT_TRUE(std::filesystem::exists(output));
  EXPECT_FALSE(std::filesystem::exists(dir / "vzorci.phrq"));
  const std::string content = testing::readFile(output);
  // The blank before the line end and the CR LF are part of the expected output. The 7.45 comes
  // out as pH although the fixture gives column 13 no heading.
  EXPECT_NE(content.find("# ID: V-7 \r\n"), std::string::npos);
  EXPECT_NE(content.find("pH 7.45 \r\n"), std::string::npos);
}

}  // namespace
}  // namespace quenbrax
