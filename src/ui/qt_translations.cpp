#include "ui/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QStringList>
#include <QTranslator>
#include <cstring>

namespace quenbrax {

namespace {

// Answers Qt 6's questions for the standard buttons' texts, asked in the contexts of its platform
// themes, from an older catalog that has them in the context of QDialogButtonBox.
class StandardButtonTexts : public QTranslator {
 public:
  StandardButtonTexts(const QTranslator& catalog, QObject* parent)
      : QTranslator(parent), catalog_(catalog) {}

  QString translate(const char* context, const char* sourceText, const char* disambiguation,
                    int n) const override {
    // QPlatformTheme words them "OK", "Cancel"; the GNOME theme "&OK", "&Cancel".
    if (std::strcmp(context, "QPlatformTheme") != 0 && std::strcmp(context, "QGnomeTheme") != 0) {
      return {};
    }
    return catalog_.translate("QDialogButtonBox", sourceText, disambiguation, n);
  }

  bool isEmpty() const override { return catalog_.isEmpty(); }

 private:
  const QTranslator& catalog_;
};

}  // namespace

QString installQtTranslations(QCoreApplication& app, const QLocale& locale) {
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  for (QString language : locale.uiLanguages()) {
    language.replace(QLatin1Char('-'), QLatin1Char('_'));
    for (const QString& catalogName : {QStringLiteral("qtbase_"), QStringLiteral("qt_")}) {
      auto* catalog = new QTranslator(&app);
      // load() also tries the name without its last parts: qt_sl_SI, then qt_sl.
      if (!catalog->load(catalogName + language, folder)) {
        delete catalog;
        continue;
      }
      QCoreApplication::installTranslator(catalog);
      if (catalogName == QStringLiteral("qt_")) {
        // Installed after the catalog, so asked before it.
        QCoreApplication::installTranslator(new StandardButtonTexts(*catalog, &app));
      }
      return catalog->filePath();
    }
  }
  return {};
}

}  // namespace quenbrax
