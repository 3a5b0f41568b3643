#include "solar/daily_insolation.hpp"

#include <algorithm>
#include <cmath>

#include "common/constants.hpp"

namespace insol {

// Parameters in the notation of the formulas: d degrees to radians, halfTurnRadians the run's pi,
// tol the angle tolerance, K the solar constant over pi.

namespace {

// The parts, defined once and inlined both into the public parts and into dailyInsolation.

inline SunPosition sunPart(double eccentricity, double perihelionPlus180, double sinObliquity,
                           double TLS, double d, double K) {
  const double e = eccentricity;
  const double P = perihelionPlus180;
  SunPosition sun;
  const double rho = (1.0 - e * e) / (e * std::cos((TLS - P) * d) + 1.0);
  sun.irradiance = (K / rho) / rho;
  sun.sinDelta = std::sin(TLS * d) * sinObliquity;
  sun.cosDelta = std::sqrt(1.0 - sun.sinDelta * sun.sinDelta);
  return sun;
}

// The declination itself, last: only the choice of the case waits for its arctangent.
inline void declinationPart(SunPosition& sun, double d) {
  sun.delta = std::atan2(sun.sinDelta / sun.cosDelta, 1.0);
  sun.deltaDegrees = sun.delta / d;
}

inline LatitudeCircle latitudePart(double PHI, double d) {
  LatitudeCircle latitude;
  latitude.PHI = PHI;
  latitude.phiR = PHI * d;
  latitude.sinPhi = std::sin(latitude.phiR);
  latitude.cosPhi = std::cos(latitude.phiR);
  return latitude;
}

inline DayInsolation insolationPart(const SunPosition& sun, const LatitudeCircle& latitude,
                                    double halfTurnRadians, double tol) {
  const double S = sun.irradiance;
  const double PHI = latitude.PHI;
  const double A = sun.sinDelta * latitude.sinPhi;
  const double B = sun.cosDelta * latitude.cosPhi;
  const double absPhi = std::fabs(PHI);
  const double absDelta = std::fabs(sun.deltaDegrees);
  const double poleDistance = std::fabs(absPhi + (-quarterTurn));

  if (poleDistance <= tol && absDelta <= tol) return {0.0, 0.0};
  if (absDelta <= tol) return {S * latitude.cosPhi, halfDayHours};
  if (absPhi <= tol) return {S * std::cos(sun.delta), halfDayHours};
  if (absPhi > quarterTurn - absDelta) {
    if (PHI * sun.deltaDegrees < 0.0) return {0.0, 0.0};
    if (PHI * sun.deltaDegrees > 0.0) return {(S * A) * halfTurnRadians, fullDayHours};
  }
  const double X = std::clamp(-(A / B), -1.0, 1.0);
  const double sinH = std::sqrt(1.0 - X * X);
  const double H = std::acos(X);
  return {((H * A) + (B * sinH)) * S, (H * fullDayHours) / halfTurnRadians};
}

}  // namespace

SunPosition sunPosition(double eccentricity, double perihelionPlus180, double sinObliquity,
                        double TLS, double d, double K) {
  SunPosition sun = sunPart(eccentricity, perihelionPlus180, sinObliquity, TLS, d, K);
  declinationPart(sun, d);
  return sun;
}

LatitudeCircle latitudeCircle(double PHI, double d) { return latitudePart(PHI, d); }

DayInsolation dailyInsolationAt(const SunPosition& sun, const LatitudeCircle& latitude,
                                double halfTurnRadians, double tol) {
  return insolationPart(sun, latitude, halfTurnRadians, tol);
}

DayInsolation dailyInsolation(double eccentricity, double perihelionPlus180, double sinObliquity,
                              double TLS, double PHI, double d, double halfTurnRadians, double tol,
                              double K) {
  // In this order the calls of the latitude overlap the chain of the declination.
  SunPosition sun = sunPart(eccentricity, perihelionPlus180, sinObliquity, TLS, d, K);
  const LatitudeCircle latitude = latitudePart(PHI, d);
  declinationPart(sun, d);
  return insolationPart(sun, latitude, halfTurnRadians, tol);
}

}  // namespace insol
