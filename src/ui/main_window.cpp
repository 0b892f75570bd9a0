#include "ui/main_window.h"

#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QStringList>
#include <utility>

#include "ui/resources/quenbrax.xpm"

namespace quenbrax {

const char* const kWindowTitle = "Quenbrax";
const char* const kTitleText = "Program Quenbrax";
const char* const kFrameCaption = "Navodila / Instructions";
const char* const kSloveneInstructions =
    "        Program Quenbrax© iz izbrane geokemične analize v MS Excel© formatu (*.xlsx) naredi "
    "vhodno datoteko za program PHREEQC© (*.phrq).\n"
    "        Primer XLSX datoteke je v pripadajočem ZIP arhivu. Ime delovnega lista mora biti "
    "\"analize\", uporabljene morajo decimalne pike in ne vejice. Vrednosti pod mejo detekcije "
    "(<MD) so obravnavane kot tekst in morajo biti popravljene v PHREEQC. Izvorna koda je "
    "dostopna na zahtevo.\n"
    "        Razvoj programa Quenbrax ni prejel zunanjih raziskovalnih sredstev.\n";
const char* const kEnglishInstructions =
    "        Program Quenbrax© generated an input file for program PHREEQC© from a selected "
    "geochemical analysis data in MS Excel© (*.xlsx).\n"
    "        An example of XLSX file is included in the ZIP file. The worksheet name should be "
    "\"analize\", decimal points should be used instead of commas. Values below the detection "
    "limit (<LOD) are treated as text and must be corrected in PHREEQC. Source code available by "
    "request.\n"
    "        The development of Quenbrax received no external research funding.\n";
const char* const kWebAddressText = "https://www.usgs.gov/software/phreeqc-version-3";
const char* const kAuthorshipText = "© 2026 Quenbrax";
// The caption's three lines: the Slovene sentence (with its trailing blank), an empty line, the
// English sentence. The form's caption also ends in a line break, which only terminates the last
// line; a QPushButton would draw it as a fourth, empty line and push the text off centre.
const char* const kLoadButtonCaption =
    "Odpri Excelovo datoteko in izberi vrstico analize. \n\n"
    "Open Excel file and input the analysis line number";

namespace {

// Families in order of preference: the form's own, then the closest that Debian installs.
const QStringList kVerdanaFamilies = {"Verdana", "DejaVu Sans", "Bitstream Vera Sans"};
const QStringList kMsSansSerifFamilies = {"MS Sans Serif", "Microsoft Sans Serif", "Arial",
                                          "Liberation Sans", "DejaVu Sans"};

// A font with every attribute set, so that nothing is inherited from the parent widget (a
// QGroupBox passes its bold caption font on to the labels inside it otherwise).
QFont formFont(const QStringList& families, double points, bool bold) {
  QFont font;
  font.setFamilies(families);
  font.setStyleHint(QFont::SansSerif);
  font.setPointSizeF(points);
  font.setWeight(bold ? QFont::Bold : QFont::Normal);
  font.setItalic(false);
  font.setUnderline(false);
  return font;
}

// The form's default font, which the labels without a font of their own use.
QFont windowDefaultFont() { return formFont(kMsSansSerifFamilies, 8.0, false); }

constexpr int kWebAddressWidthTwips = 4920 - 120 - 240;

QRect twipsRect(int left, int top, int width, int height) {
  return QRect(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width),
               twipsToPixels(height));
}

QLabel* addLabel(QWidget* parent, const char* name, const char* text, const QRect& geometry,
                 const QFont& font) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  // Plain text: "<MD" and "<LOD" must never be taken for markup.
  label->setTextFormat(Qt::PlainText);
  label->setText(QString::fromUtf8(text));
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setFocusPolicy(Qt::NoFocus);
  label->setFont(font);
  label->setGeometry(geometry);
  return label;
}

}  // namespace

MainWindow::MainWindow(LoadAction onLoad, QWidget* parent)
    : QWidget(parent), onLoad_(std::move(onLoad)) {
  setObjectName(QStringLiteral("frmQuenbrax"));
  setWindowTitle(QString::fromUtf8(kWindowTitle));
  setWindowIcon(programIcon());
  setFont(windowDefaultFont());
  setFixedSize(twipsToPixels(kFormWidthTwips), twipsToPixels(kFormHeightTwips));
  setFocusPolicy(Qt::NoFocus);

  // The program's name at the top tells its version when the pointer rests on it.
  addLabel(this, "lblNaslov", kTitleText, twipsRect(120, 120, 3372, 492),
           formFont(kVerdanaFamilies, 13.8, true))
      ->setToolTip(QStringLiteral("Quenbrax " QUENBRAX_VERSION));

  auto* frame = new QGroupBox(QString::fromUtf8(kFrameCaption), this);
  frame->setObjectName(QStringLiteral("Frame1"));
  frame->setFont(formFont(kMsSansSerifFamilies, 7.8, true));
  frame->setFocusPolicy(Qt::NoFocus);
  frame->setGeometry(twipsRect(120, 840, 6972, 3972));
  // Positions inside the frame are relative to the frame, as on the form.
  addLabel(frame, "lblNavodila2", kSloveneInstructions, twipsRect(240, 360, 6492, 1572),
           windowDefaultFont());
  addLabel(frame, "lblNavodila", kEnglishInstructions, twipsRect(240, 2160, 6492, 1572),
           windowDefaultFont());

  // The form's lblWWW is 2772 twips wide, room for a short address only; the PHREEQC page's
  // address needs about 4100 twips in the window font, so the label reaches to 120 twips before
  // lblPodpis, which keeps its place.
  addLabel(this, "lblWWW", kWebAddressText, twipsRect(240, 5040, kWebAddressWidthTwips, 252),
           windowDefaultFont());
  addLabel(this, "lblPodpis", kAuthorshipText, twipsRect(4920, 5040, 2052, 252),
           windowDefaultFont());

  cmdLoad_ = new QPushButton(QString::fromUtf8(kLoadButtonCaption), this);
  cmdLoad_->setObjectName(QStringLiteral("cmdLoad"));
  cmdLoad_->setFont(formFont(kMsSansSerifFamilies, 7.8, true));
  cmdLoad_->setGeometry(twipsRect(1080, 5520, 4692, 852));
  cmdLoad_->setFocusPolicy(Qt::StrongFocus);
  cmdLoad_->setFocus();
  connect(cmdLoad_, &QPushButton::clicked, this, &MainWindow::cmdLoadClick);
}

MainWindow::~MainWindow() = default;

void MainWindow::cmdLoadClick() {
  if (runStarted_) return;
  runStarted_ = true;
  if (onLoad_) onLoad_(*this);
}

QIcon programIcon() { return QIcon(QPixmap(quenbrax_xpm)); }

}  // namespace quenbrax
