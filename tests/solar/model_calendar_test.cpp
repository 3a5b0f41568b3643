// Model calendars: their years and months, the date rule kept bit for bit in noleap, and the
// other calendars' true longitudes by Kepler's equation, against the time along the orbit.
#include "insol/model_calendar.hpp"

#include <cmath>

#include <gtest/gtest.h>

#include "insol/calendar.hpp"
#include "insol/orbit_time.hpp"

namespace insol {
namespace {

const OrbitalElements today(Eccentricity(0.016724), Obliquity(23.446), PerihelionLongitude(102.04));

ModelCalendar calendarOf(CalendarKind kind) {
  ModelCalendar calendar;
  calendar.kind = kind;
  return calendar;
}

TEST(ModelCalendar, YearsAndMonthsOfEachCalendar) {
  const ModelCalendar noleap = calendarOf(CalendarKind::noleap);
  const ModelCalendar day360 = calendarOf(CalendarKind::day360);
  const ModelCalendar gregorian = calendarOf(CalendarKind::gregorian);
  EXPECT_EQ(yearLength(noleap, 2000), 365);
  EXPECT_EQ(yearLength(day360, 2000), 360);
  EXPECT_EQ(monthLength(day360, 7, 2), 30);
  for (const auto& [year, leap] :
       {std::pair{2000, true}, {1900, false}, {2024, true}, {1, false}}) {
    EXPECT_EQ(isGregorianLeapYear(year), leap) << year;
    EXPECT_EQ(monthLength(gregorian, year, 2), leap ? 29 : 28) << year;
  }
  // From model year 1: four years, one of them (year 4) leap.
  EXPECT_EQ(daysBeforeYear(gregorian, 5), 4 * 365 + 1);
  EXPECT_EQ(daysBeforeYear(noleap, 5), 4 * 365);
  EXPECT_EQ(daysBeforeYear(day360, 5), 4 * 360);
  EXPECT_EQ(dayOfYear(gregorian, 2024, {3, 1}), 61);
  EXPECT_EQ(dayOfYear(gregorian, 2023, {3, 1}), 60);
  EXPECT_EQ(dayOfYear(day360, 1, {3, 21}), 81);
  EXPECT_FALSE(isDateOfEveryYear(gregorian, {2, 29}));
  EXPECT_TRUE(isDateOfEveryYear(day360, {2, 30}));
  EXPECT_FALSE(isDateOfEveryYear(noleap, {4, 31}));
  const CalendarDate last = dateOfDay(gregorian, 2024, 366);
  EXPECT_EQ(last.month, 12);
  EXPECT_EQ(last.day, 31);
}

// noleap is the date rule, bit for bit at the start of a day; half a day advances the mean
// longitude by half a day's motion (exactly so for a circular orbit).
TEST(ModelCalendar, NoleapIsTheDateRuleAndAFractionOfADayAdvancesIt) {
  const ModelCalendar noleap;
  for (std::int32_t day = 1; day <= 365; ++day) {
    const CalendarDate date = dateOfDay(noleap, 1, day);
    EXPECT_EQ(trueLongitudeAt(today, noleap, 1, date, 0.0), trueLongitude(today, date).degrees()) << day;
    const double half = trueLongitudeAt(today, noleap, 1, date, 0.5);
    EXPECT_GT(half, trueLongitude(today, date).degrees());
    EXPECT_LT(half, trueLongitudeAt(today, noleap, 1, date, 1.0));
  }
  const OrbitalElements circle(Eccentricity(0.0), Obliquity(23.446), PerihelionLongitude(102.04));
  EXPECT_NEAR(trueLongitudeAt(circle, noleap, 1, {6, 21}, 0.5), (172.5 - 80.0) * 360.0 / 365.25,
              1e-12);
}

// In 360_day and proleptic_gregorian the equinox has longitude 0, a mean year later 360, and the
// time along the orbit between two instants is the time between them in the calendar's days.
TEST(ModelCalendar, KeplerCalendarsTakeTheTimeAlongTheOrbit) {
  for (const CalendarKind kind : {CalendarKind::day360, CalendarKind::gregorian}) {
    ModelCalendar calendar = calendarOf(kind);
    calendar.equinox = {3, 20};
    calendar.equinoxHour = 12.0;
    const double year = meanYearDays(kind);
    SCOPED_TRACE(calendarName(kind));
    EXPECT_NEAR(trueLongitudeAt(today, calendar, 2023, {3, 20}, 0.5), 0.0, 1e-12);
    const double july = trueLongitudeAt(today, calendar, 2023, {7, 1}, 0.25);
    const double december = trueLongitudeAt(today, calendar, 2023, {12, 1}, 0.75);
    const double january = trueLongitudeAt(today, calendar, 2023, {1, 1}, 0.0);
    EXPECT_LT(january, 0.0) << "before the equinox, negative as in the date rule";
    const double days = static_cast<double>(dayOfYear(calendar, 2023, {12, 1}) -
                                            dayOfYear(calendar, 2023, {7, 1})) +
                        0.5;
    const double orbit = orbitalDurationDays(today, TrueLongitude(july), TrueLongitude(december)) *
                         (year / yearLengthDays);
    EXPECT_NEAR(orbit, days, 1e-9);
  }
  // A circular orbit advances uniformly.
  const OrbitalElements circle(Eccentricity(0.0), Obliquity(23.446), PerihelionLongitude(102.04));
  const ModelCalendar day360 = calendarOf(CalendarKind::day360);
  EXPECT_NEAR(trueLongitudeAt(circle, day360, 1, {6, 21}, 0.0), (170.0 - 80.0) * 360.0 / 360.0,
              1e-11);
}

TEST(ModelCalendar, CalendarsAreNamedAsCfNamesThem) {
  for (const CalendarKind kind :
       {CalendarKind::noleap, CalendarKind::day360, CalendarKind::gregorian}) {
    EXPECT_EQ(calendarNamed(calendarName(kind)), kind);
  }
  EXPECT_EQ(calendarNamed("365_day"), CalendarKind::noleap);
  EXPECT_FALSE(calendarNamed("gregorian"));
}

}  // namespace
}  // namespace insol
