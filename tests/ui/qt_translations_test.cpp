// Qt's own dialog texts in the user's language, from Qt's catalogs: which catalog each language
// gets, and the Slovene texts of the buttons and labels that the program's dialogs show. The
// catalogs come with qt6-translations-l10n; without them the tests skip.
#include "ui/qt_translations.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>
#include <optional>
#include <string>

namespace quenbrax {
namespace {

bool catalogsInstalled() {
  return QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) +
                       QStringLiteral("/qt_sl.qm"));
}

// Installs the catalog for a locale for as long as it lives.
class InstalledTranslations {
 public:
  explicit InstalledTranslations(const std::optional<QLocale>& locale)
      : file_(locale ? installQtTranslations(*qApp, *locale) : installQtTranslations(*qApp)) {}
  ~InstalledTranslations() {
    for (QTranslator* translator : qApp->findChildren<QTranslator*>(Qt::FindDirectChildrenOnly)) {
      QCoreApplication::removeTranslator(translator);
      delete translator;
    }
  }
  const QString& file() const { return file_; }

 private:
  QString file_;
};

std::string buttonText(const QWidget& dialog, QDialogButtonBox::StandardButton which) {
  const auto* box = dialog.findChild<QDialogButtonBox*>();
  if (box == nullptr || box->button(which) == nullptr) return "(no such button)";
  return box->button(which)->text().toStdString();
}

std::string labelText(const QWidget& dialog, const char* name) {
  const auto* label = dialog.findChild<QLabel*>(QString::fromLatin1(name));
  return label != nullptr ? label->text().toStdString() : "(no such label)";
}

TEST(QtTranslationsTest, EachLanguageGetsQtbaseElseTheOlderQtCatalog) {
  if (!catalogsInstalled()) GTEST_SKIP() << "Qt's catalogs (qt6-translations-l10n) are absent";
  const struct {
    const char* locale;
    const char* file;  // empty: none
  } kCases[] = {
      {"sl_SI", "qt_sl.qm"},
      {"de_DE", "qtbase_de.qm"},
      {"de_AT", "qtbase_de.qm"},
      {"sv_SE", "qt_sv.qm"},
      {"pt_BR", "qtbase_pt_BR.qm"},
      {"pt_PT", "qt_pt_PT.qm"},
      {"C", ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.locale);
    const InstalledTranslations installed(QLocale(QString::fromLatin1(c.locale)));
    EXPECT_EQ(QFileInfo(installed.file()).fileName(), QString::fromLatin1(c.file));
  }
}

// The texts of the program's three dialogs in Slovene, as far as Qt's Slovene catalog has them:
// the older catalog qt_sl.qm, whose standard buttons are found under their old context as well.
void expectSloveneDialogTexts() {
  QFileDialog files(nullptr, QString(), QString(), QStringLiteral("Excel (*.xlsx)"));
  files.setOption(QFileDialog::DontUseNativeDialog);
  files.setAcceptMode(QFileDialog::AcceptOpen);
  EXPECT_EQ(buttonText(files, QDialogButtonBox::Open), "&Odpri");
  EXPECT_EQ(buttonText(files, QDialogButtonBox::Cancel), "Prekliči");
  EXPECT_EQ(labelText(files, "lookInLabel"), "Išči v:");
  EXPECT_EQ(labelText(files, "fileNameLabel"), "Ime &datoteke:");
  EXPECT_EQ(labelText(files, "fileTypeLabel"), "Datoteke vrste:");

  QInputDialog prompt;
  prompt.setInputMode(QInputDialog::TextInput);
  prompt.setLabelText(QStringLiteral("Vnesi vrstico / Input line number of the analysis: "));
  prompt.show();  // it makes its buttons only then
  EXPECT_EQ(buttonText(prompt, QDialogButtonBox::Ok), "V redu");
  EXPECT_EQ(buttonText(prompt, QDialogButtonBox::Cancel), "Prekliči");

  QMessageBox report(QMessageBox::Critical, QStringLiteral("Quenbrax"), QStringLiteral("Napaka"),
                     QMessageBox::Ok);
  EXPECT_EQ(report.button(QMessageBox::Ok)->text().toStdString(), "V redu");
}

TEST(QtTranslationsTest, TheDialogsShowQtsSloveneTexts) {
  if (!catalogsInstalled()) GTEST_SKIP() << "Qt's catalogs (qt6-translations-l10n) are absent";
  const InstalledTranslations installed(QLocale(QLocale::Slovenian, QLocale::Slovenia));
  expectSloveneDialogTexts();
}

// The program's own start: the user's locale from the environment. Its ctest entry runs it under
// LANG=sl_SI.UTF-8; elsewhere it skips.
TEST(QtTranslationsTest, UnderASloveneLocaleTheDialogsShowQtsSloveneTexts) {
  if (QLocale().language() != QLocale::Slovenian) GTEST_SKIP() << "not under a Slovene locale";
  if (!catalogsInstalled()) GTEST_SKIP() << "Qt's catalogs (qt6-translations-l10n) are absent";
  const InstalledTranslations installed(std::nullopt);
  EXPECT_EQ(QFileInfo(installed.file()).fileName(), QStringLiteral("qt_sl.qm"));
  expectSloveneDialogTexts();
}

}  // namespace
}  // namespace quenbrax
