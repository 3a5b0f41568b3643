// Run-wide constants of insol: one place for every fixed number the results depend on.
#pragma once

#include <cstddef>

namespace insol {

/// Half a turn in radians, the historical 15-digit literal 3.14159265358979 (bits
/// 400921FB54442D11), 7 units in the last place below the double nearest to the true pi.
/// Every result of the program depends on it; never replace it by M_PI or std::numbers::pi.
inline constexpr double pi = 3.14159265358979;

/// Degrees to radians: pi / 180 rounded to double, 0.017453292519943278 (bits 3F91DF46A2529D34).
/// Angles cross every interface in degrees and are converted with it; the conversion back to
/// degrees divides by it.
inline constexpr double degreesToRadians = pi / 180.0;

/// Arcseconds to radians: pi / 648000 rounded to double, 4.848136811095355e-06
/// (bits 3ED455A5B2FF8F97). Converts the series rates read from the coefficient file.
inline constexpr double arcsecondsToRadians = pi / 648000.0;

/// Degrees. A latitude or declination whose magnitude is at or below it counts as zero in the
/// daily insolation (the equinox, equator and pole tests).
inline constexpr double angleTolerance = 0.0001;

/// Solar constant, W/m^2. The run divides it by pi once, after the first four answers are read.
inline constexpr double solarConstant = 1367.0;

/// Number of terms of each series of the astronomical solution, in the order the coefficient
/// file holds them, and the header lines before them.
inline constexpr std::size_t eccentricityTermCount = 19;
inline constexpr std::size_t obliquityTermCount = 47;
inline constexpr std::size_t precessionTermCount = 78;
inline constexpr std::size_t coefficientHeaderLines = 6;

}  // namespace insol
