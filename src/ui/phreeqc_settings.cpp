/*
 * Keeps the user's PHREEQC choices in QSettings and lets the user change them. The free functions
 * at the top read and write the store; the dialog edits a copy and stores nothing itself. The
 * panel joins the two: change() opens the dialog on the stored values, writes them back only after
 * OK, and refresh() then shows what the store holds. An empty path is a valid choice throughout
 * and stands for the default place, which the summary puts into words.
 */
#include "ui/phreeqc_settings.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

#include "ui/qt_paths.h"

namespace quenbrax {
namespace {

// The names the values are stored under. Renaming one makes the program lose what users have
// already saved under it.
constexpr const char* kProgramKey = "phreeqc/program";
constexpr const char* kDatabaseFolderKey = "phreeqc/databaseFolder";
constexpr const char* kRunKey = "phreeqc/runAfterConversion";

// The program's own settings, as the row prompt keeps its choice: the user's "Quenbrax/Quenbrax".
QSettings programSettings() {
  // Format, scope and both names are given outright, so the place does not depend on the
  // application name that main sets. QSettings cannot be copied; returning the fresh object
  // directly works because C++17 constructs it in the caller's variable.
  return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Quenbrax"),
                   QStringLiteral("Quenbrax"));
}

// A key that was never stored reads as an empty string, the same as a field the user left blank.
std::filesystem::path storedPath(const QSettings& settings, const char* key) {
  return qStringToPath(settings.value(QLatin1String(key)).toString());
}

}  // namespace

PhreeqcSettings rememberedPhreeqcSettings() {
  const QSettings settings = programSettings();
  PhreeqcSettings remembered;
  remembered.program = storedPath(settings, kProgramKey);
  remembered.databaseFolder = storedPath(settings, kDatabaseFolderKey);
  return remembered;
}

// Writes both paths, so an emptied field replaces the earlier path. The choice to run PHREEQC
// after a conversion has its own key and is not touched. sync() writes the values out before the
// function returns.
void rememberPhreeqcSettings(const PhreeqcSettings& remembered) {
  QSettings settings = programSettings();
  settings.setValue(QLatin1String(kProgramKey), pathToQString(remembered.program));
  settings.setValue(QLatin1String(kDatabaseFolderKey), pathToQString(remembered.databaseFolder));
  settings.sync();
}

bool rememberedRunPhreeqc() {
  // False until the user has chosen otherwise.
  return programSettings().value(QLatin1String(kRunKey), false).toBool();
}

void rememberRunPhreeqc(bool run) {
  QSettings settings = programSettings();
  settings.setValue(QLatin1String(kRunKey), run);
  settings.sync();
}

QString phreeqcSettingsSummary(const PhreeqcSettings& settings) {
  const QString program = settings.program.empty()
                              ? QStringLiteral("phreeqc na poti PATH / on the PATH")
                              : pathToQString(settings.program);
  const QString folder = settings.databaseFolder.empty() ? QStringLiteral("ob programu / beside it")
                                                         : pathToQString(settings.databaseFolder);
  // Both texts go into one arg() call, which replaces the marks in a single pass. With two chained
  // calls, a program path containing "%2" would have the folder put inside it. refresh() relies on
  // the line break to shorten the two lines separately.
  return QStringLiteral("PHREEQC: %1\nBaze / Databases: %2").arg(program, folder);
}

// The caller runs the dialog and reads settings() after it was accepted; Cancel needs no undoing,
// since the fields are the only thing edited.
PhreeqcSettingsDialog::PhreeqcSettingsDialog(QWidget* parent, const PhreeqcSettings& settings)
    : QDialog(parent), given_(settings) {
  setObjectName(QStringLiteral("phreeqcSettings"));
  setModal(true);
  setWindowTitle(QStringLiteral("PHREEQC"));

  program_ = new QLineEdit(pathToQString(settings.program), this);
  program_->setObjectName(QStringLiteral("phreeqcProgram"));
  program_->setPlaceholderText(QStringLiteral("phreeqc na poti PATH / phreeqc on the PATH"));
  databaseFolder_ = new QLineEdit(pathToQString(settings.databaseFolder), this);
  databaseFolder_->setObjectName(QStringLiteral("phreeqcDatabaseFolder"));
  databaseFolder_->setPlaceholderText(
      QStringLiteral("mapa database ob programu ali nad njim / the folder database beside or "
                     "above the program"));
  auto* browseProgram = new QPushButton(QStringLiteral("Prebrskaj... / Browse..."), this);
  auto* browseFolder = new QPushButton(QStringLiteral("Prebrskaj... / Browse..."), this);
  connect(browseProgram, &QPushButton::clicked, this, [this] {
    const QString chosen =
        QFileDialog::getOpenFileName(this, QStringLiteral("PHREEQC"), program_->text());
    // A cancelled file dialog answers with an empty string, which must not wipe the path already
    // in the field.
    if (!chosen.isEmpty()) program_->setText(chosen);
  });
  connect(browseFolder, &QPushButton::clicked, this, [this] {
    const QString chosen = QFileDialog::getExistingDirectory(
        this, QStringLiteral("Baze / Databases"), databaseFolder_->text());
    if (!chosen.isEmpty()) databaseFolder_->setText(chosen);
  });

  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("Program PHREEQC / The PHREEQC program:"), this), 0, 0,
                  1, 2);
  grid->addWidget(program_, 1, 0);
  grid->addWidget(browseProgram, 1, 1);
  grid->addWidget(
      new QLabel(QStringLiteral("Mapa s podatkovnimi bazami / The database folder:"), this), 2, 0,
      1, 2);
  grid->addWidget(databaseFolder_, 3, 0);
  grid->addWidget(browseFolder, 3, 1);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(buttons);
  resize(560, sizeHint().height());
}

// Starts from the settings given to the constructor, so that anything in them without a field here
// passes through unchanged. Blanks around a path are cut; a field holding only blanks counts as
// empty and so means the default place.
PhreeqcSettings PhreeqcSettingsDialog::settings() const {
  PhreeqcSettings settings = given_;
  settings.program = qStringToPath(program_->text().trimmed());
  settings.databaseFolder = qStringToPath(databaseFolder_->text().trimmed());
  return settings;
}

PhreeqcSettingsPanel::PhreeqcSettingsPanel(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("phreeqcPanel"));
  summary_ = new QLabel(this);
  summary_->setObjectName(QStringLiteral("lblPhreeqc"));
  summary_->setTextFormat(Qt::PlainText);
  summary_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  summary_->setWordWrap(false);
  QFont small = font();
  // Nine tenths of the inherited font: in the main window's 8 points the summary is set in 7.2.
  small.setPointSizeF(font().pointSizeF() * 0.9);
  summary_->setFont(small);
  auto* button = new QPushButton(QStringLiteral("PHREEQC..."), this);
  button->setObjectName(QStringLiteral("cmdPhreeqc"));
  // The window's one button keeps the keyboard: this one is for the pointer.
  button->setFocusPolicy(Qt::NoFocus);
  connect(button, &QPushButton::clicked, this, &PhreeqcSettingsPanel::change);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  layout->addWidget(summary_);
  layout->addWidget(button, 0, Qt::AlignRight);
  // Gives the summary a first text, cut to whatever width the panel has at this point. An owner
  // that sets the geometry afterwards has to call refresh() again, as MainWindow does.
  refresh();
}

// Reads the store afresh each time. The lines are cut to the panel's present width and no resize
// handler repeats this, so the width must be set before the call.
void PhreeqcSettingsPanel::refresh() {
  const QString text = phreeqcSettingsSummary(rememberedPhreeqcSettings());
  // Long paths are cut in the window; the tooltip holds them whole.
  QStringList lines = text.split(QLatin1Char('\n'));
  const QFontMetrics metrics(summary_->font());
  // Cutting in the middle keeps both the start of the line, which says what it is, and the end of
  // the path, which names the file or folder.
  for (QString& line : lines) line = metrics.elidedText(line, Qt::ElideMiddle, width());
  summary_->setText(lines.join(QLatin1Char('\n')));
  summary_->setToolTip(text);
}

void PhreeqcSettingsPanel::change() {
  // The dialog's parent is the top-level window rather than this small panel, so it is modal over
  // the whole window.
  PhreeqcSettingsDialog dialog(window(), rememberedPhreeqcSettings());
  if (dialog.exec() != QDialog::Accepted) return;
  rememberPhreeqcSettings(dialog.settings());
  refresh();
}

}  // namespace quenbrax
