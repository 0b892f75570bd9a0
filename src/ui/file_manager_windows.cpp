// The file manager on Windows: Explorer started directly (never through a command interpreter)
// with "/select," and the file's path, which opens its folder with the file selected. Explorer
// reads its command line itself, so the path is passed quoted as it is; a Windows path holds no
// quotation mark.
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QString>

#include "ui/file_manager.h"
#include "ui/qt_paths.h"

namespace quenbrax {

void showInFileManager(const std::filesystem::path& file) {
  const QString path = QDir::toNativeSeparators(QFileInfo(pathToQString(file)).absoluteFilePath());
  QProcess explorer;
  explorer.setProgram(QStringLiteral("explorer.exe"));
  explorer.setNativeArguments(QStringLiteral("/select,\"") + path + QLatin1Char('"'));
  explorer.startDetached();
}

}  // namespace quenbrax
