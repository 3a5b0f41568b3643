// The parts of the insolation at one instant: the Sun's, shared by every place at that instant,
// and the place's. Together they are instantaneousInsolation and hourAngleAtUtc, to the bit.
#pragma once

#include "insol/instantaneous.hpp"

namespace insol {

/// What the insolation at an instant takes from the orbit and the Sun's true longitude alone:
/// the distance and the declination as the daily formula forms them.
struct InstantSun {
  double flux = 0.0;      ///< the solar constant over the squared distance, W/m^2
  double sinDelta = 0.0;  ///< the sine of the declination
  double cosDelta = 0.0;  ///< its cosine, sqrt(1 - sinDelta^2)
};

/// The Sun at true longitude `longitude` on `orbit`, for a solar constant of `solarConstantWm2`
/// W/m^2 (checkSolarConstant: RequestError outside (0, maximumSolarConstant]).
InstantSun instantSun(const OrbitalElements& orbit, TrueLongitude longitude,
                      double solarConstantWm2);

/// The insolation, cosine of the zenith angle and azimuth at `latitude` and `hourAngle` under
/// `sun` (instantaneousInsolation's formulas).
InstantInsolation instantInsolation(const InstantSun& sun, Latitude latitude,
                                    HourAngle hourAngle) noexcept;

/// The hour angle at geographic longitude `longitudeEast` (degrees east) and `utcHours` when the
/// equation of time is `equationOfTime` minutes (hourAngleAtUtc's formula).
HourAngle hourAngleAtUtc(double equationOfTime, double longitudeEast, double utcHours) noexcept;

}  // namespace insol
