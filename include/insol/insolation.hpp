// Daily mean insolation at the top of the atmosphere, and the length of the day.
#pragma once

#include "insol/orbit.hpp"

namespace insol {

/// Daily mean insolation at the top of the atmosphere and the length of that day.
struct DayInsolation {
  double insolation = 0.0;  ///< W/m^2
  double dayLength = 0.0;   ///< hours
};

/// A latitude, degrees, north positive (the formulas take any value; -90 to 90 is the Earth).
struct Latitude {
  double degrees = 0.0;
};

/// The Sun's true longitude, degrees from the vernal equinox (0 March equinox, 90 June
/// solstice); any value, not reduced (-30 is 330).
struct TrueLongitude {
  double degrees = 0.0;
};

/// The solar constant of the interactive program, W/m^2.
inline constexpr double defaultSolarConstant = 1367.0;

/// The daily mean insolation (W/m^2) and the length of the day (hours) at `latitude` when the Sun
/// is at `longitude` on the orbit `orbit`, for a solar constant of `solarConstantWm2` W/m^2.
///
/// The Earth-Sun distance and the declination come first; then the first case that holds: the
/// pole at an equinox (0 h, 0 W/m^2); an equinox (12 h); the equator (12 h); polar night (0 h, 0);
/// polar day (24 h); otherwise the sunset hour angle. Latitudes and declinations within 0.0001
/// degree of zero (or of a pole) count as zero.
///
/// Validity: any latitude and longitude; an orbit from computeOrbitalElements within its range.
/// Accuracy: bit-identical to the interactive program insol for the same orbit, latitude and
/// longitude (and to insol-grid for any solar constant). Nothing throws; NaN inputs give NaN.
DayInsolation dailyInsolation(const OrbitalElements& orbit, Latitude latitude,
                              TrueLongitude longitude,
                              double solarConstantWm2 = defaultSolarConstant) noexcept;

}  // namespace insol
