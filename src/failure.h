// The one way the program fails, in every layer. A Failure is thrown where the problem is found,
// carries a stable number and an English description that names the file, sheet, row or cell
// involved, and is caught in exactly one place, captureFailure below: where a conversion run or a
// check of rows stops (the run reports it once), and where the read-only view of the sheet that
// the preview shows ends at the row that cannot be read. Nothing in between catches it.
#pragma once

#include <exception>
#include <functional>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>

namespace quenbrax {

// Stable failure numbers; the README lists them. Never renumber an existing entry.
enum class FailureCode : int {
  kNoWorkbookChosen = 1,      // the file dialog gave no path (Cancel)
  kWorkbookNotReadable = 2,   // the path names no file that can be opened for reading
  kNotAWorkbook = 10,         // not an .xlsx/.xlsm package, or a damaged one
  kPasswordProtected = 11,    // an encrypted workbook (EncryptedPackage, or a .xls with FILEPASS)
  kUnsupportedFormat = 12,    // a format not read: Excel before version 5, a code page not read
  kSheetNotFound = 13,        // the workbook has no sheet "analize"
  kMalformedWorkbook = 14,    // a part of the package breaks the format
  kCellHoldsError = 15,       // a mapped cell holds an error value such as #N/A
  kCellOutOfRange = 16,       // a row or column outside what a worksheet allows, or no number typed
  kCellTextTooLong = 17,      // a cell text beyond the reader's limit
  kNoFormulaResult = 18,      // a mapped cell holds a formula whose result the file lacks
  kPathTooShort = 20,         // the workbook path is too short to form the output path
  kOutputNotCreated = 21,     // the output file cannot be created
  kOutputWriteFailed = 22,    // writing or closing the output file failed
  kOutputIsWorkbook = 23,     // the output's first path names the workbook file itself
  kFirstNameHeld = 24,        // no longer given: a taken name is numbered, nothing replaced
  kRowNumberOutOfRange = 30,  // the typed row is outside the 32-bit signed range
  kRowListInvalid = 31,       // a typed list of rows names no row of a sheet, or is malformed
  kPhreeqcNotFound = 40,      // no PHREEQC program at the path set, or on the PATH
  kPhreeqcDatabaseMissing = 41,   // the database the input names is not in the database folder
  kPhreeqcTimedOut = 42,          // PHREEQC ran past its time limit and was ended
  kPhreeqcFailed = 43,            // PHREEQC refused the input, failed, or could not be started
  kPhreeqcOutputUnreadable = 44,  // PHREEQC's output file is missing or does not read as its own
  kUnexpected = 99,               // anything else (out of memory, for example)
};

class Failure : public std::runtime_error {
 public:
  Failure(FailureCode code, const std::string& description)
      : std::runtime_error(description), code_(code) {}

  FailureCode code() const { return code_; }
  int number() const { return static_cast<int>(code_); }
  std::string description() const { return what(); }

 private:
  FailureCode code_;
};

// Runs `action` and returns the failure that stopped it, or nothing when it ended normally. A
// Failure comes back as thrown; running out of memory as kUnexpected with `outOfMemory` as its
// description; any other exception as kUnexpected with its own text.
inline std::optional<Failure> captureFailure(const std::function<void()>& action,
                                             const std::string& outOfMemory) {
  try {
    action();
  } catch (const Failure& failure) {
    return failure;
  } catch (const std::bad_alloc&) {
    return Failure(FailureCode::kUnexpected, outOfMemory);
  } catch (const std::exception& exception) {
    return Failure(FailureCode::kUnexpected, exception.what());
  } catch (...) {
    return Failure(FailureCode::kUnexpected, "An unexpected failure stopped the run.");
  }
  return std::nullopt;
}

}  // namespace quenbrax
