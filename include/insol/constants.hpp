// The constants that callers of the insol library see: defaults, ranges and the year's length.
// (The constants of the formulas themselves are the library's own.)
#pragma once

#include "insol/cxx17.hpp"
#if __cplusplus >= 201703L

#include <cstddef>

namespace insol {

/// The solar constant of the interactive program insol, W/m^2, and the default everywhere.
inline constexpr double defaultSolarConstant = 1367.0;

/// The largest solar constant that a computation takes, W/m^2: above the flux that leaves the
/// Sun's own surface (6.3e7 W/m^2), so that it holds any planet of any star, and small enough
/// that every energy over a year stays a finite double.
inline constexpr double maximumSolarConstant = 1e8;

/// The default threshold of the energy above a threshold, W/m^2: the level of Huybers' integrated
/// summer insolation (Huybers 2006, Science 313, 508-511).
inline constexpr double defaultThreshold = 275.0;

/// The epochs that the series of the default coefficient file describe, thousands of years from
/// the present (negative in the past): one million years back and ahead (Berger 1978).
inline constexpr double seriesFirstKyr = -1000.0;
inline constexpr double seriesLastKyr = 1000.0;

/// The length of the year, in days, that the calendar-date rule implies: a full turn of 360
/// degrees over the Sun's mean daily motion of 0.9856262833675564 degrees a day (360 / 365.25),
/// that is 365.25 days. Every duration, energy and mean over time is measured in days of this
/// year.
inline constexpr double yearLengthDays = 365.25;

/// The last model year a calendar's years may reach (the first is 1): a year for each of the
/// most epochs an axis holds after a first year of up to a million; CF time units, udunits and
/// CDO read such years (CDO 2.1 up to about five million).
inline constexpr long long lastModelYear = 2'000'000;

/// The most values that one axis of a grid or request may hold.
inline constexpr std::size_t maximumAxisValues = 1'000'000;

/// The most computing threads a computation takes: far more than the cores of any machine, and
/// few enough that starting them cannot exhaust the system.
inline constexpr unsigned maximumThreads = 256;

}  // namespace insol

#endif  // C++17
