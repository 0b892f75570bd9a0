// The file manager on Linux and other desktops: the folder's URL, opened by the desktop's handler
// (xdg-open, the portal), which has no way to select a file in it.
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

#include "ui/file_manager.h"
#include "ui/qt_paths.h"

namespace quenbrax {

void showInFileManager(const std::filesystem::path& file) {
  const QFileInfo info(pathToQString(file));
  QDesktopServices::openUrl(QUrl::fromLocalFile(info.absolutePath()));
}

}  // namespace quenbrax
