// What the desktop program remembers between its starts, in the user's own settings (QSettings
// "Quenbrax/Quenbrax": ~/.config/Quenbrax/Quenbrax.conf on Linux, the registry on Windows): the
// row prompt's choice (row_prompt_dialog.h) and the folder of the last workbook chosen.
#pragma once

#include <QSettings>
#include <filesystem>

namespace quenbrax {

// The program's own settings, whatever the application's names.
QSettings programSettings();

// The folder of the last workbook chosen, when one is stored and is a folder still; empty
// otherwise.
std::filesystem::path rememberedWorkbookFolder();
// Stores the folder that holds `workbook` for the next file dialog.
void rememberWorkbookFolder(const std::filesystem::path& workbook);

}  // namespace quenbrax
