// The constants of the formulas: one place for every fixed number the results depend on. (The
// constants that callers see, the solar constant among them, stand in insol/constants.hpp.)
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "insol/constants.hpp"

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

// Orbital elements: the constants of the astronomical solution's formulas.

/// A cosine sum of the eccentricity series whose magnitude is at or below this counts as zero, so
/// the perihelion angle lies on an axis (90 or 270 degrees, or 0 when the sine sum is 0 too).
inline constexpr double axisThreshold = 0.00000001;

/// Linear rate of the general precession, arcseconds per year: the start of the precession sum.
inline constexpr double linearPrecessionRate = 50.439273;

/// Arcseconds per degree: divides the precession sum and the obliquity amplitudes.
inline constexpr double arcsecondsPerDegree = 3600.0;

/// Degrees added to the precession angle.
inline constexpr double precessionConstant = 3.392506;

/// Degrees: the starting value of the obliquity sum.
inline constexpr double obliquityConstant = 23.320556;

/// Degrees in a full turn, for the reduction of the longitude of perihelion to [0, 360).
inline constexpr double fullTurn = 360.0;

/// Degrees in half a turn: the longitude of perihelion plus this gives perihelionPlus180.
inline constexpr double halfTurn = 180.0;

// A quarter turn, 90 degrees (quarterTurn, in insol/constants.hpp), is also the largest obliquity
// of an axis: one lying in the orbit's plane.

// The integrals over the year.

/// Joules in a gigajoule: energies are given in GJ/m^2.
inline constexpr double gigajoule = 1e9;

/// Seconds in a day of the year's durations (days of yearLengthDays per year).
inline constexpr double secondsPerDay = 86400.0;

/// Degrees of true longitude. Intervals narrower than this take the limits of their duration and
/// energy: the rate of each at the interval's midpoint times its width, so that their mean is the
/// daily insolation there. Below it, the difference of the mean anomalies (and of the integrals)
/// at two nearly equal longitudes keeps fewer digits (a relative 3e-11 at 1e-3 degree, all of
/// them at 1e-14 degree) than the midpoint's rate differs from the interval's (a relative
/// 1e-11 |W''/W|, W'' per radian squared).
inline constexpr double narrowIntervalDegrees = 1e-3;

/// Radians: the true longitudes where W crosses a level, or its derivative vanishes, are found to
/// this: a few units in the last place of angles up to a turn, 1e-13 days.
inline constexpr double longitudeTolerance = 1e-14;

/// Radians: a maximum or minimum of W is found to this. W there is then within W'' 1e-18 of its
/// extreme value, below any rounding, and the stretches either side are monotonic to the last
/// digits of W.
inline constexpr double turningTolerance = 1e-9;

/// The caloric threshold is found to this fraction of itself.
inline constexpr double caloricTolerance = 1e-14;

// Calendar dates: a 365-day calendar whose vernal equinox is 21 March.

/// Days of January to December; February always has 28.
inline constexpr std::array<std::int32_t, 12> monthLengths{31, 28, 31, 30, 31, 30,
                                                           31, 31, 30, 31, 30, 31};

/// Days in the calendar's year: the sum of monthLengths.
inline constexpr std::int32_t daysPerYear = 365;

/// Day number of 21 March, the vernal equinox, where the mean longitude starts.
inline constexpr std::int32_t vernalEquinoxDay = 80;

/// Mean daily motion of the Sun, degrees per day: 360 / 365.25 rounded to double.
inline constexpr double meanDailyMotion = 0.9856262833675564;

// Daily insolation.

/// Length of an equinox day and of a day on the equator, hours.
inline constexpr double halfDayHours = 12.0;

/// Length of a polar day, hours; also turns the sunset hour angle (radians) into hours with pi.
inline constexpr double fullDayHours = 24.0;

/// Degrees from the equator to a pole.
inline constexpr double quarterTurn = 90.0;

}  // namespace insol
