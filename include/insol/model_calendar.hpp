// The calendars of climate models, and the Sun's true longitude at an instant of a model year.
//
// A model year is one epoch's year: a forcing file gives epoch after epoch as model year after
// model year, from a first model year on. Three calendars, by their CF names:
//
// - noleap: 365 days, February of 28. Dates become true longitudes by the date rule of the
//   interactive program (insol/calendar.hpp): the mean longitude advances 360/365.25 degrees a
//   day from its value at the vernal equinox, at the start of 21 March, and series in the
//   eccentricity give the true longitude. A fraction of a day advances it by that fraction of a
//   day's motion.
// - 360_day: twelve months of 30 days.
// - proleptic_gregorian: the Gregorian calendar's leap years, extended before 1582.
//
// In the last two, the vernal equinox falls on a chosen date and time of every year (21 March
// at 00:00 by default, the date rule's), and an instant t days after it has the true longitude
// whose mean anomaly is that of the equinox plus 2 pi t / Y, with Y the calendar's mean year
// (360 days, 365.2425 days): Kepler's equation solved exactly, where the date rule truncates
// its series after e^3.
//
// References: Climate and Forecast (CF) Metadata Conventions 1.8, section 4.4.1 (the calendars);
// J. Meeus (1998), Astronomical Algorithms, 2nd ed., Willmann-Bell, chapter 30 (Kepler's
// equation).
#pragma once

#include "insol/cxx17.hpp"
#if __cplusplus >= 201703L

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "insol/calendar.hpp"
#include "insol/orbit.hpp"

namespace insol {

/// A model calendar.
enum class CalendarKind {
  noleap,     ///< 365 days, the date rule
  day360,     ///< 12 months of 30 days
  gregorian,  ///< proleptic Gregorian, with leap years
};

/// "noleap", "360_day", "proleptic_gregorian": the CF names.
const char* calendarName(CalendarKind kind) noexcept;

/// Every calendar's name, in the order of the enumeration (for an "expected ..." list).
const std::vector<std::string_view>& calendarNames();

/// The calendar called `name` (its CF name, or "365_day" for noleap), or nothing.
std::optional<CalendarKind> calendarNamed(std::string_view name) noexcept;

/// A model calendar and where its years start: the kind, the instant of the vernal equinox in
/// each year (for 360_day and proleptic_gregorian; noleap keeps the date rule's), and the model
/// year of the first epoch.
struct ModelCalendar {
  CalendarKind kind = CalendarKind::noleap;
  CalendarDate equinox{3, 21};  ///< the date of the vernal equinox
  double equinoxHour = 0.0;     ///< its time of day, hours from 0 to below 24
  std::int64_t firstYear = 1;   ///< the model year of the first epoch, 1 or later
};

/// Whether `year` is a leap year of the Gregorian calendar.
bool isGregorianLeapYear(std::int64_t year) noexcept;

/// Days in `month` (1 to 12) of `year`.
std::int32_t monthLength(const ModelCalendar& calendar, std::int64_t year,
                         std::int32_t month) noexcept;

/// Days in `year`: 365, 360, or 365 and 366.
std::int32_t yearLength(const ModelCalendar& calendar, std::int64_t year) noexcept;

/// Days from the start of the first model year to the start of `year` (not before it).
double daysBeforeYear(const ModelCalendar& calendar, std::int64_t year) noexcept;

/// The day of `year` on which `date` falls, 1 for 1 January. Nothing is validated.
std::int64_t dayOfYear(const ModelCalendar& calendar, std::int64_t year,
                       CalendarDate date) noexcept;

/// Whether `date` is a date of every year of `calendar` (02-29 is not one of the Gregorian
/// calendar's, which has it in leap years only).
bool isDateOfEveryYear(const ModelCalendar& calendar, CalendarDate date) noexcept;

/// The calendar's mean year, days: 365.25 for noleap (the date rule's year), 360, 365.2425.
double meanYearDays(CalendarKind kind) noexcept;

/// The Sun's true longitude, degrees, on the orbit `orbit`, `dayFraction` of a day (0 at the
/// start of the day, 0.5 at its middle) into `date` of model `year`. For noleap, the date rule,
/// whose result it is bit for bit for a fraction of 0. Not reduced to one turn: instants before
/// the equinox give negative longitudes, as the date rule's do.
///
/// Accuracy: for 360_day and proleptic_gregorian, Kepler's equation is solved to within a few
/// units of 1e-16 radians of mean anomaly; the longitude is then within about 1e-13 degrees of
/// the exact one for eccentricities below 0.1.
double trueLongitudeAt(const OrbitalElements& orbit, const ModelCalendar& calendar,
                       std::int64_t year, CalendarDate date, double dayFraction) noexcept;

/// The date on which day `day` (1 for 1 January) of `year` falls; days beyond the year go on
/// into the months of the same year's table (so that `day` = yearLength + 1 is "13-01").
CalendarDate dateOfDay(const ModelCalendar& calendar, std::int64_t year, std::int64_t day) noexcept;

/// The true longitude at the start of day `day` of `year` (1 to yearLength + 1): trueLongitudeAt
/// the start of its date, and for yearLength + 1 that of 1 January plus one turn, so that the
/// days of a year (and its months) tile exactly one turn of the orbit.
double dayStartLongitude(const OrbitalElements& orbit, const ModelCalendar& calendar,
                         std::int64_t year, std::int64_t day) noexcept;

}  // namespace insol

#endif  // C++17
