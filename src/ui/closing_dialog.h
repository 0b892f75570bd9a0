// The closing message of a run that ended well: the files written, what the checks found in the
// rows, and what the user does next: open the files' folder in the file manager (the dialog stays
// open), convert another workbook or row, or close the program (the default, as Return, Escape and
// closing the dialog do). The dialog shows what the run reports; it keeps nothing of the run.
#pragma once

#include <QDialog>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

#include "run/run_host.h"
#include "values/findings.h"

namespace quenbrax {

// The buttons' texts; "&" marks the key that presses the button with Alt.
inline constexpr const char* kOpenFolderButtonText = "&Odpri mapo / Open folder";
inline constexpr const char* kConvertAnotherButtonText = "&Pretvori še / Convert another";
inline constexpr const char* kCloseButtonText = "&Zapri / Close";

// The most files the message names one by one: of more, it names the first and the last and
// gives their count (a file per row of a long list).
inline constexpr std::size_t kMostFilesNamed = 3;

// What the message says was written: each file's full path under a line that says it is written,
// or, of more than kMostFilesNamed, their count, the first path, "…" and the last.
QString writtenMessage(const std::vector<std::filesystem::path>& files);

// What the checks found: a line that says what follows, then for each row a heading (with its ion
// balance when it has one) and one line per finding; the rows not shown are counted at the end.
QString findingsMessage(const std::vector<RowCheck>& checks, std::int64_t rowsNotShown = 0);

// The whole text of the closing message: what was written, then what was found, if anything.
QString closingMessage(const RunDone& done);

class ClosingDialog : public QDialog {
  Q_OBJECT

 public:
  // Shows a file in the file manager (showInFileManager in the program).
  using ShowInFolder = std::function<void(const std::filesystem::path& file)>;

  // A modal dialog over `parent` titled "Quenbrax" with closingMessage(done) as plain text.
  // "Open folder" hands the first file written to `showInFolder`; it is disabled when no file was
  // written.
  ClosingDialog(QWidget* parent, const RunDone& done, ShowInFolder showInFolder);

  // What the user chose: kConvertAnother after "Convert another", kEnd otherwise.
  AfterRun choice() const { return choice_; }

 private:
  AfterRun choice_ = AfterRun::kEnd;
};

}  // namespace quenbrax
