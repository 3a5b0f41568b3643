// The end of a run that met a failure.
#pragma once

#include "common/io_failure.hpp"
#include "run/run_units.hpp"

namespace insol {

/// Ends the run after `failure`: closes every open file with its pending output written (so
/// Insol.out keeps every line written before the failure), stores the console's pending output,
/// writes failureReport(failure) to standard error and exits with status -1 (255 as a POSIX shell
/// sees it). Failures met while doing so are not reported again.
[[noreturn]] void reportIoError(const IoFailure& failure, RunUnits& units);

}  // namespace insol
