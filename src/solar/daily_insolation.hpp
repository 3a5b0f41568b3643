// Daily mean insolation at the top of the atmosphere, and the length of the day.
#pragma once

#include "common/records.hpp"

namespace insol {

/// The daily insolation (W/m^2) and day length (hours) at latitude `PHI` (degrees, north positive,
/// not limited to +-90) when the Sun's true longitude is `TLS` (degrees, any value), for an orbit
/// of eccentricity `eccentricity`, longitude of perihelion plus 180 `perihelionPlus180` (degrees)
/// and sine of the obliquity `sinObliquity`. The run's constants come in as `degreesToRadians`,
/// `pi`, `angleTolerance` (degrees) and `solarConstantOverPi` (W/m^2).
///
/// The Earth-Sun distance and the declination come first; then the first case that holds:
/// 1. a pole (within the tolerance) at an equinox (declination within the tolerance): 0 h, 0;
/// 2. an equinox: 12 h, S cos(latitude);
/// 3. the equator (latitude within the tolerance): 12 h, S cos(declination);
/// 4. polar night (|PHI| > 90 - |declination|, PHI and declination of opposite signs): 0 h, 0;
/// 5. polar day (the same with equal signs): 24 h, S sin(declination) sin(latitude) pi;
/// 6. otherwise the sunset hour angle H = acos(-tan(latitude) tan(declination)).
/// Tolerance tests are <=, the polar test is strict. In case 6 the cosine of H is clamped to
/// [-1, 1] (a NaN passes), so a latitude on the polar boundary, where rounding can carry it just
/// outside, gives the limits of the neighbouring polar cases instead of NaN.
DayInsolation dailyInsolation(double eccentricity, double perihelionPlus180, double sinObliquity,
                              double TLS, double PHI, double degreesToRadians, double pi,
                              double angleTolerance, double solarConstantOverPi);

}  // namespace insol
