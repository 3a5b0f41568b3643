// The insolation at one instant of the day, for radiation schemes.
//
// References: K.-N. Liou (2002), An Introduction to Atmospheric Radiation, 2nd ed., Academic
// Press, section 2.2 (the solar zenith angle from the latitude, the declination and the hour
// angle).
#pragma once

#include "insol/cxx17.hpp"
#if __cplusplus >= 201703L

#include "insol/constants.hpp"
#include "insol/insolation.hpp"
#include "insol/orbit.hpp"

namespace insol {

/// The Sun's hour angle, degrees: 0 at local solar noon, negative in the morning, 15 degrees an
/// hour; any value.
class HourAngle {
 public:
  constexpr explicit HourAngle(double degrees) noexcept : degrees_(degrees) {}

  /// The hour angle at local solar time `hours` (0 to 24; 12 is solar noon): 15 (hours - 12).
  static constexpr HourAngle atSolarTime(double hours) noexcept {
    return HourAngle(15.0 * (hours - 12.0));
  }

  constexpr double degrees() const noexcept { return degrees_; }

 private:
  double degrees_;
};

/// The insolation at one instant.
struct InstantInsolation {
  double insolation = 0.0;  ///< W/m^2 on a horizontal surface at the top of the atmosphere
  double cosZenith = 0.0;   ///< the cosine of the Sun's zenith angle; negative below the horizon
};

/// The insolation at `latitude` when the Sun is at true longitude `longitude` on `orbit`, at hour
/// angle `hourAngle`: S0 / rho^2 max(0, cos z), with cos z = sin(phi) sin(delta) +
/// cos(phi) cos(delta) cos(h). The distance rho and the declination delta are those of
/// dailyInsolation, so that the mean over the hour angle from -180 to 180 degrees is the daily
/// mean insolation (the daily formula's S carries the 1/pi of that mean). The declination is held
/// for the whole day, as the daily formula holds it.
///
/// Validity: every latitude, longitude and hour angle. Accuracy: each step in IEEE double, within
/// a few units in the last place; its mean over the hour angle, integrated to 1e-14, is the daily
/// mean insolation within 1e-11 relative at latitudes from 85S to 80N (the tests). NaN inputs give
/// NaN; nothing throws.
InstantInsolation instantaneousInsolation(const OrbitalElements& orbit, Latitude latitude,
                                          TrueLongitude longitude, HourAngle hourAngle,
                                          double solarConstantWm2 = defaultSolarConstant) noexcept;

}  // namespace insol

#endif  // C++17
