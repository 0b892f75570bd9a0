// A check of rows without converting them: opens the workbook as a run does, judges each row
// named by the answer (checkRow) and writes nothing. The first failure stops the check; it is
// caught here, in the check's one place, and handed back with the rows judged before it.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "conversion/below_limit.h"
#include "conversion/file_system.h"
#include "conversion/findings.h"
#include "failure.h"

namespace quenbrax {

struct CheckOutcome {
  std::vector<RowCheck> rows;      // in the order they were judged
  std::optional<Failure> failure;  // the failure that stopped the check, if any
};

// Checks the rows `rowsAnswer` names in `workbook` under `choice`: one row, read as the row
// prompt reads it, or a list of rows (RowList), of which the rows with data are judged in
// ascending order. The workbook is opened for
// reading only, through `fileSystem` first, so it fails as a run fails on it (kWorkbookNotReadable
// and the rest); a row outside the sheet or a cell holding an error value stops the check there.
// Never throws.
CheckOutcome checkWorkbook(const std::filesystem::path& workbook, std::string_view rowsAnswer,
                           BelowLimit choice, FileSystem& fileSystem = platformFileSystem());

}  // namespace quenbrax
