/*
 * Keeps one folder path in the user's settings store, which each call opens afresh, so the reader
 * and the writer share only the key.
 */
#include "ui/program_settings.h"

#include <QFileInfo>
#include <QString>

#include "ui/qt_paths.h"

namespace quenbrax {
namespace {

constexpr const char* kWorkbookFolderKey = "files/workbookFolder";

}  // namespace

QSettings programSettings() {
  return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Quenbrax"),
                   QStringLiteral("Quenbrax"));
}

std::filesystem::path rememberedWorkbookFolder() {
  const QString stored = programSettings().value(QLatin1String(kWorkbookFolderKey)).toString();
  if (stored.isEmpty() || !QFileInfo(stored).isDir()) return {};
  return qStringToPath(stored);
}

void rememberWorkbookFolder(const std::filesystem::path& workbook) {
  const QFileInfo file(pathToQString(workbook));
  // Drops the file name and makes a relative path absolute: data/a.xlsx, given in /home/u, stores
  // /home/u/data, which still holds when a later start has another working directory.
  const QString folder = file.absolutePath();
  if (folder.isEmpty()) return;
  QSettings settings = programSettings();
  settings.setValue(QLatin1String(kWorkbookFolderKey), folder);
  settings.sync();
}

}  // namespace quenbrax
