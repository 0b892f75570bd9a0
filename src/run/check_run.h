// A check of rows without converting them: opens the workbook as a run does, judges each row
// named by the answer (checkRow) and writes nothing. The first failure stops the check; it is
// caught here, in the check's one place, and handed back after the rows judged before it.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

#include "failure.h"
#include "files/file_system.h"
#include "values/below_limit.h"
#include "values/findings.h"

namespace quenbrax {

// Called with each row as it is judged, in that order.
using RowJudged = std::function<void(const RowCheck&)>;

// Checks the rows `rowsAnswer` names in `workbook` under `choice`: one row, read as the row
// prompt reads it, or a list of rows (RowList), of which the rows with data are judged in
// ascending order, each handed to `judged` at once, so that a check of any number of rows holds
// one at a time. The workbook is opened for reading only, through `fileSystem` first, so it fails
// as a run fails on it (kWorkbookNotReadable and the rest); a row outside the sheet or a cell
// holding an error value stops the check there. Never throws: the answer is the failure that
// stopped the check, if any, after the rows judged before it.
std::optional<Failure> checkWorkbook(const std::filesystem::path& workbook,
                                     std::string_view rowsAnswer, BelowLimit choice,
                                     const RowJudged& judged,
                                     FileSystem& fileSystem = platformFileSystem());

}  // namespace quenbrax
