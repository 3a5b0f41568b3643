/*
 * Turns true longitude into mean anomaly, which grows evenly with time, so that the difference of
 * two anomalies, scaled by the year's length, is a duration.
 */
#include "insol/orbit_time.hpp"

#include "solar/orbit_time.hpp"

#include <cmath>

#include "common/constants.hpp"

namespace insol {

static_assert(fullTurn / meanDailyMotion == yearLengthDays,
              "the year of the calendar-date rule is 365.25 days");

double eccentricAnomalyScale(double eccentricity) {
  return std::sqrt((1.0 - eccentricity) / (1.0 + eccentricity));
}

double meanAnomaly(double eccentricity, double scale, double perihelion, double lambda) {
  const double turn = 2.0 * pi;
  const double anomaly = lambda - perihelion;
  // Rounds to the nearest turn: 350 degrees becomes -10 in turn 1. The half angle then stays
  // within a quarter turn, where atan2 does not jump, and the turn is added back at the end.
  const double turns = std::floor(anomaly / turn + 0.5);
  const double within = anomaly - turns * turn;  // about -pi to pi
  const double E = 2.0 * std::atan2(scale * std::sin(0.5 * within), std::cos(0.5 * within));
  return (E - eccentricity * std::sin(E)) + turns * turn;
}

double orbitalDurationDays(const OrbitalElements& orbit, TrueLongitude start,
                           TrueLongitude end) noexcept {
  const double e = orbit.eccentricity();
  const double scale = eccentricAnomalyScale(e);
  const double perihelion = orbit.perihelionPlus180() * degreesToRadians;
  const double from = meanAnomaly(e, scale, perihelion, start.degrees() * degreesToRadians);
  const double to = meanAnomaly(e, scale, perihelion, end.degrees() * degreesToRadians);
  // The result is signed: an end at a smaller longitude than the start gives a negative duration.
  return yearLengthDays / (2.0 * pi) * (to - from);
}

}  // namespace insol
