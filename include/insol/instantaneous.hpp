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
  double azimuth = 0.0;     ///< the Sun's azimuth, degrees from north through east, 0 to 360
};

/// The insolation at `latitude` when the Sun is at true longitude `longitude` on `orbit`, at hour
/// angle `hourAngle`: S0 / rho^2 max(0, cos z), with cos z = sin(phi) sin(delta) +
/// cos(phi) cos(delta) cos(h), and the azimuth atan2(-cos(delta) sin(h), sin(delta) cos(phi) -
/// cos(delta) sin(phi) cos(h)) (at a pole, where every direction is south or north, that of the
/// formula's limit). The distance rho and the declination delta are those of
/// dailyInsolation, so that the mean over the hour angle from -180 to 180 degrees is the daily
/// mean insolation (the daily formula's S carries the 1/pi of that mean). The declination is held
/// for the whole day, as the daily formula holds it.
///
/// Validity: every latitude, longitude and hour angle. Accuracy: each step in IEEE double, within
/// a few units in the last place; its mean over the hour angle, integrated to 1e-14, is the daily
/// mean insolation within 1e-11 relative at latitudes from 85S to 80N (the tests). NaN inputs give
/// NaN; a solar constant outside (0, maximumSolarConstant] throws RequestError
/// (checkSolarConstant).
InstantInsolation instantaneousInsolation(const OrbitalElements& orbit, Latitude latitude,
                                          TrueLongitude longitude, HourAngle hourAngle,
                                          double solarConstantWm2 = defaultSolarConstant);

/// The equation of time, minutes: apparent minus mean solar time, when the Sun is at true
/// longitude `longitude` on `orbit`. It is L - alpha, four minutes a degree: L the mean longitude
/// of the Sun (the longitude of perihelion plus 180 degrees plus the mean anomaly, continued in
/// turns), alpha the Sun's right ascension atan2(cos(epsilon) sin(lambda), cos(lambda)), brought
/// within half a turn of each other.
///
/// Validity: every orbit and longitude. Accuracy: that of the orbit's elements; for today's orbit
/// within 0.5 minute of the almanac's values (extremes of -14.2 minutes about 11 February and
/// +16.4 about 3 November; the tests), the rest being the Moon, the planets and nutation, which
/// the elements leave out.
double equationOfTimeMinutes(const OrbitalElements& orbit, TrueLongitude longitude) noexcept;

/// The hour angle of the Sun, at true longitude `longitude` on `orbit`, at geographic longitude
/// `longitudeEast` (degrees east) and `utcHours` (universal time, hours): the local mean solar
/// time utcHours + longitudeEast / 15 made apparent by the equation of time, as an angle,
/// 15 (t - 12) degrees (not reduced to one turn).
HourAngle hourAngleAtUtc(const OrbitalElements& orbit, TrueLongitude longitude,
                         double longitudeEast, double utcHours) noexcept;

/// The daily mean cosine of the Sun's zenith angle weighted by the insolation, the mean over
/// the day of cos^2 z over the mean of cos z (radiation schemes with a daily step take it as
/// the day's zenith angle), at `latitude` when the Sun is at `longitude` on `orbit`. With
/// a = sin(phi) sin(delta), b = cos(phi) cos(delta) and H the hour angle of sunset (pi in polar
/// day, 0 in polar night):
///
///     (a^2 H + 2 a b sin H + b^2 (H / 2 + sin(2 H) / 4)) / (a H + b sin H),
///
/// 0 when the Sun does not rise. The declination is that of the daily formula.
double dailyMeanCosZenith(const OrbitalElements& orbit, Latitude latitude,
                          TrueLongitude longitude) noexcept;

}  // namespace insol

#endif  // C++17
