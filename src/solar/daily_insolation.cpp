#include "solar/daily_insolation.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/constants.hpp"
#include "common/decimal_text.hpp"
#include "insol/error.hpp"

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

// The five special cases, in their order; false when the general formula applies.
inline bool specialCase(const SunPosition& sun, const LatitudeCircle& latitude,
                        double halfTurnRadians, double tol, double A, DayInsolation& result) {
  const double S = sun.irradiance;
  const double PHI = latitude.PHI;
  const double absPhi = std::fabs(PHI);
  const double absDelta = std::fabs(sun.deltaDegrees);
  const double poleDistance = std::fabs(absPhi + (-quarterTurn));

  if (poleDistance <= tol && absDelta <= tol) {
    result = {0.0, 0.0};
  } else if (absDelta <= tol) {
    result = {S * latitude.cosPhi, halfDayHours};
  } else if (absPhi <= tol) {
    result = {S * std::cos(sun.delta), halfDayHours};
  } else if (absPhi > quarterTurn - absDelta && PHI * sun.deltaDegrees < 0.0) {
    result = {0.0, 0.0};
  } else if (absPhi > quarterTurn - absDelta && PHI * sun.deltaDegrees > 0.0) {
    result = {(S * A) * halfTurnRadians, fullDayHours};
  } else {
    return false;
  }
  return true;
}

// The general case: the hour angle of sunset H from its cosine X (clamped to [-1, 1]; a NaN
// passes), then the insolation and the day length.
inline double sunsetCosine(double A, double B) {
  return std::clamp(-(A / B), -1.0, 1.0);
}

inline DayInsolation generalCase(double S, double A, double B, double X, double H,
                                 double halfTurnRadians) {
  const double sinH = std::sqrt(1.0 - X * X);
  return {((H * A) + (B * sinH)) * S, (H * fullDayHours) / halfTurnRadians};
}

inline DayInsolation insolationPart(const SunPosition& sun, const LatitudeCircle& latitude,
                                    double halfTurnRadians, double tol) {
  const double A = sun.sinDelta * latitude.sinPhi;
  const double B = sun.cosDelta * latitude.cosPhi;
  DayInsolation result;
  if (specialCase(sun, latitude, halfTurnRadians, tol, A, result)) return result;
  const double X = sunsetCosine(A, B);
  return generalCase(sun.irradiance, A, B, X, std::acos(X), halfTurnRadians);
}

}  // namespace

SunPosition sunPosition(double eccentricity, double perihelionPlus180, double sinObliquity,
                        double TLS, double d, double K) {
  SunPosition sun = sunPart(eccentricity, perihelionPlus180, sinObliquity, TLS, d, K);
  declinationPart(sun, d);
  return sun;
}

LatitudeCircle latitudeCircle(double PHI, double d) {
  return latitudePart(PHI, d);
}

DayInsolation dailyInsolationAt(const SunPosition& sun, const LatitudeCircle& latitude,
                                double halfTurnRadians, double tol) {
  return insolationPart(sun, latitude, halfTurnRadians, tol);
}

// Up to this many general cases at a time: their cosines, then their inverse cosines, then
// their results, each a run of independent operations.
void dailyInsolationRow(const SunPosition& sun, std::span<const LatitudeCircle> latitudes,
                        double halfTurnRadians, double tol, std::span<DayInsolation> out) {
  constexpr std::size_t batch = 64;
  std::size_t general[batch];
  double cosines[batch];
  double angles[batch];
  for (std::size_t first = 0; first < latitudes.size(); first += batch) {
    const std::size_t last = std::min(latitudes.size(), first + batch);
    std::size_t count = 0;
    for (std::size_t i = first; i < last; ++i) {
      const double A = sun.sinDelta * latitudes[i].sinPhi;
      if (!specialCase(sun, latitudes[i], halfTurnRadians, tol, A, out[i])) {
        const double B = sun.cosDelta * latitudes[i].cosPhi;
        cosines[count] = sunsetCosine(A, B);
        general[count++] = i;
      }
    }
    for (std::size_t j = 0; j < count; ++j)
      angles[j] = std::acos(cosines[j]);
    for (std::size_t j = 0; j < count; ++j) {
      const LatitudeCircle& latitude = latitudes[general[j]];
      const double A = sun.sinDelta * latitude.sinPhi;
      const double B = sun.cosDelta * latitude.cosPhi;
      out[general[j]] = generalCase(sun.irradiance, A, B, cosines[j], angles[j], halfTurnRadians);
    }
  }
}

void LatitudeColumns::assign(std::span<const LatitudeCircle> circles) {
  PHI.resize(circles.size());
  sinPhi.resize(circles.size());
  cosPhi.resize(circles.size());
  for (std::size_t k = 0; k < circles.size(); ++k) {
    PHI[k] = circles[k].PHI;
    sinPhi[k] = circles[k].sinPhi;
    cosPhi[k] = circles[k].cosPhi;
  }
}

void dailyInsolationColumns(const SunPosition& sun, const LatitudeColumns& latitudes,
                            double halfTurnRadians, double tol, VectorPath path,
                            bool fastInverseCosine, double* insolation, double* dayLength) {
  const std::size_t n = latitudes.PHI.size();
  // Latitude k as the one-by-one formula gives it.
  const auto oneByOne = [&](std::size_t k) {
    const LatitudeCircle circle{latitudes.PHI[k], 0.0, latitudes.sinPhi[k], latitudes.cosPhi[k]};
    const DayInsolation day = dailyInsolationAt(sun, circle, halfTurnRadians, tol);
    insolation[k] = day.insolation;
    dayLength[k] = day.dayLength;
  };
  const double absDelta = std::fabs(sun.deltaDegrees);
  if (absDelta <= tol) {
    // At an equinox every latitude is a special case.
    for (std::size_t k = 0; k < n; ++k)
      oneByOne(k);
    return;
  }
  const GeneralDaySun daySun{sun.sinDelta, sun.cosDelta, sun.irradiance,         halfTurnRadians,
                             fullDayHours, tol,          quarterTurn - absDelta, sun.deltaDegrees};
  latitudes.specials.resize(n);
  const std::size_t count = generalDays(path, fastInverseCosine, latitudes.PHI.data(),
                                        latitudes.sinPhi.data(), latitudes.cosPhi.data(), n, daySun,
                                        insolation, dayLength, latitudes.specials.data());
  // The equator's case in its place.
  for (std::size_t j = 0; j < count; ++j)
    oneByOne(latitudes.specials[j]);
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

namespace insol {

void checkSolarConstant(double wattsPerSquareMetre) {
  if (!(wattsPerSquareMetre > 0.0 && wattsPerSquareMetre <= maximumSolarConstant)) {
    throw RequestError(RequestField::solarConstant, "expected a positive number of W/m2 up to " +
                                                        shortestText(maximumSolarConstant) +
                                                        ", got " +
                                                        shortestText(wattsPerSquareMetre));
  }
}

DayInsolation dailyInsolation(const OrbitalElements& orbit, Latitude latitude,
                              TrueLongitude longitude, double solarConstantWm2) {
  checkSolarConstant(solarConstantWm2);
  return dailyInsolation(orbit.eccentricity(), orbit.perihelionPlus180(), orbit.sinObliquity(),
                         longitude.degrees(), latitude.degrees(), degreesToRadians, pi,
                         angleTolerance, solarConstantWm2 / pi);
}

}  // namespace insol
