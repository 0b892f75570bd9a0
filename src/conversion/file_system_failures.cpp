/*
 * Words and throws the failures of the conversion's file operations. Each function joins the path,
 * the caller's reason and, where the user can act, some advice into one Failure. None of them
 * returns, so a caller must first give back whatever it holds without an owner.
 */
#include "conversion/file_system_failures.h"

#include "conversion/file_system.h"
#include "failure.h"

namespace quenbrax {

void failWorkbookNotReadable(const std::filesystem::path& path, const std::string& reason) {
  throw Failure(FailureCode::kWorkbookNotReadable, "The workbook " + pathText(path) +
                                                       " cannot be opened for reading: " + reason +
                                                       ". Choose an existing .xlsx file.");
}

// Carries the same code as a failed open, so only the description tells the two apart.
void failWorkbookClose(const std::filesystem::path& path, const std::string& reason) {
  throw Failure(FailureCode::kWorkbookNotReadable,
                "Closing the workbook file " + pathText(path) + " failed: " + reason + ".");
}

void failOutputNotCreated(const std::filesystem::path& path, const std::string& reason) {
  throw Failure(FailureCode::kOutputNotCreated,
                "The output file " + pathText(path) + " cannot be created: " + reason +
                    ". Put the workbook in a folder where you may write and convert it again.");
}

// `action` begins the sentence and needs its capital: "Writing" gives "Writing the output file ...
// failed: the disk is full."
void failOutputWrite(const char* action, const std::filesystem::path& path,
                     const std::string& reason) {
  throw Failure(FailureCode::kOutputWriteFailed,
                std::string(action) + " the output file " + pathText(path) + " failed: " + reason +
                    ". The file holds only part of the solution input; make room or choose "
                    "another folder and convert the row again.");
}

}  // namespace quenbrax
