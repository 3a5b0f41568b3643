// The records of one run of the interactive program: the user's answers and one time step.
#pragma once

#include <cstdint>

namespace insol {

/// The user's answers, in the order they are read. None is validated. An answer that a null
/// value or a slash leaves unset keeps its initial value, zero.
struct RunAnswers {
  double PHI = 0.0;        ///< latitude, degrees
  double TIMESTART = 0.0;  ///< first epoch, thousands of years (negative for the past)
  double TIMEEND = 0.0;    ///< last epoch, thousands of years
  std::int32_t IOPT = 0;   ///< 2: a calendar date at every epoch; any other value: TLS as answered
  double TLS = 0.0;        ///< true longitude of the Sun, degrees
};

/// One time step of the run.
struct TimeStep {
  std::int32_t k = 0;       ///< thousands of years
  double epochYears = 0.0;  ///< 1000.0 * k, years (negative in the past)
  std::int32_t MA = 0;      ///< calendar month typed at this step (calendar-date runs only)
  std::int32_t JA = 0;      ///< calendar day typed at this step (calendar-date runs only)
};

}  // namespace insol
