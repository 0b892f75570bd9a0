// The failures that every platform's file system reports, worded once: each names the file, the
// platform's reason, and what the user can do.
#pragma once

#include <filesystem>
#include <string>

namespace quenbrax {

// kWorkbookNotReadable: the workbook cannot be opened for reading to be held.
[[noreturn]] void failWorkbookNotReadable(const std::filesystem::path& path,
                                          const std::string& reason);
// kWorkbookNotReadable: closing the held workbook file failed when the run gave it back.
[[noreturn]] void failWorkbookClose(const std::filesystem::path& path, const std::string& reason);
// kOutputNotCreated: the output file cannot be created next to the workbook.
[[noreturn]] void failOutputNotCreated(const std::filesystem::path& path,
                                       const std::string& reason);
// kOutputNotCreated: a symbolic link stands at the output's first path; nothing is written
// through it.
[[noreturn]] void failOutputIsLink(const std::filesystem::path& path);
// kOutputIsWorkbook: creating the output at `output` would truncate the workbook file itself.
[[noreturn]] void failOutputIsWorkbook(const std::filesystem::path& workbook,
                                       const std::filesystem::path& output);
// kOutputNotCreated: a file or link already stands at `path`, which is to be created new.
[[noreturn]] void failOutputExists(const std::filesystem::path& path);
// kOutputWriteFailed: the closed output file cannot be read again to be rewritten.
[[noreturn]] void failOutputReread(const std::filesystem::path& path, const std::string& reason);
// kOutputWriteFailed: the rewritten output `from` cannot take the place of `to`, which keeps
// what it held.
[[noreturn]] void failOutputReplace(const std::filesystem::path& from,
                                    const std::filesystem::path& to, const std::string& reason);
// kOutputWriteFailed: `action` ("Writing", "Closing") the output file failed.
[[noreturn]] void failOutputWrite(const char* action, const std::filesystem::path& path,
                                  const std::string& reason);

}  // namespace quenbrax
