// One conversion, from the button press to the end of the program: choose the workbook, hold it,
// open its sheet "analize", create the output next to it, ask the row, write the solution input,
// take the identifier, close everything, rename the output after the sample and the row, end.
// The first failure of any step stops the run; it is reported once through the host, and the
// program ends. Nothing is undone.
#pragma once

#include <filesystem>
#include <optional>

#include "conversion/file_system.h"
#include "conversion/run_host.h"

namespace quenbrax {

inline constexpr const char* kFileDialogFilterDescription = "Odpri Excelovo datoteko (*.xlsx)";
inline constexpr const char* kFileDialogFilterPattern = "*.xlsx";
inline constexpr const char* kRowPromptTitle = "Vnesi št. vrstice / Input line number";
inline constexpr const char* kRowPromptText = "Vnesi vrstico / Input line number of the analysis: ";

class ConversionRun {
 public:
  explicit ConversionRun(FileSystem& fileSystem = platformFileSystem()) : fs_(fileSystem) {}

  // Performs the steps in order on behalf of `host` and ends with host.endProgram(), after a
  // success or after host.reportFailure(). Never throws.
  void run(RunHost& host);

  // After run(): the output file the run left (its final name, or its first name when the rename
  // did not happen or the run failed after creating it); empty when no file was created.
  const std::optional<std::filesystem::path>& outputLeft() const { return outputLeft_; }

 private:
  FileSystem& fs_;
  std::optional<std::filesystem::path> outputLeft_;
};

}  // namespace quenbrax
