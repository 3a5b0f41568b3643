/*
 * Converts between dates, day numbers and the Sun's true longitude in a 365-day, a 360-day and a
 * Gregorian calendar. Month lengths are the base: day numbers add them up and dateOfDay takes them
 * off again, with days of the year counted from 1. For a longitude, the 365-day calendar goes
 * through the fixed date rule, while the other two measure the time from their own equinox in the
 * same year and solve Kepler's equation over the calendar's mean year.
 */
#include "insol/model_calendar.hpp"

#include <cmath>
#include <vector>

#include "common/constants.hpp"
#include "common/name_table.hpp"
#include "solar/date_longitude.hpp"
#include "solar/orbit_time.hpp"

namespace insol {
namespace {

constexpr std::int32_t day360MonthLength = 30;
// 97 leap days in 400 years: 365 + 97 / 400.
constexpr double gregorianMeanYear = 365.2425;
constexpr double day360Year = 360.0;
constexpr double hoursPerDay = 24.0;

// Days before `month` in a year of `calendar`.
std::int32_t daysBeforeMonth(const ModelCalendar& calendar, std::int64_t year,
                             std::int32_t month) noexcept {
  std::int32_t days = 0;
  // The bound at 12 makes a larger month count the whole year's twelve months and no more.
  for (std::int32_t m = 1; m < month && m <= 12; ++m)
    days += monthLength(calendar, year, m);
  return days;
}

// Leap days in the Gregorian years [1, year): for years of 1 and later.
std::int64_t leapDaysBefore(std::int64_t year) noexcept {
  // Only completed years count. For 2001, y is 2000 and the result is 500 - 20 + 5 = 485. Division
  // truncates towards zero, so the formula does not hold for negative y.
  const std::int64_t y = year - 1;
  return y / 4 - y / 100 + y / 400;
}

// The true longitude, radians, `days` after the equinox on a Kepler calendar of mean year `year`:
// the mean anomaly M of the equinox plus 2 pi days / year, Kepler's equation E - e sin E = M by
// Newton's method, the true anomaly from E, and the turns of the mean longitude kept.
double keplerLongitude(const OrbitalElements& orbit, double days, double yearDays) noexcept {
  const double e = orbit.eccentricity();
  const double turn = 2.0 * pi;
  const double perihelion = orbit.perihelionPlus180() * degreesToRadians;
  const double atEquinox = meanAnomaly(e, eccentricAnomalyScale(e), perihelion, 0.0);
  const double mean = atEquinox + turn * (days / yearDays);
  // Within one turn around the perihelion, where Newton's method starts from M + e sin M.
  const double turns = std::floor(mean / turn + 0.5);
  // M now lies within half a turn of the perihelion; the turns taken off are added back to the
  // result, so the longitude keeps growing with the days instead of jumping.
  const double M = mean - turns * turn;
  double E = M + e * std::sin(M);
  // Rounding can keep the step above 1e-16 for good, so the count guarantees an end.
  for (int iteration = 0; iteration < 50; ++iteration) {
    const double step = (E - e * std::sin(E) - M) / (1.0 - e * std::cos(E));
    E -= step;
    if (std::fabs(step) <= 1e-16) break;
  }
  // The half-angle form with atan2 needs no tangent, which would blow up at E = pi, and keeps v on
  // the same side of the perihelion as E.
  const double v = 2.0 * std::atan2(std::sqrt(1.0 + e) * std::sin(0.5 * E),
                                    std::sqrt(1.0 - e) * std::cos(0.5 * E));
  return v + turns * turn + perihelion;
}

}  // namespace

namespace {

// The calendars' CF names, in their order; "365_day" is read as noleap too.
constexpr NameTable<CalendarKind, 3> calendarNameTable{{
    {CalendarKind::noleap, "noleap"},
    {CalendarKind::day360, "360_day"},
    {CalendarKind::gregorian, "proleptic_gregorian"},
}};

}  // namespace

const std::vector<std::string_view>& calendarNames() {
  static const std::vector<std::string_view> names = namesOf(calendarNameTable);
  return names;
}

const char* calendarName(CalendarKind kind) noexcept {
  return nameIn(calendarNameTable, kind, "noleap");
}

std::optional<CalendarKind> calendarNamed(std::string_view name) noexcept {
  // This alias stays out of the table, so calendarNames does not list it and calendarName answers
  // "noleap".
  if (name == "365_day") return CalendarKind::noleap;
  return valueNamed(calendarNameTable, name);
}

bool isGregorianLeapYear(std::int64_t year) noexcept {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

std::int32_t monthLength(const ModelCalendar& calendar, std::int64_t year,
                         std::int32_t month) noexcept {
  // Tested before the month's range, so here even a month outside 1 to 12 has 30 days, where the
  // other calendars give 0.
  if (calendar.kind == CalendarKind::day360) return day360MonthLength;
  if (month < 1 || month > 12) return 0;
  const std::int32_t days = monthLengths[static_cast<std::size_t>(month - 1)];
  return calendar.kind == CalendarKind::gregorian && month == 2 && isGregorianLeapYear(year)
             ? days + 1
             : days;
}

std::int32_t yearLength(const ModelCalendar& calendar, std::int64_t year) noexcept {
  if (calendar.kind == CalendarKind::day360) return 360;
  return calendar.kind == CalendarKind::gregorian && isGregorianLeapYear(year) ? 366 : daysPerYear;
}

double daysBeforeYear(const ModelCalendar& calendar, std::int64_t year) noexcept {
  const std::int64_t years = year - calendar.firstYear;
  if (years <= 0) return 0.0;
  if (calendar.kind == CalendarKind::day360) return 360.0 * static_cast<double>(years);
  std::int64_t days = static_cast<std::int64_t>(daysPerYear) * years;
  if (calendar.kind == CalendarKind::gregorian) {
    // The difference counts the leap years from firstYear up to, but not including, `year`: from
    // 2000 to 2005 it is 486 - 484 = 2, for 2000 and 2004.
    days += leapDaysBefore(year) - leapDaysBefore(calendar.firstYear);
  }
  return static_cast<double>(days);
}

std::int64_t dayOfYear(const ModelCalendar& calendar, std::int64_t year,
                       CalendarDate date) noexcept {
  // The first of January is day 1, and 1 March of a Gregorian leap year is 31 + 29 + 1 = 61.
  return daysBeforeMonth(calendar, year, date.month) + date.day;
}

bool isDateOfEveryYear(const ModelCalendar& calendar, CalendarDate date) noexcept {
  if (date.month < 1 || date.month > 12 || date.day < 1) return false;
  if (calendar.kind == CalendarKind::day360) return date.day <= day360MonthLength;
  // The table holds common-year lengths, so 29 February is refused even in the Gregorian calendar,
  // since some years lack it.
  return date.day <= monthLengths[static_cast<std::size_t>(date.month - 1)];
}

double meanYearDays(CalendarKind kind) noexcept {
  switch (kind) {
    case CalendarKind::day360:
      return day360Year;
    case CalendarKind::gregorian:
      return gregorianMeanYear;
    case CalendarKind::noleap:
      break;
  }
  return yearLengthDays;
}

double trueLongitudeAt(const OrbitalElements& orbit, const ModelCalendar& calendar,
                       std::int64_t year, CalendarDate date, double dayFraction) noexcept {
  // This branch uses neither `year` nor the calendar's own equinox: the date rule counts from the
  // fixed vernalEquinoxDay.
  if (calendar.kind == CalendarKind::noleap) {
    const double days =
        static_cast<double>(dayNumber(date.month, date.day) - vernalEquinoxDay) + dayFraction;
    return dateRuleLongitude(days, orbit.eccentricity(), orbit.perihelionPlus180(),
                             degreesToRadians);
  }
  const double at = static_cast<double>(dayOfYear(calendar, year, date) - 1) + dayFraction;
  // Both day numbers are taken in the same year, so a leap day moves the equinox along with the
  // later dates. An equinox on 20 March at 12 h is at 78.5 in a common year and 79.5 in a leap
  // year; earlier dates give negative days.
  const double equinox = static_cast<double>(dayOfYear(calendar, year, calendar.equinox) - 1) +
                         calendar.equinoxHour / hoursPerDay;
  return keplerLongitude(orbit, at - equinox, meanYearDays(calendar.kind)) / degreesToRadians;
}

CalendarDate dateOfDay(const ModelCalendar& calendar, std::int64_t year,
                       std::int64_t day) noexcept {
  std::int32_t month = 1;
  // Undoes dayOfYear: in a leap year day 61 becomes 30 after January and 1 after February, hence 1
  // March. A day past the year's end comes out as month 13.
  while (month <= 12 && day > monthLength(calendar, year, month)) {
    day -= monthLength(calendar, year, month);
    ++month;
  }
  return {month, static_cast<std::int32_t>(day)};
}

double dayStartLongitude(const OrbitalElements& orbit, const ModelCalendar& calendar,
                         std::int64_t year, std::int64_t day) noexcept {
  // The day after the last starts one full turn after 1 January of the same year, not at the next
  // year's own longitude, so the year's days together close exactly one turn even where the mean
  // year is not a whole number of days.
  if (day > yearLength(calendar, year)) {
    return trueLongitudeAt(orbit, calendar, year, {1, 1}, 0.0) + fullTurn;
  }
  return trueLongitudeAt(orbit, calendar, year, dateOfDay(calendar, year, day), 0.0);
}

}  // namespace insol
