// The walk over the epochs, from TIMESTART to TIMEEND in whole thousands of years.
#pragma once

#include <cstdint>

#include "insol/coefficients.hpp"
#include "run/line_sink.hpp"
#include "run/run_records.hpp"
#include "run/text_stream.hpp"

namespace insol {

/// The steps of a run: firstStep and lastStep are TIMESTART and TIMEEND truncated toward zero
/// (2.7 gives 2, -2.7 gives -2, -0.5 gives 0); stepCount = lastStep - firstStep + 1, counted in
/// 64 bits so that it never overflows. A bound that is NaN, or whose truncation lies outside the
/// 32-bit range, runs no step (stepCount 0), as an empty range does.
struct StepRange {
  std::int32_t firstStep = 0;
  std::int32_t lastStep = -1;
  std::int64_t stepCount = 0;
};

/// The step range for the answers TIMESTART and TIMEEND (thousands of years).
StepRange stepRange(double TIMESTART, double TIMEEND);

/// Runs every step of `answers` in order, writing the report. At each step k: epochYears =
/// 1000.0 * k; the orbital elements; the orbital-elements block on the console when TIMESTART
/// equals k (as reals); with IOPT = 2 the calendar prompt, one read of MA and JA (kept from step
/// to step when the read leaves them unset) and TLS from the date; the daily insolation; then, at
/// a detailed step (k <= TIMESTART as reals: only ever the first), the latitude line (IOPT other
/// than 2) or the date line (IOPT = 2), the day line and the column header, and at every step a
/// result line, each to the console and/or `results` in the order of the report. Insol.out is
/// left open for the caller to close. Failures of the channels throw IoFailure.
void runTimeSteps(RunAnswers answers, const CoefficientTables& tables, double solarConstantOverPi,
                  LineSink& console, TextStream& consoleInput, LineSink& results);

}  // namespace insol
