/*
 * Turns the two time bounds into whole steps and, for each, chains orbital elements, true
 * longitude and daily insolation into report lines. The answers arrive by value because the date
 * option overwrites TLS in this copy at each step. One line buffer serves the whole loop, so a
 * formatted line must be written out before the next is formatted.
 */
#include "run/time_steps.hpp"

#include <optional>
#include <string>

#include "astro/orbital_elements.hpp"
#include "common/constants.hpp"
#include "run/answer_reader.hpp"
#include "run/dialogue.hpp"
#include "run/report.hpp"
#include "solar/daily_insolation.hpp"
#include "solar/date_longitude.hpp"

namespace insol {
namespace {

constexpr std::int32_t calendarDateOption = 2;

// A bound truncated toward zero, or nothing when it is NaN or its truncation does not fit in
// 32 bits.
std::optional<std::int32_t> truncatedBound(double bound) {
  // Written as a negated range test so that NaN, which fails both comparisons, is refused too. The
  // open limits admit -2147483648.9, which truncates to the lowest 32-bit value; beyond them the
  // cast would be undefined.
  if (!(bound > -2147483649.0 && bound < 2147483648.0)) return std::nullopt;
  return static_cast<std::int32_t>(bound);
}

}  // namespace

StepRange stepRange(double TIMESTART, double TIMEEND) {
  const std::optional<std::int32_t> first = truncatedBound(TIMESTART);
  const std::optional<std::int32_t> last = truncatedBound(TIMEEND);
  if (!first || !last) return StepRange{};
  // Both ends are widened before subtracting, since the full 32-bit range holds 4294967296 steps.
  // Bounds 0 and -5 give -4, which becomes 0 below.
  const std::int64_t count = std::int64_t{*last} - std::int64_t{*first} + 1;
  return StepRange{*first, *last, count > 0 ? count : 0};
}

void runTimeSteps(RunAnswers answers, const CoefficientTables& tables, double solarConstantOverPi,
                  LineSink& console, TextStream& consoleInput, LineSink& results) {
  const StepRange range = stepRange(answers.TIMESTART, answers.TIMEEND);
  std::string line;
  TimeStep step;
  for (std::int64_t done = 0; done < range.stepCount; ++done) {
    step.k = static_cast<std::int32_t>(range.firstStep + done);
    const double k = static_cast<double>(step.k);
    step.epochYears = 1000.0 * k;
    const OrbitalElements elements = computeOrbitalElements(tables, step.epochYears);
    if (answers.TIMESTART == k) {
      formatOrbitLine1(line, step.epochYears, elements);
      console.writeLine(line);
      formatOrbitLine2(line, elements);
      console.writeLine(line);
    }
    // A TIMESTART of 2.7 starts at k = 2, so this holds although the equality above fails; -2.7
    // starts at k = -2 and neither holds.
    const bool detailed = k <= answers.TIMESTART;

    if (answers.IOPT == calendarDateOption) {
      writeLines(console, calendarPromptLines);
      readAnswers(consoleInput, {&step.MA, &step.JA});
      answers.TLS = trueLongitudeFromDate(step.MA, step.JA, elements.eccentricity(),
                                          elements.perihelionPlus180(), degreesToRadians);
    }
    const DayInsolation result = dailyInsolation(
        elements.eccentricity(), elements.perihelionPlus180(), elements.sinObliquity(), answers.TLS,
        answers.PHI, degreesToRadians, pi, angleTolerance, solarConstantOverPi);

    if (detailed) {
      if (answers.IOPT == calendarDateOption) {
        formatDateLine(line, step.MA, step.JA, answers.TLS);
        console.writeLine(line);
      } else {
        formatLatitudeLine(line, answers.PHI, answers.TLS);
        console.writeLine(line);
        results.writeLine(line);
      }
      formatDayLine(line, result);
      console.writeLine(line);
      results.writeLine(columnHeader);
      console.writeLine(columnHeader);
    }
    formatResultLine(line, step.epochYears, result.insolation);
    results.writeLine(line);
    console.writeLine(line);
  }
}

}  // namespace insol
