// Paths between Qt and the standard library, through UTF-16, which std::filesystem converts to
// the platform's own form (UTF-8 on POSIX, wide characters on Windows): no code page is involved.
#pragma once

#include <QString>
#include <filesystem>

namespace quenbrax {

inline QString pathToQString(const std::filesystem::path& path) {
  return QString::fromStdU16String(path.u16string());
}

inline std::filesystem::path qStringToPath(const QString& text) {
  return std::filesystem::path(text.toStdU16String());
}

}  // namespace quenbrax
