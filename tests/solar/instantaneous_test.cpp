// The Sun's position through the day: the equation of time against the almanac, the hour angle at
// a universal time, the azimuth, and the daily mean cosine of the zenith angle against a
// quadrature.
#include "insol/instantaneous.hpp"

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "insol/calendar.hpp"
#include "insol/coefficients.hpp"
#include "insol/model_calendar.hpp"
#include "insol/orbit_source.hpp"

namespace insol {
namespace {

OrbitalElements orbitAt(double kyr) {
  static const OrbitSource series(loadCoefficientFile(INSOL_DEFAULT_COEFFICIENTS));
  return series.at(Epoch::fromKyr(kyr));
}

double equationOnDay(const OrbitalElements& orbit, int day) {
  const CalendarDate date = dateOfDay(ModelCalendar{}, 1, day);
  return equationOfTimeMinutes(orbit, trueLongitude(orbit, date));
}

// The almanac's equation of time (apparent minus mean solar time): -14 min 14 s about 11
// February, +3 min 41 s about 14 May, -6 min 30 s about 26 July, +16 min 25 s about 3 November,
// and zero about 15 April, 13 June, 1 September and 25 December.
TEST(SolarPosition, TheEquationOfTimeOfTodaysOrbitIsTheAlmanacs) {
  const OrbitalElements orbit = orbitAt(0.07);  // 2020
  const struct {
    int firstDay, lastDay;
    double extreme;  // minutes; 0 for a crossing
  } features[] = {{30, 55, -14.23}, {125, 145, 3.68}, {195, 220, -6.5}, {295, 320, 16.42},
                  {100, 112, 0.0},  {160, 172, 0.0},  {239, 251, 0.0},  {352, 364, 0.0}};
  for (const auto& feature : features) {
    double lowest = 1e9, highest = -1e9;
    for (int day = feature.firstDay; day <= feature.lastDay; ++day) {
      lowest = std::min(lowest, equationOnDay(orbit, day));
      highest = std::max(highest, equationOnDay(orbit, day));
    }
    SCOPED_TRACE(feature.firstDay);
    if (feature.extreme < 0.0) {
      EXPECT_NEAR(lowest, feature.extreme, 0.3);
    } else if (feature.extreme > 0.0) {
      EXPECT_NEAR(highest, feature.extreme, 0.3);
    } else {
      EXPECT_LT(lowest, 0.0);
      EXPECT_GT(highest, 0.0);
    }
  }
}

// At noon in local mean time the Sun is as far from the meridian as the equation of time says;
// the azimuth is south at noon in the northern summer, east in the morning at an equinox.
TEST(SolarPosition, TheHourAngleAtUtcAndTheAzimuth) {
  const OrbitalElements orbit = orbitAt(0.0);
  const TrueLongitude june(90.0);
  const double equation = equationOfTimeMinutes(orbit, june);
  EXPECT_NEAR(hourAngleAtUtc(orbit, june, 15.0, 11.0).degrees(), equation / 4.0, 1e-12);
  EXPECT_NEAR(hourAngleAtUtc(orbit, june, -90.0, 18.0).degrees(), equation / 4.0, 1e-12);
  const InstantInsolation noon =
      instantaneousInsolation(orbit, Latitude(52.0), june, HourAngle(0.0));
  EXPECT_NEAR(noon.azimuth, 180.0, 1e-9);
  EXPECT_NEAR(noon.cosZenith, std::cos((52.0 - 23.44) * M_PI / 180.0), 1e-3);
  const InstantInsolation sunrise =
      instantaneousInsolation(orbit, Latitude(0.0), TrueLongitude(0.0), HourAngle(-90.0));
  EXPECT_NEAR(sunrise.azimuth, 90.0, 1e-9);
  const InstantInsolation evening =
      instantaneousInsolation(orbit, Latitude(40.0), june, HourAngle(60.0));
  EXPECT_GT(evening.azimuth, 180.0);
  EXPECT_LT(evening.azimuth, 360.0);
}

// The weighted daily mean of the cosine of the zenith angle is the ratio of the day's integrals
// of cos^2 and cos, here by the midpoint rule over 200,000 hour angles.
TEST(SolarPosition, TheDailyMeanCosineOfTheZenithAngleIsTheRatioOfItsIntegrals) {
  const OrbitalElements orbit = orbitAt(-6.0);
  for (const double latitude : {-80.0, -30.0, 0.0, 45.0, 66.0, 75.0, 89.0}) {
    for (const double longitude : {0.0, 80.0, 200.0, 300.0}) {
      double first = 0.0, second = 0.0;
      constexpr int steps = 200'000;
      for (int k = 0; k < steps; ++k) {
        const double h = -180.0 + 360.0 * (k + 0.5) / steps;
        const double mu = instantaneousInsolation(orbit, Latitude(latitude),
                                                  TrueLongitude(longitude), HourAngle(h))
                              .cosZenith;
        if (mu > 0.0) {
          first += mu;
          second += mu * mu;
        }
      }
      const double expected = first > 0.0 ? second / first : 0.0;
      EXPECT_NEAR(dailyMeanCosZenith(orbit, Latitude(latitude), TrueLongitude(longitude)), expected,
                  1e-6)
          << latitude << " " << longitude;
    }
  }
}

}  // namespace
}  // namespace insol
