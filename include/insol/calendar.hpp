// Calendar dates of the 365-day calendar, and the Sun's true longitude on them.
//
// References: A. Berger (1978), Long-term variations of daily insolation and Quaternary climatic
// changes, J. Atmos. Sci. 35, 2362-2367 (the mean longitude at the vernal equinox, and the true
// longitude from the mean anomaly, as series in the eccentricity).
#pragma once

#include "insol/cxx17.hpp"
#if __cplusplus >= 201703L

#include <cstdint>

#include "insol/orbit.hpp"

namespace insol {

/// A date of the fixed calendar of 365 days (February has 28), in which the vernal equinox falls
/// on 21 March.
struct CalendarDate {
  std::int32_t month = 1;  ///< 1 to 12
  std::int32_t day = 1;    ///< 1 to the length of the month
};

/// The day of the year: 1 January is 1, 21 March is 80, 31 December 365. Nothing is validated:
/// the months before `date.month` are added (none for a month of 1 or less; beyond 12 the table
/// goes on year after year), then the day as given. Exact for every pair of 32-bit numbers.
std::int64_t dayOfYear(CalendarDate date) noexcept;

/// The Sun's true longitude on `date` for the orbit `orbit`, as the daily insolation takes it: from
/// the vernal equinox (21 March) the mean longitude advances by 360 / 365.25 degrees a day, and
/// series in the eccentricity turn it into the true longitude. Not reduced to one turn: dates
/// before 21 March give negative longitudes (1 January about -80).
///
/// Validity: the dates of the calendar, and orbits of small eccentricity (the series are
/// truncated after e^3: the equinox comes within 0.001 degree of longitude 0 for eccentricities up
/// to 0.06). Accuracy: within 2.2e-13 degrees of the exact value of the same series (evaluated at
/// 40 digits from the same inputs, every day of the year at 21 epochs of the series); bit for bit
/// the value of an independent implementation (tests/reference).
TrueLongitude trueLongitude(const OrbitalElements& orbit, CalendarDate date) noexcept;

}  // namespace insol

#endif  // C++17
