#include "solar/daily_insolation.hpp"

#include <algorithm>
#include <cmath>

#include "common/constants.hpp"

namespace insol {

// Parameters in the notation of the formulas: d degrees to radians, halfTurnRadians the run's pi,
// tol the angle tolerance, K the solar constant over pi.
DayInsolation dailyInsolation(double eccentricity, double perihelionPlus180, double sinObliquity,
                              double TLS, double PHI, double d, double halfTurnRadians, double tol,
                              double K) {
  const double e = eccentricity;
  const double P = perihelionPlus180;

  const double phiR = PHI * d;
  const double rho = (1.0 - e * e) / (e * std::cos((TLS - P) * d) + 1.0);
  const double S = (K / rho) / rho;
  const double sinDelta = std::sin(TLS * d) * sinObliquity;
  const double cosDelta = std::sqrt(1.0 - sinDelta * sinDelta);
  const double delta = std::atan2(sinDelta / cosDelta, 1.0);
  const double deltaDegrees = delta / d;
  const double A = sinDelta * std::sin(phiR);
  const double B = cosDelta * std::cos(phiR);
  const double absPhi = std::fabs(PHI);
  const double absDelta = std::fabs(deltaDegrees);
  const double poleDistance = std::fabs(absPhi + (-quarterTurn));

  if (poleDistance <= tol && absDelta <= tol) return {0.0, 0.0};
  if (absDelta <= tol) return {S * std::cos(phiR), halfDayHours};
  if (absPhi <= tol) return {S * std::cos(delta), halfDayHours};
  if (absPhi > quarterTurn - absDelta) {
    if (PHI * deltaDegrees < 0.0) return {0.0, 0.0};
    if (PHI * deltaDegrees > 0.0) return {(S * A) * halfTurnRadians, fullDayHours};
  }
  const double X = std::clamp(-(A / B), -1.0, 1.0);
  const double sinH = std::sqrt(1.0 - X * X);
  const double H = std::acos(X);
  return {((H * A) + (B * sinH)) * S, (H * fullDayHours) / halfTurnRadians};
}

}  // namespace insol
