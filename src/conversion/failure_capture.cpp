/*
 * Runs an action and turns whatever it throws into a returned Failure, so the caller needs no
 * handler of its own.
 */
#include "conversion/failure_capture.h"

#include <exception>
#include <new>

namespace quenbrax {

std::optional<Failure> captureFailure(const std::function<void()>& action,
                                      const std::string& outOfMemory) {
  try {
    action();
  } catch (const Failure& failure) {
    return failure;
  } catch (const std::bad_alloc&) {
    // std::bad_alloc derives from std::exception, so its handler must come first for outOfMemory
    // to be used.
    return Failure(FailureCode::kUnexpected, outOfMemory);
  } catch (const std::exception& exception) {
    return Failure(FailureCode::kUnexpected, exception.what());
  } catch (...) {
    return Failure(FailureCode::kUnexpected, "An unexpected failure stopped the run.");
  }
  return std::nullopt;
}

}  // namespace quenbrax
