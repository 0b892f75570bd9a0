#include "ui/main_window.h"

#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <utility>

#include "ui/phreeqc_settings.h"
#include "ui/resources/quenbrax.xpm"

namespace quenbrax {

const char* const kWindowTitle = "Quenbrax";
const char* const kTitleText = "Program Quenbrax";
const char* const kFrameCaption = "Navodila / Instructions";
const char* const kSloveneInstructions =
    "        Program Quenbrax© iz izbranih geokemičnih analiz v delovnem zvezku (*.xlsx, *.xlsm, "
    "*.xls, *.ods) naredi vhodno datoteko za program PHREEQC© (*.phrq).\n"
    "        Ime delovnega lista mora biti \"analize\", v vsaki vrstici ena analiza, z "
    "decimalnimi pikami in ne vejicami. Vpiši vrstico ali seznam vrstic (2-5, 9) ali jih izberi "
    "v predogledu; za vrednosti pod mejo detekcije (<MD) izberi, kaj se zapiše. Primer je "
    "vzorci.xlsx med dokumenti programa. Izvorna koda je dostopna na zahtevo.\n"
    "        Razvoj programa Quenbrax ni prejel zunanjih raziskovalnih sredstev.\n";
const char* const kEnglishInstructions =
    "        Program Quenbrax© generates an input file for program PHREEQC© (*.phrq) from "
    "selected geochemical analyses in a workbook (*.xlsx, *.xlsm, *.xls, *.ods).\n"
    "        The worksheet name should be \"analize\", one analysis per row, with decimal points "
    "instead of commas. Type a row or a list of rows (2-5, 9), or pick them in the preview; "
    "choose what values below the detection limit (<LOD) become. An example, vzorci.xlsx, is "
    "among the program's documents. Source code available by request.\n"
    "        The development of Quenbrax received no external research funding.\n";
const char* const kWebAddressText = "https://www.usgs.gov/software/phreeqc-version-3";
const char* const kAuthorshipText = "© 2026 Quenbrax";
// The caption's three lines: the Slovene sentence (with its trailing blank), an empty line, the
// English sentence. No line break after the last one: a QPushButton would draw it as a fourth,
// empty line and push the text off centre.
const char* const kLoadButtonCaption =
    "Odpri Excelovo datoteko in izberi vrstico analize. \n\n"
    "Open Excel file and input the analysis line number";

namespace {

// Families in order of preference: the window's own, then the closest that Debian installs.
const QStringList kVerdanaFamilies = {"Verdana", "DejaVu Sans", "Bitstream Vera Sans"};
const QStringList kMsSansSerifFamilies = {"MS Sans Serif", "Microsoft Sans Serif", "Arial",
                                          "Liberation Sans", "DejaVu Sans"};

// A font with every attribute set, so that nothing is inherited from the parent widget (a
// QGroupBox passes its bold caption font on to the labels inside it otherwise).
QFont windowFont(const QStringList& families, double points, bool bold) {
  QFont font;
  font.setFamilies(families);
  font.setStyleHint(QFont::SansSerif);
  font.setPointSizeF(points);
  font.setWeight(bold ? QFont::Bold : QFont::Normal);
  font.setItalic(false);
  font.setUnderline(false);
  return font;
}

// The window's default font, which the labels without a font of their own use.
QFont windowDefaultFont() { return windowFont(kMsSansSerifFamilies, 8.0, false); }

// The layout, in device-independent pixels (left, top, width, height) relative to the parent
// widget. It is fixed rather than left to Qt's layouts because the instructions are worded to
// fill these boxes in the window's 8-point font, and a fixed window keeps them as they read.
constexpr QSize kWindowSize(482, 437);  // the inner area
constexpr QRect kTitleGeometry(8, 8, 225, 33);
constexpr QRect kFrameGeometry(8, 56, 465, 265);
constexpr QRect kSloveneGeometry(16, 24, 433, 105);   // inside the frame
constexpr QRect kEnglishGeometry(16, 144, 433, 105);  // inside the frame
// The PHREEQC page's address needs about 275 px in the window font: the label reaches to 8 px
// before the authorship label.
constexpr QRect kWebAddressGeometry(16, 336, 304, 17);
constexpr QRect kAuthorshipGeometry(328, 336, 137, 17);
constexpr QRect kButtonGeometry(72, 368, 313, 57);
// Where PHREEQC is found, and the button that changes it, beside the title.
constexpr QRect kPhreeqcGeometry(241, 4, 232, 50);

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
  setFixedSize(kWindowSize);
  setFocusPolicy(Qt::NoFocus);

  // The program's name at the top tells its version when the pointer rests on it.
  addLabel(this, "lblNaslov", kTitleText, kTitleGeometry, windowFont(kVerdanaFamilies, 13.8, true))
      ->setToolTip(QStringLiteral("Quenbrax " QUENBRAX_VERSION));

  auto* frame = new QGroupBox(QString::fromUtf8(kFrameCaption), this);
  frame->setObjectName(QStringLiteral("Frame1"));
  frame->setFont(windowFont(kMsSansSerifFamilies, 7.8, true));
  frame->setFocusPolicy(Qt::NoFocus);
  frame->setGeometry(kFrameGeometry);
  addLabel(frame, "lblNavodila2", kSloveneInstructions, kSloveneGeometry, windowDefaultFont());
  addLabel(frame, "lblNavodila", kEnglishInstructions, kEnglishGeometry, windowDefaultFont());

  auto* phreeqc = new PhreeqcSettingsPanel(this);
  phreeqc->setGeometry(kPhreeqcGeometry);
  phreeqc->refresh();

  addLabel(this, "lblWWW", kWebAddressText, kWebAddressGeometry, windowDefaultFont());
  addLabel(this, "lblPodpis", kAuthorshipText, kAuthorshipGeometry, windowDefaultFont());

  cmdLoad_ = new QPushButton(QString::fromUtf8(kLoadButtonCaption), this);
  cmdLoad_->setObjectName(QStringLiteral("cmdLoad"));
  cmdLoad_->setFont(windowFont(kMsSansSerifFamilies, 7.8, true));
  cmdLoad_->setGeometry(kButtonGeometry);
  cmdLoad_->setFocusPolicy(Qt::StrongFocus);
  cmdLoad_->setFocus();
  makeLoadButtonDefault();
  connect(cmdLoad_, &QPushButton::clicked, this, &MainWindow::loadPressed);
}

void MainWindow::makeLoadButtonDefault() {
  // Outside a dialog a button is no default of its own accord. A default one takes Return and
  // Enter when it has the focus, which it always has (it is the only control that takes it), and
  // Qt's styles draw it marked from the start, where a plain button shows its focus only once the
  // keyboard has moved it there.
  cmdLoad_->setDefault(true);
}

MainWindow::~MainWindow() = default;

void MainWindow::loadPressed() {
  if (runStarted_) return;
  runStarted_ = true;
  if (onLoad_) onLoad_(*this);
}

QIcon programIcon() { return QIcon(QPixmap(quenbrax_xpm)); }

}  // namespace quenbrax
