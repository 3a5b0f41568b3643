// Time along the Earth's orbit: how long the Sun takes between two true longitudes.
//
// References: J. Meeus (1998), Astronomical Algorithms, 2nd ed., Willmann-Bell, chapter 30 (the
// eccentric anomaly and Kepler's equation).
#pragma once

#include "insol/cxx17.hpp"
#if __cplusplus >= 201703L

#include "insol/constants.hpp"
#include "insol/insolation.hpp"
#include "insol/orbit.hpp"

namespace insol {

/// The time, in days of the year of yearLengthDays (insol/constants.hpp), that the Sun takes on
/// the orbit `orbit` from true longitude `start` to true longitude `end` (degrees; `end` may lie
/// beyond 360 or several turns ahead, and the time of each whole turn is yearLengthDays).
/// Kepler's second law gives
///
///     dt / dlambda = (Y / 360) (1 - e^2)^(3/2) / (1 + e cos(lambda - P))^2
///
/// with Y = yearLengthDays, e the eccentricity and P the longitude of perihelion plus 180 degrees
/// (the Sun's true anomaly is lambda - P, as in the daily insolation); its integral is the
/// difference of the mean anomalies at `end` and `start`, through the eccentric anomaly.
///
/// Validity: eccentricities from 0 to below 1; the result is negative when `end` comes before
/// `start`. Accuracy: within a few units of 1e-15 relative of the exact integral (absolutely,
/// about 1e-13 days), for any interval. NaN inputs give NaN; nothing throws.
double orbitalDurationDays(const OrbitalElements& orbit, TrueLongitude start,
                           TrueLongitude end) noexcept;

}  // namespace insol

#endif  // C++17
