// Shows a written file in the desktop's file manager. Only the platform's own way of doing it
// differs: Windows Explorer opens the folder with the file selected; elsewhere the folder is
// opened through the desktop's handler for folders, which selects nothing.
#pragma once

#include <filesystem>

namespace quenbrax {

// Opens the folder that holds `file` in the file manager, with the file selected where the
// platform allows. Returns at once; the file manager is not waited for, and a desktop without
// one shows nothing.
void showInFileManager(const std::filesystem::path& file);

}  // namespace quenbrax
