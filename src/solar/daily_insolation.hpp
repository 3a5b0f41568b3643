// Daily mean insolation at the top of the atmosphere, and the length of the day.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "insol/insolation.hpp"
#include "solar/vector_path.hpp"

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
///
/// It is sunPosition and latitudeCircle followed by dailyInsolationAt: callers that evaluate many
/// latitudes for one longitude (or many longitudes for one latitude) may compute each part once,
/// with results identical to the bit.
DayInsolation dailyInsolation(double eccentricity, double perihelionPlus180, double sinObliquity,
                              double TLS, double PHI, double degreesToRadians, double pi,
                              double angleTolerance, double solarConstantOverPi);

/// What the daily insolation takes from the orbit and the Sun's true longitude alone.
struct SunPosition {
  double irradiance = 0.0;    ///< S: solar constant over pi over the squared distance, W/m^2
  double sinDelta = 0.0;      ///< sine of the declination
  double cosDelta = 0.0;      ///< its cosine, sqrt(1 - sinDelta^2)
  double delta = 0.0;         ///< declination, radians (atan2(sinDelta / cosDelta, 1))
  double deltaDegrees = 0.0;  ///< declination, degrees
};

/// The Sun's part of dailyInsolation, with the same arguments and operations.
SunPosition sunPosition(double eccentricity, double perihelionPlus180, double sinObliquity,
                        double TLS, double degreesToRadians, double solarConstantOverPi);

/// What the daily insolation takes from the latitude alone.
struct LatitudeCircle {
  double PHI = 0.0;     ///< degrees
  double phiR = 0.0;    ///< radians
  double sinPhi = 0.0;  ///< sine of the latitude
  double cosPhi = 0.0;  ///< cosine of the latitude
};

/// The latitude's part of dailyInsolation.
LatitudeCircle latitudeCircle(double PHI, double degreesToRadians);

/// dailyInsolation from its two parts: the six cases and the general formula.
DayInsolation dailyInsolationAt(const SunPosition& sun, const LatitudeCircle& latitude, double pi,
                                double angleTolerance);

/// dailyInsolationAt for one Sun position and many latitudes: out[i] for latitudes[i], each
/// identical to the bit to dailyInsolationAt(sun, latitudes[i], pi, angleTolerance). The general
/// cases are gathered so that their divisions, roots and inverse cosines, independent of each
/// other, follow one another. `out` has as many elements as `latitudes`.
///
/// Along `path` the inverse cosines of the general cases are those of inverseCosines (the fast
/// mode: libmvec's, within a few ulp of std::acos); every other operation is the same, so the
/// special cases are the exact mode's to the bit. VectorPath::scalar is the exact mode.
void dailyInsolationRow(const SunPosition& sun, std::span<const LatitudeCircle> latitudes,
                        double pi, double angleTolerance, std::span<DayInsolation> out,
                        VectorPath path = VectorPath::scalar);

/// The latitudes of many rows, as columns: the fast mode's layout.
struct LatitudeColumns {
  std::vector<double> PHI;                      ///< degrees
  std::vector<double> sinPhi;                   ///< sine of the latitude
  std::vector<double> cosPhi;                   ///< its cosine
  mutable std::vector<std::uint32_t> specials;  ///< room for fastDailyInsolation
  void assign(std::span<const LatitudeCircle> circles);
};

/// The fast mode's dailyInsolationRow, into two arrays of latitudes.PHI.size() values: the general
/// case at every latitude along `path` (generalDays), then the special cases in place where they
/// hold, as dailyInsolationAt gives them.
void fastDailyInsolation(const SunPosition& sun, const LatitudeColumns& latitudes, double pi,
                         double angleTolerance, VectorPath path, double* insolation,
                         double* dayLength);

}  // namespace insol
