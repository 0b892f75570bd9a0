// Where a run, or a check, stops on its first failure: the one place that turns whatever an
// action throws into the Failure reported for it. Nothing else catches a Failure on its way up.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "failure.h"

namespace quenbrax {

// Runs `action` and returns the failure that stopped it, or nothing when it ended normally. A
// Failure comes back as thrown; running out of memory as kUnexpected with `outOfMemory` as its
// description; any other exception as kUnexpected with its own text.
std::optional<Failure> captureFailure(const std::function<void()>& action,
                                      const std::string& outOfMemory);

}  // namespace quenbrax
