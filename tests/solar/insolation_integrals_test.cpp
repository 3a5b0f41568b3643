#include "insol/insolation_integrals.hpp"

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "common/constants.hpp"
#include "insol/coefficients.hpp"
#include "insol/instantaneous.hpp"
#include "insol/orbit_time.hpp"
#include "solar/quadrature.hpp"

namespace insol {
namespace {

const CoefficientTables& tables() {
  static const CoefficientTables loaded = loadCoefficientFile(INSOL_DEFAULT_COEFFICIENTS);
  return loaded;
}

OrbitalElements orbitAt(double kyr) {
  return computeOrbitalElements(tables(), 1000.0 * kyr);
}

// Epochs across the series' range, and latitudes from pole to pole: the equator and the poles
// within the tolerance of the daily formula, the polar circles and either side of them.
const double epochs[] = {-1000.0, -500.0, -115.0, -21.0, 0.0, 250.0, 1000.0};
const double latitudes[] = {-90.0, -75.0, -66.5, -45.0, -10.0, 0.0,      0.00005, 12.0,
                            45.0,  65.0,  66.56, 67.0,  80.0,  89.99995, 90.0};

double relative(double value, double expected) {
  return std::fabs(value - expected) / std::fabs(expected);
}

// Days of W/m^2 to GJ/m^2.
double gigajoules(double wattDays) {
  return wattDays * 86400.0 / 1e9;
}

TEST(InsolationIntegrals, TheYearsEnergyIsTheSameWhicheverWayItIsAddedUp) {
  for (const double kyr : epochs) {
    const OrbitYear year(orbitAt(kyr));
    for (const double latitude : latitudes) {
      SCOPED_TRACE(testing::Message() << kyr << " kyr, latitude " << latitude);
      const double annual = year.annualMean({latitude});
      const double energy = gigajoules(yearLengthDays * annual);
      double months = 0.0;
      double monthDays = 0.0;
      for (const IntervalInsolation& month : year.calendarMonths({latitude})) {
        months += month.meanInsolation * month.durationDays;
        monthDays += month.durationDays;
      }
      EXPECT_LT(relative(months / monthDays, annual), 1e-12) << "calendar months";
      const CaloricHalfYears halves = year.caloricHalfYears({latitude});
      EXPECT_LT(relative(halves.summerEnergy + halves.winterEnergy, energy), 1e-12) << "caloric";
      const ThresholdInsolation all = year.aboveThreshold({latitude}, 0.0);
      EXPECT_LT(relative(all.energy, energy), 1e-12) << "E(0)";
      EXPECT_EQ(yearLengthDays, all.days);
      const IntervalInsolation turn = year.interval({latitude}, {-80.0}, {280.0});
      EXPECT_LT(relative(turn.meanInsolation, annual), 1e-12) << "one turn from -80";
    }
  }
}

TEST(InsolationIntegrals, MonthsAndSeasonsTileTheYear) {
  for (const double kyr : epochs) {
    const OrbitYear year(orbitAt(kyr));
    double calendar = 0.0;
    double celestial = 0.0;
    double seasons = 0.0;
    const auto calendarMonths = year.calendarMonths({45.0});
    for (std::size_t m = 0; m < 12; ++m) {
      calendar += calendarMonths[m].durationDays;
      celestial += year.celestialMonths({45.0})[m].durationDays;
      if (m + 1 < 12) {
        EXPECT_EQ(calendarMonths[m].endLongitude, calendarMonths[m + 1].startLongitude);
      }
    }
    EXPECT_EQ(calendarMonths[0].startLongitude + 360.0, calendarMonths[11].endLongitude);
    for (const IntervalInsolation& season : year.seasons({45.0}))
      seasons += season.durationDays;
    EXPECT_NEAR(yearLengthDays, calendar, 1e-12) << kyr;
    EXPECT_NEAR(yearLengthDays, celestial, 1e-12) << kyr;
    EXPECT_NEAR(yearLengthDays, seasons, 1e-12) << kyr;
  }
  // The date rule makes the calendar months last nearly their days: January 31, February 28.
  const auto months = OrbitYear(orbitAt(0.0)).calendarMonths({0.0});
  EXPECT_NEAR(31.0, months[0].durationDays, 1e-3);
  EXPECT_NEAR(28.0, months[1].durationDays, 1e-3);
}

TEST(InsolationIntegrals, AnnualMeansHaveTheirClosedForms) {
  for (const double kyr : epochs) {
    const OrbitalElements orbit = orbitAt(kyr);
    const OrbitYear year(orbit);
    const double root = std::sqrt(1.0 - orbit.eccentricity * orbit.eccentricity);
    // At a pole the Sun circles the sky at the height of the declination for half the year.
    // The daily formula counts the pole's days within 0.0001 degree of declination of the
    // equinoxes as dark, which takes 1e-11 of the year's energy.
    for (const double pole : {90.0, -90.0}) {
      const double exact = solarConstant * orbit.sinObliquity / (pi * root);
      EXPECT_LT(relative(year.annualMean({pole}), exact), 2e-11) << kyr;
      EXPECT_GT(relative(year.annualMean({pole}), exact), 5e-12) << kyr << ": the dark days";
    }
    // Over the sphere, a quarter of the solar constant at the mean distance of the time.
    auto weighted = [&](double phi) {
      return year.annualMean({phi / degreesToRadians}) * std::cos(phi);
    };
    const double circle = (quarterTurn - orbit.obliquity) * degreesToRadians;
    double global = 0.0;
    const double edges[] = {-0.5 * pi, -circle, 0.0, circle, 0.5 * pi};
    for (std::size_t i = 0; i + 1 < 5; ++i)
      global += quadrature::adaptiveKronrod(weighted, edges[i], edges[i + 1], {1e-14, 1e-14});
    EXPECT_LT(relative(0.5 * global, solarConstant / (4.0 * root)), 1e-11) << kyr;
  }
}

TEST(InsolationIntegrals, TheAnnualMeanDoesNotDependOnThePerihelion) {
  const OrbitalElements orbit = orbitAt(-115.0);  // an eccentric orbit, e = 0.041
  for (const double turn : {37.0, 123.0, 270.0}) {
    OrbitalElements rotated = orbit;
    rotated.perihelionPlus180 = orbit.perihelionPlus180 + turn;
    for (const double latitude : {-70.0, 0.0, 30.0, 65.0, 85.0}) {
      const double annual = OrbitYear(orbit).annualMean({latitude});
      // The level sets of the caloric half-years move with the perihelion; their sum does not.
      const CaloricHalfYears halves = OrbitYear(rotated).caloricHalfYears({latitude});
      EXPECT_LT(
          relative(halves.summerEnergy + halves.winterEnergy, gigajoules(yearLengthDays * annual)),
          1e-12)
          << turn << " " << latitude;
      EXPECT_EQ(annual, OrbitYear(rotated).annualMean({latitude}));
    }
  }
}

// Averaging the daily insolation of 12 true longitudes is not the annual mean: at 65N today it
// gives 210.74 W/m2 against 214.65, 1.8 % below.
TEST(InsolationIntegrals, TheMeanOfTwelveLongitudesMissesTheAnnualMean) {
  const OrbitalElements orbit = orbitAt(0.0);
  double twelve = 0.0;
  for (int k = 0; k < 12; ++k)
    twelve += dailyInsolation(orbit, {65.0}, {30.0 * k}).insolation / 12.0;
  const double annual = annualMeanInsolation(orbit, {65.0});
  EXPECT_NEAR(214.65, annual, 0.005);
  EXPECT_NEAR(210.74, twelve, 0.005);
  EXPECT_NEAR(0.018, (annual - twelve) / annual, 0.0005);
}

TEST(InsolationIntegrals, IntervalsAddUpAcrossTheEquinoxAndWholeTurns) {
  const OrbitYear year(orbitAt(-21.0));
  for (const double latitude : {-80.0, 0.0, 70.0}) {
    const IntervalInsolation across = year.interval({latitude}, {350.0}, {380.0});
    const IntervalInsolation before = year.interval({latitude}, {350.0}, {360.0});
    const IntervalInsolation after = year.interval({latitude}, {0.0}, {20.0});
    EXPECT_NEAR(across.durationDays, before.durationDays + after.durationDays, 1e-12);
    EXPECT_LT(relative(across.energy, before.energy + after.energy), 1e-12) << latitude;
    const IntervalInsolation three = year.interval({latitude}, {10.0}, {10.0 + 3 * 360.0});
    EXPECT_NEAR(3 * yearLengthDays, three.durationDays, 1e-11);
    EXPECT_LT(relative(three.meanInsolation, year.annualMean({latitude})), 1e-12);
    const IntervalInsolation backwards = year.interval({latitude}, {90.0}, {0.0});
    const IntervalInsolation forwards = year.interval({latitude}, {0.0}, {90.0});
    EXPECT_EQ(-forwards.durationDays, backwards.durationDays);
    EXPECT_LT(relative(backwards.meanInsolation, forwards.meanInsolation), 1e-15);
  }
}

TEST(InsolationIntegrals, TheCaloricSummerIsTheSunniestHalfYear) {
  for (const double kyr : {-115.0, 0.0}) {
    const OrbitYear year(orbitAt(kyr));
    for (const double latitude : {-60.0, 0.0, 30.0, 65.0, 85.0}) {
      SCOPED_TRACE(testing::Message() << kyr << " kyr, latitude " << latitude);
      const CaloricHalfYears halves = year.caloricHalfYears({latitude});
      const ThresholdInsolation above = year.aboveThreshold({latitude}, halves.threshold);
      EXPECT_NEAR(0.5 * yearLengthDays, above.days, 1e-9);
      EXPECT_LT(relative(halves.summerEnergy, above.energy), 1e-10);
      // A level a little above or below lasts less or more than half the year.
      EXPECT_LT(year.aboveThreshold({latitude}, halves.threshold * (1 + 1e-9)).days,
                0.5 * yearLengthDays);
      EXPECT_GT(year.aboveThreshold({latitude}, halves.threshold * (1 - 1e-9)).days,
                0.5 * yearLengthDays);
      EXPECT_GT(halves.summerEnergy, halves.winterEnergy);
    }
  }
  // The south pole's polar day lasts less than half the year today: tau* is 0 and the winter
  // receives nothing; the north pole's lasts more.
  const OrbitYear today(orbitAt(0.0));
  EXPECT_EQ(0.0, today.caloricHalfYears({-90.0}).threshold);
  EXPECT_EQ(0.0, today.caloricHalfYears({-90.0}).winterEnergy);
  EXPECT_GT(today.caloricHalfYears({90.0}).threshold, 0.0);
}

TEST(InsolationIntegrals, TheEnergyAboveAThresholdFallsAsItRises) {
  const OrbitYear year(orbitAt(0.0));
  double lastEnergy = std::numeric_limits<double>::infinity();
  double lastDays = lastEnergy;
  for (double threshold = 0.0; threshold <= 600.0; threshold += 25.0) {
    const ThresholdInsolation above = year.aboveThreshold({65.0}, threshold);
    EXPECT_LE(above.energy, lastEnergy) << threshold;
    EXPECT_LE(above.days, lastDays) << threshold;
    EXPECT_GE(above.energy, gigajoules(threshold * above.days) * (1 - 1e-12)) << threshold;
    lastEnergy = above.energy;
    lastDays = above.days;
  }
  EXPECT_EQ(0.0, year.aboveThreshold({65.0}, 1e4).days);
  EXPECT_EQ(yearLengthDays, year.aboveThreshold({0.0}, 300.0).days) << "the tropics stay above";
}

// At 14.65 N today the daily insolation has, after the June solstice, a minimum and a maximum
// only 2.5 degrees apart, a bump of 0.0005 W/m2: a level inside it is crossed four times a year.
// Found by sampling the derivative too sparsely, the bump and the dip before it merge into one
// stretch and two days go to the wrong side of the level.
TEST(InsolationIntegrals, TheLevelsOfAShallowBumpAreEachCrossed) {
  const OrbitalElements orbit = orbitAt(0.0);
  const double latitude = 14.65;
  auto W = [&](double lambda) { return dailyInsolation(orbit, {latitude}, {lambda}).insolation; };
  // The dip and the bump, by a fine scan.
  double dip = 0.0;
  double bump = 0.0;
  for (double lambda = 100.0; lambda < 120.0; lambda += 0.001) {
    const bool turns = (W(lambda) - W(lambda - 0.001)) * (W(lambda + 0.001) - W(lambda)) < 0.0;
    if (turns && dip == 0.0) {
      dip = W(lambda);
    } else if (turns) {
      bump = W(lambda);
    }
  }
  ASSERT_GT(bump, dip);
  const double level = 0.5 * (dip + bump);
  // The time at or above the level, step by step along the orbit.
  double days = 0.0;
  const double step = 0.0005;
  for (double lambda = 0.0; lambda < 360.0; lambda += step) {
    if (W(lambda + 0.5 * step) >= level) {
      days += orbitalDurationDays(orbit, {lambda}, {lambda + step});
    }
  }
  EXPECT_NEAR(days, OrbitYear(orbit).aboveThreshold({latitude}, level).days, 0.005);
}

TEST(InstantaneousInsolation, ItsMeanOverTheDayIsTheDailyMean) {
  for (const double kyr : {-115.0, 0.0}) {
    const OrbitalElements orbit = orbitAt(kyr);
    for (const double latitude : {-85.0, -40.0, 0.0, 23.0, 65.0, 80.0}) {
      for (const double longitude : {0.0, 45.0, 90.0, 200.0, 270.0}) {
        const DayInsolation day = dailyInsolation(orbit, {latitude}, {longitude});
        // Daylight from -H to H; none, or the whole day, at the poles' night and day.
        const double sunset = day.dayLength * 7.5;
        auto instant = [&](double h) {
          return instantaneousInsolation(orbit, {latitude}, {longitude}, {h}).insolation;
        };
        const double mean =
            sunset > 0.0
                ? quadrature::adaptiveKronrod(instant, -sunset, sunset, {1e-14, 1e-14}) / 360.0
                : 0.0;
        EXPECT_NEAR(day.insolation, mean, 1e-11 * day.insolation + 1e-12)
            << kyr << " " << latitude << " " << longitude;
      }
    }
  }
  const InstantInsolation midnight =
      instantaneousInsolation(orbitAt(0.0), {45.0}, {90.0}, hourAngleAtSolarTime(0.0));
  EXPECT_EQ(0.0, midnight.insolation);
  EXPECT_LT(midnight.cosZenith, 0.0) << "the Sun below the horizon";
  EXPECT_EQ(-180.0, hourAngleAtSolarTime(0.0).degrees);
}

TEST(InsolationIntegrals, UnusableInputsGiveNaNAndEnd) {
  const OrbitYear year(orbitAt(0.0));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(std::isnan(year.annualMean({95.0})));
  EXPECT_TRUE(std::isnan(year.annualMean({nan})));
  EXPECT_TRUE(std::isnan(year.interval({45.0}, {0.0}, {nan}).meanInsolation));
  EXPECT_TRUE(std::isnan(
      year.interval({45.0}, {0.0}, {std::numeric_limits<double>::infinity()}).meanInsolation));
  EXPECT_TRUE(std::isnan(year.caloricHalfYears({nan}).summerEnergy));
  EXPECT_TRUE(std::isnan(year.aboveThreshold({45.0}, nan).energy));
  EXPECT_TRUE(std::isnan(year.monthStart(0)));
  EXPECT_TRUE(std::isnan(year.monthStart(14)));
  EXPECT_EQ(year.monthStart(1) + 360.0, year.monthStart(13));
  OrbitalElements broken = orbitAt(0.0);
  broken.sinObliquity = nan;
  EXPECT_TRUE(std::isnan(OrbitYear(broken).annualMean({45.0})));
  EXPECT_TRUE(std::isnan(OrbitYear(broken).caloricHalfYears({45.0}).summerEnergy));
}

}  // namespace
}  // namespace insol
