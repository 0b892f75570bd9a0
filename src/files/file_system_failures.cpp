/*
 * Turns each way a file operation can fail into one Failure that names the file and, in most
 * cases, tells the user what to do next. Callers pass paths and, where the platform knows more, a
 * reason; the functions choose the code and always throw. Several share a code, so code that looks
 * only at code() cannot tell those cases apart. A reason should come without a final full stop,
 * since the text around it supplies one.
 */
#include "files/file_system_failures.h"

#include "failure.h"
#include "files/path_text.h"

namespace quenbrax {

void failWorkbookNotReadable(const std::filesystem::path& path, const std::string& reason) {
  throw Failure(FailureCode::kWorkbookNotReadable, "The workbook " + pathText(path) +
                                                       " cannot be opened for reading: " + reason +
                                                       ". Choose an existing .xlsx file.");
}

// Gives no advice, unlike the failed open, though the code is the same.
void failWorkbookClose(const std::filesystem::path& path, const std::string& reason) {
  throw Failure(FailureCode::kWorkbookNotReadable,
                "Closing the workbook file " + pathText(path) + " failed: " + reason + ".");
}

void failOutputNotCreated(const std::filesystem::path& path, const std::string& reason) {
  throw Failure(FailureCode::kOutputNotCreated,
                "The output file " + pathText(path) + " cannot be created: " + reason +
                    ". Put the workbook in a folder where you may write and convert it again.");
}

// Takes no reason, as the link itself is the cause. The advice says that the target stays, so that
// the user does not fear losing it by removing the link.
void failOutputIsLink(const std::filesystem::path& path) {
  throw Failure(FailureCode::kOutputNotCreated,
                "The output file " + pathText(path) +
                    " cannot be created: it is a symbolic link, and no file is written through "
                    "one. Remove the link (the file it points to stays as it is) and convert "
                    "the workbook again.");
}

void failOutputIsWorkbook(const std::filesystem::path& workbook,
                          const std::filesystem::path& output) {
  // The same spelling: the workbook's own name ends in ".phrq". Otherwise the output's name is
  // a hard or symbolic link to the workbook.
  const std::string what =
      workbook == output
          ? "The output file " + pathText(output) + " would be the workbook " + pathText(workbook) +
                " itself, since the workbook's name ends in \".phrq\"; creating it would "
                "destroy the workbook. Rename the workbook to end in \".xlsx\" and convert it "
                "again."
          : "The output file " + pathText(output) + " is the workbook " + pathText(workbook) +
                " itself under another name (a hard or symbolic link to it); creating it would "
                "destroy the workbook. Remove or rename " +
                pathText(output) + " and convert the workbook again.";
  throw Failure(FailureCode::kOutputIsWorkbook, what);
}

// Differs from failOutputNotCreated in having a known cause: the name is taken, so the advice is
// to free it, not to change the folder.
void failOutputExists(const std::filesystem::path& path) {
  throw Failure(FailureCode::kOutputNotCreated,
                "The file " + pathText(path) +
                    " cannot be created: a file or link of that name is there already. Move or "
                    "rename it and convert the rows again.");
}

// Uses the write failure's code although reading failed, because the rewriting of the output is
// what could not be done. The text says that the earlier content remains.
void failOutputReread(const std::filesystem::path& path, const std::string& reason) {
  throw Failure(FailureCode::kOutputWriteFailed,
                "The output file " + pathText(path) + " cannot be read again to be rewritten: " +
                    reason + ". It keeps what was written; convert the rows again.");
}

// `to` is named twice because it is the file that still holds usable content; `from` is only the
// replacement that was not put in place.
void failOutputReplace(const std::filesystem::path& from, const std::filesystem::path& to,
                       const std::string& reason) {
  throw Failure(FailureCode::kOutputWriteFailed,
                "The rewritten output file " + pathText(from) + " cannot take the place of " +
                    pathText(to) + ": " + reason + ". " + pathText(to) +
                    " keeps what was written; convert the rows again.");
}

void failOutputWrite(const char* action, const std::filesystem::path& path,
                     const std::string& reason) {
  // The std::string around `action` is needed: two plain C strings cannot be joined with +. With
  // "Closing" the text begins "Closing the output file".
  throw Failure(FailureCode::kOutputWriteFailed,
                std::string(action) + " the output file " + pathText(path) + " failed: " + reason +
                    ". The file holds only part of the solution input; make room or choose "
                    "another folder and convert the row again.");
}

}  // namespace quenbrax
