// The end of a run that met a failure.
#pragma once

#include "run/io_failure.hpp"
#include "run/run_units.hpp"

namespace insol {

/// The exit status of a run that ends normally.
inline constexpr int normalEnd = 0;

/// The exit status of a run that met a failure: -1, which a POSIX shell sees as 255.
inline constexpr int failedEnd = 255;

/// Ends the run after `failure`: closes every open file with its pending output written (so
/// Insol.out keeps every line written before the failure), stores the console's pending output
/// and writes failureReport(failure) to standard error. Failures met while doing so are not
/// reported again. Returns failedEnd.
int reportIoError(const IoFailure& failure, RunUnits& units) noexcept;

/// For main's catch-all: the exception being handled, reported as reportIoError reports an
/// IoFailure; anything else (running out of memory outside the channels' buffers) with the
/// program's heading and a message of its own. Returns failedEnd.
int reportFailure(RunUnits& units) noexcept;

}  // namespace insol
