// One conversion, from the button press to the end of the program: choose the workbook, hold it
// open, open its sheet "analize" and show it, create the output next to it, ask the row, write
// the solution input, take the identifier, close everything, rename the output after the sample
// and the row, end. The run owns everything of the conversion while it lasts: the held workbook
// file, the open workbook, the output file and its first and final paths. Its host only asks and
// shows. The first failure stops the run; what is still open is given back, the failure is
// reported once through the host, and the program ends. Nothing is undone.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "conversion/file_system.h"
#include "conversion/run_host.h"
#include "workbook/analysis_workbook.h"

namespace quenbrax {

inline constexpr const char* kFileDialogFilterDescription = "Odpri Excelovo datoteko (*.xlsx)";
inline constexpr const char* kFileDialogFilterPattern = "*.xlsx";
inline constexpr const char* kRowPromptTitle = "Vnesi št. vrstice / Input line number";
inline constexpr const char* kRowPromptText = "Vnesi vrstico / Input line number of the analysis: ";

class ConversionRun {
 public:
  explicit ConversionRun(FileSystem& fileSystem = platformFileSystem()) : fs_(fileSystem) {}

  // Converts one row on behalf of `host` and ends with host.endProgram(), after a success or
  // after host.reportFailure(). Never throws.
  void run(RunHost& host);

  // After run(): the output file the run left (its final name, or its first name when the rename
  // did not happen or the run failed after creating it); empty when no file was created.
  const std::optional<std::filesystem::path>& outputLeft() const { return outputLeft_; }

 private:
  // Everything from the file dialog to the rename; throws at the first failure.
  void convert(RunHost& host);
  // Gives back what is still open: the output file (which writes out what it has), the workbook,
  // the held file.
  void release();

  FileSystem& fs_;
  std::unique_ptr<HeldFile> heldFile_;
  std::optional<AnalysisWorkbook> workbook_;
  std::filesystem::path firstOutputPath_;
  std::unique_ptr<WritableFile> output_;
  std::optional<std::filesystem::path> outputLeft_;
};

}  // namespace quenbrax
