// The plain records that the parts of insol pass to each other.
#pragma once

#include <array>
#include <cstdint>

#include "common/constants.hpp"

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

/// One term of a trigonometric series: amplitude * sin or cos(rate * t + phase).
struct SeriesTerm {
  double amplitude = 0.0;  ///< dimensionless (eccentricity) or arcseconds (obliquity, precession)
  double rate = 0.0;       ///< radians per year
  double phase = 0.0;      ///< radians
};

/// The three series of the astronomical solution, each in file order (the order of summation).
struct CoefficientTables {
  std::array<SeriesTerm, eccentricityTermCount> eccentricityTerms{};
  std::array<SeriesTerm, obliquityTermCount> obliquityTerms{};
  std::array<SeriesTerm, precessionTermCount> precessionTerms{};
};

/// The Earth's orbital elements at one epoch.
struct OrbitalElements {
  double eccentricity = 0.0;         ///< dimensionless, >= 0
  double perihelionLongitude = 0.0;  ///< degrees, reduced to [0, 360) when finite
  double precessionParameter = 0.0;  ///< eccentricity * sin(perihelionLongitude)
  double obliquity = 0.0;            ///< degrees
  double sinObliquity = 0.0;         ///< sine of the obliquity
  double perihelionPlus180 = 0.0;    ///< perihelionLongitude + 180 degrees, not reduced again
};

/// Daily mean insolation at the top of the atmosphere and the length of that day.
struct DayInsolation {
  double insolation = 0.0;  ///< W/m^2
  double dayLength = 0.0;   ///< hours
};

/// One time step of the run.
struct TimeStep {
  std::int32_t k = 0;       ///< thousands of years
  double epochYears = 0.0;  ///< 1000.0 * k, years (negative in the past)
  std::int32_t MA = 0;      ///< calendar month typed at this step (calendar-date runs only)
  std::int32_t JA = 0;      ///< calendar day typed at this step (calendar-date runs only)
};

}  // namespace insol
