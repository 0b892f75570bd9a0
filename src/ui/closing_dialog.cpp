/*
 * Turns the result of a finished run into one plain text and shows it in a modal dialog. The text
 * is built in two blocks, the files written and then the findings, and the second is left out when
 * no row had any. The dialog reads the result only while it is constructed. Afterwards its buttons
 * only open the folder, or end the dialog, with choice_ recording a wish for another run.
 */
#include "ui/closing_dialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

#include "ui/main_window.h"
#include "ui/qt_paths.h"

namespace quenbrax {

// Every branch ends its text with a newline, so closingMessage() needs just one more to put a
// blank line before the findings.
QString writtenMessage(const std::vector<std::filesystem::path>& files) {
  const auto path = [](const std::filesystem::path& file) {
    return QDir::toNativeSeparators(pathToQString(file));
  };
  if (files.empty()) {
    return QStringLiteral("Nobena datoteka ni zapisana / No file was written.\n");
  }
  if (files.size() == 1) {
    return QStringLiteral("Datoteka je zapisana / The file is written:\n") + path(files.front()) +
           QLatin1Char('\n');
  }
  if (files.size() <= kMostFilesNamed) {
    QString text = QStringLiteral("Datoteke so zapisane / The files are written:\n");
    for (const std::filesystem::path& file : files) text += path(file) + QLatin1Char('\n');
    return text;
  }
  // The count fills %1 first. Both paths then go into a single arg() call, which replaces %2 and
  // %3 in one pass, so a path that itself contains "%3" stays as it is.
  return QStringLiteral("Zapisanih datotek / Files written: %1\n%2\n…\n%3\n")
      .arg(files.size())
      .arg(path(files.front()), path(files.back()));
}

QString findingsMessage(const std::vector<RowCheck>& checks, std::int64_t rowsNotShown) {
  // "Its values" refers back to the files named in the block before this one.
  QString text = QStringLiteral(
      "Tako bo PHREEQC ravnal z nekaterimi vrednostmi / This is what PHREEQC will do with some of "
      "its values:\n");
  for (const RowCheck& check : checks) {
    text += QStringLiteral("\nVrstica %1 / Row %1").arg(check.row);
    if (check.ionBalance) {
      text += QStringLiteral(", ionska bilanca / ion balance %1")
                  .arg(QString::fromStdString(balanceText(*check.ionBalance)));
    }
    // The colon waits until here because the balance is optional: row 12 without one reads
    // "Vrstica 12 / Row 12:".
    text += QStringLiteral(":\n");
    for (const Finding& finding : check.findings) {
      text += QString::fromStdString(describe(finding)) + QLatin1Char('\n');
    }
  }
  if (rowsNotShown > 0) {
    // The one arg() fills both places marked %1, the Slovene and the English.
    text += QStringLiteral(
                "\n%1 vrstic z ugotovitvami ni prikazanih / %1 more rows with findings are not "
                "shown; quenbrax-convert --check lists them all.\n")
                .arg(rowsNotShown);
  }
  return text;
}

QString closingMessage(const RunDone& done) {
  QString text = writtenMessage(done.files);
  if (!done.findings.empty() || done.rowsNotShown > 0) {
    text += QLatin1Char('\n') + findingsMessage(done.findings, done.rowsNotShown);
  }
  return text;
}

ClosingDialog::ClosingDialog(QWidget* parent, const RunDone& done, ShowInFolder showInFolder)
    : QDialog(parent) {
  setObjectName(QStringLiteral("closing"));
  setModal(true);
  setWindowTitle(QString::fromUtf8(kWindowTitle));

  auto* text = new QPlainTextEdit(this);
  text->setObjectName(QStringLiteral("closingText"));
  text->setReadOnly(true);
  text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  // Plain text: paths and findings quote names and cell texts, never to be taken for markup.
  text->setPlainText(closingMessage(done));

  auto* buttons = new QDialogButtonBox(this);
  // This button is connected to neither accept() nor reject(), so the dialog stays open after a
  // click.
  auto* openFolder =
      buttons->addButton(QString::fromUtf8(kOpenFolderButtonText), QDialogButtonBox::ActionRole);
  openFolder->setObjectName(QStringLiteral("openFolder"));
  auto* another = buttons->addButton(QString::fromUtf8(kConvertAnotherButtonText),
                                     QDialogButtonBox::AcceptRole);
  another->setObjectName(QStringLiteral("convertAnother"));
  auto* close =
      buttons->addButton(QString::fromUtf8(kCloseButtonText), QDialogButtonBox::RejectRole);
  close->setObjectName(QStringLiteral("close"));
  close->setDefault(true);

  if (done.files.empty()) {
    openFolder->setEnabled(false);
  } else {
    // A copy, because the click comes after the constructor has returned and must not depend on
    // `done`.
    const std::filesystem::path first = done.files.front();
    connect(openFolder, &QPushButton::clicked, this, [show = std::move(showInFolder), first] {
      if (show) show(first);
    });
  }
  // The choice is set before accept() ends the dialog, so it is in place when the caller resumes.
  connect(another, &QPushButton::clicked, this, [this] {
    choice_ = AfterRun::kConvertAnother;
    accept();
  });
  // Escape and the window's close button also end in reject(), and none of these ways touches
  // choice_.
  connect(close, &QPushButton::clicked, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text);
  layout->addWidget(buttons);
  close->setFocus();
  // Room for a long path on one line, and for the findings when there are some.
  const bool found = !done.findings.empty() || done.rowsNotShown > 0;
  resize(680, found ? 400 : 220);
}

}  // namespace quenbrax
