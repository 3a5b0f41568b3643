#include "insol/instantaneous.hpp"

#include <cmath>

#include "common/constants.hpp"

namespace insol {

InstantInsolation instantaneousInsolation(const OrbitalElements& orbit, Latitude latitude,
                                          TrueLongitude longitude, HourAngle hourAngle,
                                          double solarConstantWm2) noexcept {
  const double e = orbit.eccentricity();
  const double lambda = longitude.degrees();
  // The distance and the declination as the daily formula forms them.
  const double rho =
      (1.0 - e * e) / (e * std::cos((lambda - orbit.perihelionPlus180()) * degreesToRadians) + 1.0);
  const double flux = (solarConstantWm2 / rho) / rho;
  const double sinDelta = std::sin(lambda * degreesToRadians) * orbit.sinObliquity();
  const double cosDelta = std::sqrt(1.0 - sinDelta * sinDelta);
  const double phi = latitude.degrees() * degreesToRadians;
  const double cosZenith =
      std::sin(phi) * sinDelta +
      std::cos(phi) * cosDelta * std::cos(hourAngle.degrees() * degreesToRadians);
  return {flux * std::fmax(cosZenith, 0.0), cosZenith};
}

}  // namespace insol
