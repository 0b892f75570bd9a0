// Qt's own translations of the texts of its dialogs (the file dialog's Open, Cancel, "Look in:",
// the buttons of the row prompt and of the failure report), for the user's language, from the
// catalogs in Qt's translations folder (Debian's qt6-translations-l10n). The program's own texts
// are bilingual and fixed; only Qt's are translated.
#pragma once

#include <QLocale>
#include <QString>

class QCoreApplication;

namespace quenbrax {

// Installs into `app` the catalog of the first of the locale's languages that Qt has one for:
// qtbase_<language>.qm where it exists, else the older, complete qt_<language>.qm (Slovene,
// Swedish, Lithuanian, Galician and European Portuguese have only that one). An older catalog
// keeps the standard buttons' texts (OK, Cancel, Open, ...) under the name of the button box,
// where Qt 6 asks for them under its platform theme; those are answered from it as well. The
// translators belong to `app`. Returns the catalog's file; empty when Qt has none for the locale.
QString installQtTranslations(QCoreApplication& app, const QLocale& locale = QLocale());

}  // namespace quenbrax
