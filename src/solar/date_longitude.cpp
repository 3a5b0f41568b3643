/*
 * Turns a month and day into the Sun's true longitude in degrees. The date becomes a day count,
 * its distance from the equinox day advances a mean longitude, and a series in the eccentricity
 * then corrects that to the true one. No function keeps state, and the public ones at the end only
 * unpack their arguments.
 */
#include "solar/date_longitude.hpp"

#include <cmath>

#include "common/constants.hpp"

namespace insol {

std::int64_t dayNumber(std::int32_t MA, std::int32_t JA) {
  std::int64_t N = 0;
  if (MA > 1) {
    const std::int64_t monthsBefore = static_cast<std::int64_t>(MA) - 1;
    // Month 14 has 13 months before it: one whole year, then January's 31 days from the loop. The
    // remainder keeps the table index at 10 or less.
    N = (monthsBefore / 12) * daysPerYear;
    for (std::int64_t month = 0; month < monthsBefore % 12; ++month) {
      N = N + monthLengths[static_cast<std::size_t>(month)];
    }
  }
  return N + JA;
}

// d: degrees to radians, in the notation of the formulas.
double dateRuleLongitude(double days, double eccentricity, double perihelionPlus180, double d) {
  const double e = eccentricity;
  const double P = perihelionPlus180;

  const double omega = P * d;
  const double e2 = e * e;
  const double beta = std::sqrt(1.0 - e2);
  const double a1 = e * 0.5 + (e2 * e) * 0.125;
  const double T1 = std::sin(omega) * (a1 * (beta + 1.0));
  const double T2 = std::sin(omega + omega) * ((e2 * 0.25) * (beta + 0.5));
  const double T3 = (((e2 * e) * 0.125) * (beta + 0.3333333333333333)) * std::sin(omega * 3.0);
  const double s = (T1 - T2) + T3;
  // The terms vanish at zero eccentricity, leaving lambda0 at 0 and the longitude proportional to
  // `days`.
  const double lambda0 = (s + s) / d;
  const double lambdaM = lambda0 + days * meanDailyMotion;
  // The anomaly is measured from P, in radians for the sines; P is added back once v is in
  // degrees.
  const double M = (lambdaM - P) * d;
  const double e3 = e2 * e;
  const double v = M + std::sin(M) * ((e + e) - e3 * 0.25) + std::sin(M + M) * ((e * 1.25) * e) +
                   std::sin(M * 3.0) * (e3 * 1.0833333333333333);
  return v / d + P;
}

double trueLongitudeFromDate(std::int32_t MA, std::int32_t JA, double eccentricity,
                             double perihelionPlus180, double d) {
  const std::int64_t N = dayNumber(MA, JA);
  return dateRuleLongitude(static_cast<double>(N - vernalEquinoxDay), eccentricity,
                           perihelionPlus180, d);
}

}  // namespace insol

namespace insol {

std::int64_t dayOfYear(CalendarDate date) noexcept {
  return dayNumber(date.month, date.day);
}

TrueLongitude trueLongitude(const OrbitalElements& orbit, CalendarDate date) noexcept {
  return TrueLongitude(trueLongitudeFromDate(date.month, date.day, orbit.eccentricity(),
                                             orbit.perihelionPlus180(), degreesToRadians));
}

}  // namespace insol
