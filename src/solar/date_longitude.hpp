// The Sun's true longitude for a calendar date of the 365-day calendar.
#pragma once

#include <cstdint>

#include "insol/calendar.hpp"

namespace insol {

/// The day of the year of month `MA`, day `JA`: 1 January is 1, 21 March is 80, 31 December 365.
/// The lengths of the months before `MA` are added from January on, then `JA`; nothing is
/// validated. `MA` of 1 or less adds no month; `MA` = 13 adds the whole year (365), so it counts
/// as January of the next year. Months beyond 13 go on counting whole years of the same table
/// (month 14 is February of the next year, 25 the January after), so the twelve-entry table is
/// never read past. Computed in 64-bit arithmetic:
/// exact, without overflow, for every pair of 32-bit answers.
std::int64_t dayNumber(std::int32_t MA, std::int32_t JA);

/// The Sun's true longitude TLS, degrees, on month `MA`, day `JA` of an orbit with eccentricity
/// `eccentricity` and longitude of perihelion plus 180 degrees `perihelionPlus180` (degrees);
/// `degreesToRadians` is the run's conversion factor.
///
/// The mean longitude at the vernal equinox (21 March, day 80) comes from a series in the
/// eccentricity; it advances by 0.9856262833675564 degrees a day (dayNumber - 80, exact in 64
/// bits, then converted to double); the mean anomaly becomes the true anomaly through a series in
/// the eccentricity. The result is not reduced: dates before 21 March give negative longitudes.
double trueLongitudeFromDate(std::int32_t MA, std::int32_t JA, double eccentricity,
                             double perihelionPlus180, double degreesToRadians);

/// The date rule's true longitude `days` days after the start of its equinox day (21 March, day
/// 80): trueLongitudeFromDate with dayNumber - 80 converted to double replaced by `days`, so that
/// a whole number of days gives its result bit for bit and a fraction advances the mean longitude
/// by that fraction of a day's motion.
double dateRuleLongitude(double days, double eccentricity, double perihelionPlus180,
                         double degreesToRadians);

}  // namespace insol
