// The Failure an action throws, for tests that check its number and description.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "failure.h"

namespace quenbrax::testing {

// The failure `action` throws; the calling test fails when there is none.
inline Failure failureOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const Failure& failure) {
    return failure;
  }
  ADD_FAILURE() << "no failure was thrown";
  return Failure(FailureCode::kUnexpected, "(none)");
}

}  // namespace quenbrax::testing
