#include "insol/insolation_integrals.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/constants.hpp"
#include "insol/coefficients.hpp"
#include "insol/instantaneous.hpp"
#include "insol/orbit_time.hpp"
#include "solar/quadrature.hpp"
#include "support/golden_table.hpp"

namespace insol {
namespace {

const CoefficientTables& tables() {
  static const CoefficientTables loaded = loadCoefficientFile(INSOL_DEFAULT_COEFFICIENTS);
  return loaded;
}

OrbitalElements orbitAt(double kyr) {
  static const OrbitSource series(tables());
  return series.at(Epoch::fromKyr(kyr));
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
      SCOPED_TRACE(::testing::Message() << kyr << " kyr, latitude " << latitude);
      const double annual = year.annualMean(Latitude(latitude));
      const double energy = gigajoules(yearLengthDays * annual);
      double months = 0.0;
      double monthDays = 0.0;
      for (const IntervalInsolation& month : year.calendarMonths(Latitude(latitude))) {
        months += month.meanInsolation * month.durationDays;
        monthDays += month.durationDays;
      }
      EXPECT_LT(relative(months / monthDays, annual), 1e-12) << "calendar months";
      const CaloricHalfYears halves = year.caloricHalfYears(Latitude(latitude));
      EXPECT_LT(relative(halves.summerEnergy + halves.winterEnergy, energy), 1e-12) << "caloric";
      const ThresholdInsolation all = year.aboveThreshold(Latitude(latitude), 0.0);
      EXPECT_LT(relative(all.energy, energy), 1e-12) << "E(0)";
      EXPECT_EQ(yearLengthDays, all.days);
      const IntervalInsolation turn =
          year.interval(Latitude(latitude), TrueLongitude(-80.0), TrueLongitude(280.0));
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
    const auto calendarMonths = year.calendarMonths(Latitude(45.0));
    for (std::size_t m = 0; m < 12; ++m) {
      calendar += calendarMonths[m].durationDays;
      celestial += year.celestialMonths(Latitude(45.0))[m].durationDays;
      if (m + 1 < 12) {
        EXPECT_EQ(calendarMonths[m].endLongitude, calendarMonths[m + 1].startLongitude);
      }
    }
    EXPECT_EQ(calendarMonths[0].startLongitude + 360.0, calendarMonths[11].endLongitude);
    for (const IntervalInsolation& season : year.seasons(Latitude(45.0)))
      seasons += season.durationDays;
    EXPECT_NEAR(yearLengthDays, calendar, 1e-12) << kyr;
    EXPECT_NEAR(yearLengthDays, celestial, 1e-12) << kyr;
    EXPECT_NEAR(yearLengthDays, seasons, 1e-12) << kyr;
  }
  // The date rule makes the calendar months last nearly their days: January 31, February 28.
  const auto months = OrbitYear(orbitAt(0.0)).calendarMonths(Latitude(0.0));
  EXPECT_NEAR(31.0, months[0].durationDays, 1e-3);
  EXPECT_NEAR(28.0, months[1].durationDays, 1e-3);
}

TEST(InsolationIntegrals, AnnualMeansHaveTheirClosedForms) {
  for (const double kyr : epochs) {
    const OrbitalElements orbit = orbitAt(kyr);
    const OrbitYear year(orbit);
    const double root = std::sqrt(1.0 - orbit.eccentricity() * orbit.eccentricity());
    // At a pole the Sun circles the sky at the height of the declination for half the year.
    // The daily formula counts the pole's days within 0.0001 degree of declination of the
    // equinoxes as dark, which takes 1e-11 of the year's energy.
    for (const double pole : {90.0, -90.0}) {
      const double exact = defaultSolarConstant * orbit.sinObliquity() / (pi * root);
      EXPECT_LT(relative(year.annualMean(Latitude(pole)), exact), 2e-11) << kyr;
      EXPECT_GT(relative(year.annualMean(Latitude(pole)), exact), 5e-12)
          << kyr << ": the dark days";
    }
    // Over the sphere, a quarter of the solar constant at the mean distance of the time.
    auto weighted = [&](double phi) {
      return year.annualMean(Latitude(phi / degreesToRadians)) * std::cos(phi);
    };
    const double circle = (quarterTurn - orbit.obliquity()) * degreesToRadians;
    double global = 0.0;
    const double edges[] = {-0.5 * pi, -circle, 0.0, circle, 0.5 * pi};
    for (std::size_t i = 0; i + 1 < 5; ++i)
      global += quadrature::adaptiveKronrod(weighted, edges[i], edges[i + 1], {1e-14, 1e-14});
    EXPECT_LT(relative(0.5 * global, defaultSolarConstant / (4.0 * root)), 1e-11) << kyr;
  }
}

TEST(InsolationIntegrals, TheAnnualMeanDoesNotDependOnThePerihelion) {
  const OrbitalElements orbit = orbitAt(-115.0);  // an eccentric orbit, e = 0.041
  for (const double turn : {37.0, 123.0, 270.0}) {
    const OrbitalElements rotated(Eccentricity(orbit.eccentricity()), Obliquity(orbit.obliquity()),
                                  PerihelionLongitude(orbit.perihelionLongitude() + turn));
    for (const double latitude : {-70.0, 0.0, 30.0, 65.0, 85.0}) {
      const double annual = OrbitYear(orbit).annualMean(Latitude(latitude));
      // The level sets of the caloric half-years move with the perihelion; their sum does not.
      const CaloricHalfYears halves = OrbitYear(rotated).caloricHalfYears(Latitude(latitude));
      EXPECT_LT(
          relative(halves.summerEnergy + halves.winterEnergy, gigajoules(yearLengthDays * annual)),
          1e-12)
          << turn << " " << latitude;
      EXPECT_EQ(annual, OrbitYear(rotated).annualMean(Latitude(latitude)));
    }
  }
}

// Averaging the daily insolation of 12 true longitudes is not the annual mean: at 65N today it
// gives 210.74 W/m2 against 214.65, 1.8 % below.
TEST(InsolationIntegrals, TheMeanOfTwelveLongitudesMissesTheAnnualMean) {
  const OrbitalElements orbit = orbitAt(0.0);
  double twelve = 0.0;
  for (int k = 0; k < 12; ++k)
    twelve += dailyInsolation(orbit, Latitude(65.0), TrueLongitude(30.0 * k)).insolation / 12.0;
  const double annual = OrbitYear(orbit).annualMean(Latitude(65.0));
  EXPECT_NEAR(214.65, annual, 0.005);
  EXPECT_NEAR(210.74, twelve, 0.005);
  EXPECT_NEAR(0.018, (annual - twelve) / annual, 0.0005);
}

TEST(InsolationIntegrals, IntervalsAddUpAcrossTheEquinoxAndWholeTurns) {
  const OrbitYear year(orbitAt(-21.0));
  for (const double latitude : {-80.0, 0.0, 70.0}) {
    const IntervalInsolation across =
        year.interval(Latitude(latitude), TrueLongitude(350.0), TrueLongitude(380.0));
    const IntervalInsolation before =
        year.interval(Latitude(latitude), TrueLongitude(350.0), TrueLongitude(360.0));
    const IntervalInsolation after =
        year.interval(Latitude(latitude), TrueLongitude(0.0), TrueLongitude(20.0));
    EXPECT_NEAR(across.durationDays, before.durationDays + after.durationDays, 1e-12);
    EXPECT_LT(relative(across.energy, before.energy + after.energy), 1e-12) << latitude;
    const IntervalInsolation three =
        year.interval(Latitude(latitude), TrueLongitude(10.0), TrueLongitude(10.0 + 3 * 360.0));
    EXPECT_NEAR(3 * yearLengthDays, three.durationDays, 1e-11);
    EXPECT_LT(relative(three.meanInsolation, year.annualMean(Latitude(latitude))), 1e-12);
    const IntervalInsolation backwards =
        year.interval(Latitude(latitude), TrueLongitude(90.0), TrueLongitude(0.0));
    const IntervalInsolation forwards =
        year.interval(Latitude(latitude), TrueLongitude(0.0), TrueLongitude(90.0));
    EXPECT_EQ(-forwards.durationDays, backwards.durationDays);
    EXPECT_LT(relative(backwards.meanInsolation, forwards.meanInsolation), 1e-15);
  }
}

// As an interval narrows its mean tends to the daily value at its middle, on both sides of the
// width where the limit takes over, with the duration and the energy that go with it.
// 90:90.00000000000001 showed the fault (a mean of 123.99 W/m2 at 65N where the daily value is
// 480.08), and so did 0:1e-14 (a mean of inf), the differences of the quadrature without a digit
// left.
TEST(InsolationIntegrals, NarrowIntervalsTendToTheDailyValueAtTheirMiddle) {
  const OrbitYear year(orbitAt(0.0));
  // Away from the equinoxes, where the daily formula's band of 0.0001 degree changes its case.
  for (const double start : {45.0, 90.0, 200.0, 300.0}) {
    for (const double latitude : {65.0, -30.0, 80.0}) {
      const double daysPerDegree =
          year.interval(Latitude(latitude), TrueLongitude(start - 0.5), TrueLongitude(start + 0.5))
              .durationDays;
      for (const double asked : {1e-14, 1e-10, 1e-6, 9.99e-4, 1.001e-3, 1e-2}) {
        SCOPED_TRACE(::testing::Message() << start << " + " << asked << ", latitude " << latitude);
        const double end = start + asked;
        const double width = end - start;  // as the doubles hold it
        const IntervalInsolation narrow =
            year.interval(Latitude(latitude), TrueLongitude(start), TrueLongitude(end));
        const double daily =
            dailyInsolation(year.orbit(), Latitude(latitude), TrueLongitude(start + width / 2))
                .insolation;
        // The mean differs from the middle's value by about W'' width^2 / 24 (radians).
        const double radians = width * pi / 180.0;
        EXPECT_LT(std::fabs(narrow.meanInsolation - daily),
                  (1e-9 + 10.0 * radians * radians) * std::max(daily, 1.0));
        EXPECT_LE(std::fabs(narrow.durationDays - daysPerDegree * width),
                  1e-4 * daysPerDegree * width);
        EXPECT_LT(
            std::fabs(narrow.energy - gigajoules(narrow.meanInsolation * narrow.durationDays)),
            1e-12 * std::fabs(narrow.energy) + 1e-300);
      }
    }
  }
  // A short interval at the equinox, and one of no width (200 + 1e-14 is 200): the daily value.
  const IntervalInsolation shortest =
      year.interval(Latitude(65.0), TrueLongitude(0.0), TrueLongitude(1e-14));
  EXPECT_GT(shortest.durationDays, 0.0);
  EXPECT_EQ(shortest.meanInsolation,
            year.interval(Latitude(65.0), TrueLongitude(0.0), TrueLongitude(0.0)).meanInsolation);
  EXPECT_NEAR(shortest.meanInsolation,
              dailyInsolation(year.orbit(), Latitude(65.0), TrueLongitude(0.0)).insolation, 1e-9);
}

TEST(InsolationIntegrals, TheCaloricSummerIsTheSunniestHalfYear) {
  for (const double kyr : {-115.0, 0.0}) {
    const OrbitYear year(orbitAt(kyr));
    for (const double latitude : {-60.0, 0.0, 30.0, 65.0, 85.0}) {
      SCOPED_TRACE(::testing::Message() << kyr << " kyr, latitude " << latitude);
      const CaloricHalfYears halves = year.caloricHalfYears(Latitude(latitude));
      const ThresholdInsolation above = year.aboveThreshold(Latitude(latitude), halves.threshold);
      EXPECT_NEAR(0.5 * yearLengthDays, above.days, 1e-9);
      EXPECT_LT(relative(halves.summerEnergy, above.energy), 1e-10);
      // A level a little above or below lasts less or more than half the year.
      EXPECT_LT(year.aboveThreshold(Latitude(latitude), halves.threshold * (1 + 1e-9)).days,
                0.5 * yearLengthDays);
      EXPECT_GT(year.aboveThreshold(Latitude(latitude), halves.threshold * (1 - 1e-9)).days,
                0.5 * yearLengthDays);
      EXPECT_GT(halves.summerEnergy, halves.winterEnergy);
    }
  }
  // The south pole's polar day lasts less than half the year today: tau* is 0 and the winter
  // receives nothing; the north pole's lasts more.
  const OrbitYear today(orbitAt(0.0));
  EXPECT_EQ(0.0, today.caloricHalfYears(Latitude(-90.0)).threshold);
  EXPECT_EQ(0.0, today.caloricHalfYears(Latitude(-90.0)).winterEnergy);
  EXPECT_GT(today.caloricHalfYears(Latitude(90.0)).threshold, 0.0);
}

// The caloric threshold is found by Newton's steps on the time above a level, from an estimate
// of the samples; on orbits far from the Earth's (where the time has kinks at many levels, and
// the steps may not settle) it must still divide the year in halves, and the grid's batches must
// give each latitude's values to the bit.
TEST(InsolationIntegrals, TheCaloricThresholdHalvesTheYearOnAnyOrbit) {
  const double half = 0.5 * yearLengthDays;
  std::vector<Latitude> circles;
  for (double latitude = -90.0; latitude <= 90.0; latitude += 7.5)
    circles.emplace_back(latitude);
  for (const double e : {0.0, 0.05, 0.3, 0.7}) {
    for (const double obliquity : {0.5, 23.44, 60.0, 89.0}) {
      for (const double perihelion : {0.0, 100.0, 250.0}) {
        const OrbitYear year{OrbitalElements(Eccentricity(e), Obliquity(obliquity),
                                             PerihelionLongitude(perihelion))};
        std::vector<CaloricHalfYears> batch(circles.size());
        year.caloricHalfYears(circles.size(), circles.data(), batch.data());
        std::vector<ThresholdInsolation> above(circles.size());
        year.aboveThreshold(circles.size(), circles.data(), 300.0, above.data());
        for (std::size_t l = 0; l < circles.size(); ++l) {
          const Latitude latitude = circles[l];
          SCOPED_TRACE(::testing::Message()
                       << "e " << e << ", obliquity " << obliquity << ", perihelion " << perihelion
                       << ", latitude " << latitude.degrees());
          const CaloricHalfYears alone = year.caloricHalfYears(latitude);
          EXPECT_EQ(alone.threshold, batch[l].threshold);
          EXPECT_EQ(alone.summerEnergy, batch[l].summerEnergy);
          EXPECT_EQ(alone.winterEnergy, batch[l].winterEnergy);
          EXPECT_EQ(year.aboveThreshold(latitude, 300.0).energy, above[l].energy);
          const double tau = alone.threshold;
          if (tau == 0.0) {
            EXPECT_LE(year.aboveThreshold(latitude, 1e-9).days, half);
            continue;
          }
          EXPECT_LT(year.aboveThreshold(latitude, tau * (1 + 1e-9)).days, half);
          EXPECT_GE(year.aboveThreshold(latitude, tau * (1 - 1e-9)).days, half);
          EXPECT_GE(alone.summerEnergy, alone.winterEnergy);
          EXPECT_LT(relative(alone.summerEnergy + alone.winterEnergy,
                             gigajoules(yearLengthDays * year.annualMean(latitude))),
                    1e-11);
        }
      }
    }
  }
}

// On a circular orbit without obliquity the insolation is the same all year (435.13 W/m2 at the
// equator), and each caloric half-year receives half the year's energy (6.866 GJ/m2 there). Up to
// an obliquity of about 2e-4 degrees the equinox band is flat as well. That flat year showed the
// fault (a summer of 4.88 GJ/m2 and a winter of 0: every sample ended a stretch, and the
// stretches beyond the capacity were dropped).
TEST(InsolationIntegrals, AFlatYearIsIntegratedWhole) {
  // Beyond 1e-4 degrees the declination leaves the band for part of the year, where W differs
  // from the band's by a few parts in a million: the halves then differ by as much.
  const struct {
    double obliquity, tolerance;
  } rows[] = {{0.0, 1e-12}, {0.00005, 1e-12}, {0.00015, 1e-5}};
  for (const auto& row : rows) {
    const OrbitYear year(
        OrbitalElements(Eccentricity(0.0), Obliquity(row.obliquity), PerihelionLongitude(0.0)));
    for (const double latitude : {0.0, 45.0, 65.0}) {
      SCOPED_TRACE(::testing::Message()
                   << "obliquity " << row.obliquity << ", latitude " << latitude);
      const double annual = year.annualMean(Latitude(latitude));
      const double energy = gigajoules(yearLengthDays * annual);
      const CaloricHalfYears halves = year.caloricHalfYears(Latitude(latitude));
      EXPECT_LT(relative(halves.summerEnergy, 0.5 * energy), row.tolerance);
      EXPECT_LT(relative(halves.winterEnergy, 0.5 * energy), row.tolerance);
      EXPECT_GE(halves.summerEnergy, halves.winterEnergy);
      EXPECT_LT(relative(halves.summerEnergy + halves.winterEnergy, energy), 1e-12);
      EXPECT_LT(relative(halves.threshold, annual), row.tolerance);
      const ThresholdInsolation above = year.aboveThreshold(Latitude(latitude), 100.0);
      EXPECT_EQ(yearLengthDays, above.days);
      EXPECT_LT(relative(above.energy, energy), 1e-12);
    }
  }
}

TEST(InsolationIntegrals, TheEnergyAboveAThresholdFallsAsItRises) {
  const OrbitYear year(orbitAt(0.0));
  double lastEnergy = std::numeric_limits<double>::infinity();
  double lastDays = lastEnergy;
  for (double threshold = 0.0; threshold <= 600.0; threshold += 25.0) {
    const ThresholdInsolation above = year.aboveThreshold(Latitude(65.0), threshold);
    EXPECT_LE(above.energy, lastEnergy) << threshold;
    EXPECT_LE(above.days, lastDays) << threshold;
    EXPECT_GE(above.energy, gigajoules(threshold * above.days) * (1 - 1e-12)) << threshold;
    lastEnergy = above.energy;
    lastDays = above.days;
  }
  EXPECT_EQ(0.0, year.aboveThreshold(Latitude(65.0), 1e4).days);
  EXPECT_EQ(yearLengthDays, year.aboveThreshold(Latitude(0.0), 300.0).days)
      << "the tropics stay above";
}

// At 14.65 N today the daily insolation has, after the June solstice, a minimum and a maximum
// only 2.5 degrees apart, a bump of 0.0005 W/m2: a level inside it is crossed four times a year.
// Found by sampling the derivative too sparsely, the bump and the dip before it merge into one
// stretch and two days go to the wrong side of the level.
TEST(InsolationIntegrals, TheLevelsOfAShallowBumpAreEachCrossed) {
  const OrbitalElements orbit = orbitAt(0.0);
  const double latitude = 14.65;
  auto W = [&](double lambda) {
    return dailyInsolation(orbit, Latitude(latitude), TrueLongitude(lambda)).insolation;
  };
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
      days += orbitalDurationDays(orbit, TrueLongitude(lambda), TrueLongitude(lambda + step));
    }
  }
  EXPECT_NEAR(days, OrbitYear(orbit).aboveThreshold(Latitude(latitude), level).days, 0.005);
}

TEST(InstantaneousInsolation, ItsMeanOverTheDayIsTheDailyMean) {
  for (const double kyr : {-115.0, 0.0}) {
    const OrbitalElements orbit = orbitAt(kyr);
    for (const double latitude : {-85.0, -40.0, 0.0, 23.0, 65.0, 80.0}) {
      for (const double longitude : {0.0, 45.0, 90.0, 200.0, 270.0}) {
        const DayInsolation day =
            dailyInsolation(orbit, Latitude(latitude), TrueLongitude(longitude));
        // Daylight from -H to H; none, or the whole day, at the poles' night and day.
        const double sunset = day.dayLength * 7.5;
        auto instant = [&](double h) {
          return instantaneousInsolation(orbit, Latitude(latitude), TrueLongitude(longitude),
                                         HourAngle(h))
              .insolation;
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
  const InstantInsolation midnight = instantaneousInsolation(
      orbitAt(0.0), Latitude(45.0), TrueLongitude(90.0), HourAngle::atSolarTime(0.0));
  EXPECT_EQ(0.0, midnight.insolation);
  EXPECT_LT(midnight.cosZenith, 0.0) << "the Sun below the horizon";
  EXPECT_EQ(-180.0, HourAngle::atSolarTime(0.0).degrees());
}

// Each value of the committed table of a high-precision evaluation of the definitions (mpmath at
// 20 digits; tests/reference/integrals_table.py), within a relative error just above the largest
// measured, 6.4e-13: an evaluation a hundred times less accurate fails. Values near 0 are
// compared against 1e-9 W/m2, or that power over the year for energies; durations against a day.
TEST(InsolationIntegrals, MatchTheCommittedHighPrecisionTable) {
  const testing::GoldenTable table("integrals.tsv");
  const long double watts = 1e-9L;
  const long double joules = watts * 365.25L * 86400.0L / 1e9L;
  long double worst = 0.0L;
  std::size_t compared = 0;
  auto compare = [&](const char* what, double value, const std::string& expectedText,
                     long double floor, const testing::GoldenTable::Row& row) {
    const long double expected = std::strtold(expectedText.c_str(), nullptr);
    const long double error = std::fabs(static_cast<long double>(value) - expected) /
                              std::max(std::fabs(expected), floor);
    worst = std::max(worst, error);
    ++compared;
    EXPECT_LE(error, 1e-12L) << what << " at " << row.fields[1] << " kyr, latitude "
                             << row.fields[2] << ": " << value << " against " << expectedText;
  };
  for (const auto& row : table.rows()) {
    const OrbitYear year(orbitAt(table.real(row, "epoch_kyr")));
    const Latitude latitude(table.real(row, "latitude"));
    const std::string& quantity = row.label;
    if (quantity == "annual") {
      compare("annual mean", year.annualMean(latitude), row.fields[5], watts, row);
    } else if (quantity == "interval") {
      const IntervalInsolation interval = year.interval(
          latitude, TrueLongitude(table.real(row, "a")), TrueLongitude(table.real(row, "b")));
      compare("duration", interval.durationDays, row.fields[5], 1.0L, row);
      compare("interval mean", interval.meanInsolation, row.fields[6], watts, row);
    } else if (quantity == "above") {
      const ThresholdInsolation above = year.aboveThreshold(latitude, table.real(row, "a"));
      compare("days above", above.days, row.fields[5], 1.0L, row);
      compare("energy above", above.energy, row.fields[6], joules, row);
    } else {
      const CaloricHalfYears halves = year.caloricHalfYears(latitude);
      compare("caloric threshold", halves.threshold, row.fields[5], watts, row);
      compare("caloric summer", halves.summerEnergy, row.fields[6], joules, row);
      compare("caloric winter", halves.winterEnergy, row.fields[7], joules, row);
    }
  }
  EXPECT_EQ(760u, compared);
  ::testing::Test::RecordProperty("largest_relative_error",
                                  std::to_string(static_cast<double>(worst)));
  std::printf("largest relative difference from the high-precision table: %.2Lg\n", worst);
}

// Months and seasons where the Sun stays up all day or nearly so, and a caloric winter next to the
// polar night, keep their digits against these high-precision values (at 20 digits, from the
// reference in tests/reference); they showed the fault (the adaptive rule's integrals off by up to
// a relative 4e-11).
TEST(InsolationIntegrals, MonthsNextToThePolarDayKeepTheirDigits) {
  struct Case {
    double kyr;
    double latitude;
    int month;     // 1 to 12, or 0: the caloric winter, GJ/m2
    double start;  // or the true longitudes of the interval, degrees
    double expected;
  };
  const Case cases[] = {
      {99.0, 72.06000000000003, 8, 0.0, 317.42065621269434422},
      {638.0, 70.95000000000002, 8, 0.0, 357.95824300962735556},
      {869.0, 81.31000000000014, 9, 0.0, 104.9378301192730868},
      {155.0, 43.200000000000074, -1, 90.0, 428.58185297637376788},
      {190.0, -64.83999999999969, 0, 0.0, 0.84196806387627342914},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.kyr << " kyr, latitude " << c.latitude);
    const OrbitYear year(orbitAt(c.kyr));
    const Latitude latitude(c.latitude);
    const double value =
        c.month > 0
            ? year.calendarMonths(latitude)[static_cast<std::size_t>(c.month - 1)].meanInsolation
        : c.month < 0
            ? year.interval(latitude, TrueLongitude(c.start), TrueLongitude(c.start + 90.0))
                  .meanInsolation
            : year.caloricHalfYears(latitude).winterEnergy;
    EXPECT_LT(relative(value, c.expected), 1e-13) << value;
  }
}

// Intervals computed together, at several latitudes, are each the interval computed alone.
TEST(InsolationIntegrals, IntervalsTogetherAreEachTheIntervalAlone) {
  const OrbitYear year(orbitAt(-21.0));
  const TrueLongitude starts[] = {TrueLongitude(-10.0), TrueLongitude(80.0), TrueLongitude(175.5),
                                  TrueLongitude(300.0), TrueLongitude(45.0)};
  const TrueLongitude ends[] = {TrueLongitude(20.0), TrueLongitude(80.0005), TrueLongitude(900.0),
                                TrueLongitude(290.0), TrueLongitude(135.0)};
  const Latitude circles[] = {Latitude(-90.0),   Latitude(-66.5), Latitude(0.0),
                              Latitude(0.00005), Latitude(45.0),  Latitude(67.0),
                              Latitude(89.99995)};
  IntervalInsolation together[7 * 5];
  year.intervals(7, circles, 5, starts, ends, together);
  for (std::size_t l = 0; l < 7; ++l) {
    for (std::size_t i = 0; i < 5; ++i) {
      const IntervalInsolation alone = year.interval(circles[l], starts[i], ends[i]);
      const IntervalInsolation& with = together[l * 5 + i];
      EXPECT_EQ(alone.meanInsolation, with.meanInsolation) << l << " " << i;
      EXPECT_EQ(alone.energy, with.energy) << l << " " << i;
      EXPECT_EQ(alone.durationDays, with.durationDays) << l << " " << i;
      EXPECT_EQ(alone.endLongitude, with.endLongitude) << l << " " << i;
    }
  }
}

// Annual means at steep obliquities keep their digits, against the two halves of the year, each
// integrated piece by piece: the whole-turn rule's integrand has a near singularity there. An
// obliquity of 89 showed the fault (283.766 W/m2 at 7.5 degrees instead of 284.002), and so did one
// of 60 (2e-7 too small).
TEST(InsolationIntegrals, AnnualMeansAtSteepObliquitiesKeepTheirDigits) {
  for (const double obliquity : {24.5, 30.0, 40.0, 60.0, 75.0, 89.0}) {
    const OrbitYear year(
        OrbitalElements(Eccentricity(0.0167), Obliquity(obliquity), PerihelionLongitude(102.0)));
    for (const double latitude : {-80.0, -30.0, -7.5, 0.0, 7.5, 10.0, 30.0, 55.0, 80.0}) {
      const IntervalInsolation first =
          year.interval(Latitude(latitude), TrueLongitude(10.0), TrueLongitude(190.0));
      const IntervalInsolation second =
          year.interval(Latitude(latitude), TrueLongitude(190.0), TrueLongitude(370.0));
      const double halves =
          (first.energy + second.energy) / gigajoules(first.durationDays + second.durationDays);
      EXPECT_LT(relative(year.annualMean(Latitude(latitude)), halves), 1e-11)
          << "obliquity " << obliquity << ", latitude " << latitude;
    }
  }
}

// Latitudes beyond the poles are refused by every computation; a latitude of 100 showed the fault
// (a daily insolation of 518.562 W/m2 and an annual mean of NaN).
TEST(InsolationIntegrals, LatitudesBeyondThePolesAreRefusedByEveryComputation) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const double latitude : {95.0, -90.0000001, 100.0, nan}) {
    try {
      (void)Latitude(latitude);
      ADD_FAILURE() << latitude;
    } catch (const RequestError& error) {
      EXPECT_EQ(RequestField::latitudes, error.field());
      EXPECT_EQ(0u, std::string(error.what())
                        .find("latitudes: expected latitudes within -90 to "
                              "90 degrees, got "))
          << error.what();
    }
  }
  EXPECT_EQ(-90.0, Latitude(-90.0).degrees());
}

TEST(InsolationIntegrals, UnusableInputsGiveNaNAndEnd) {
  const OrbitYear year(orbitAt(0.0));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(std::isnan(
      year.interval(Latitude(45.0), TrueLongitude(0.0), TrueLongitude(nan)).meanInsolation));
  EXPECT_TRUE(std::isnan(year.interval(Latitude(45.0), TrueLongitude(0.0),
                                       TrueLongitude(std::numeric_limits<double>::infinity()))
                             .meanInsolation));
  EXPECT_TRUE(std::isnan(year.aboveThreshold(Latitude(45.0), nan).energy));
  EXPECT_TRUE(std::isnan(year.monthStart(0)));
  EXPECT_TRUE(std::isnan(year.monthStart(14)));
  EXPECT_EQ(year.monthStart(1) + 360.0, year.monthStart(13));
  const OrbitalElements broken(Eccentricity(0.0167), Obliquity(nan), PerihelionLongitude(102.0));
  EXPECT_TRUE(std::isnan(OrbitYear(broken).annualMean(Latitude(45.0))));
  EXPECT_TRUE(std::isnan(OrbitYear(broken).caloricHalfYears(Latitude(45.0)).summerEnergy));
}

}  // namespace
}  // namespace insol
