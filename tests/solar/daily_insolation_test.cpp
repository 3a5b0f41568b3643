#include "solar/daily_insolation.hpp"

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "astro/coefficient_file.hpp"
#include "astro/orbital_elements.hpp"
#include "common/constants.hpp"
#include "solar/date_longitude.hpp"
#include "support/default_coefficients.hpp"
#include "support/exact.hpp"
#include "support/golden_table.hpp"

namespace insol {
namespace {

using testing::sameDouble;

const double K = defaultSolarConstant / pi;
const double sinObliquity = std::sin(23.5 * degreesToRadians);

// A circular orbit (eccentricity 0) of obliquity 23.5 degrees, unless stated otherwise.
DayInsolation circular(double TLS, double PHI, double sinEpsilon = sinObliquity) {
  return dailyInsolation(0.0, 282.9, sinEpsilon, TLS, PHI, degreesToRadians, pi, angleTolerance, K);
}

// The declination in degrees as the computation forms it.
double declinationDegrees(double TLS, double sinEpsilon) {
  const double sinDelta = std::sin(TLS * degreesToRadians) * sinEpsilon;
  const double cosDelta = std::sqrt(1.0 - sinDelta * sinDelta);
  return std::atan2(sinDelta / cosDelta, 1.0) / degreesToRadians;
}

// The values that the cases give with a circular orbit; the golden table holds every case's bits.
TEST(DailyInsolation, TakesTheFirstCaseThatHolds) {
  // A longitude whose declination is about 0.00009 degrees: an equinox by the tolerance, yet
  // cos(declination) differs from 1 in the last bits, so the equinox case shows before the
  // equator case.
  const double nearEquinox = 0.000225;
  ASSERT_LT(std::fabs(declinationDegrees(nearEquinox, sinObliquity)), angleTolerance);
  ASSERT_NE(1.0, std::cos(declinationDegrees(nearEquinox, sinObliquity) * degreesToRadians));
  const struct {
    double TLS;
    double PHI;
    double insolation;
    double dayLength;
    const char* caseName;
  } rows[] = {
      {0.0, 0.0, K, 12.0, "equinox at the equator: the equinox case"},
      {nearEquinox, 0.0, K, 12.0, "equinox tested before the equator"},
      {0.0, 90.0, 0.0, 0.0, "north pole at the March equinox"},
      {180.0, -90.0, 0.0, 0.0, "south pole at the September equinox"},
      {0.0, 89.99995, 0.0, 0.0, "within the tolerance of the pole"},
      {90.0, -90.0, 0.0, 0.0, "south pole at the June solstice: polar night"},
      {270.0, 80.0, 0.0, 0.0, "80N at the December solstice: polar night"},
  };
  for (const auto& row : rows) {
    const DayInsolation day = circular(row.TLS, row.PHI);
    EXPECT_TRUE(sameDouble(row.insolation, day.insolation)) << row.caseName;
    EXPECT_TRUE(sameDouble(row.dayLength, day.dayLength)) << row.caseName;
  }
  // Just beyond the tolerance the general case gives a day that is not exactly 12 hours.
  EXPECT_NE(12.0, circular(90.0, std::nextafter(angleTolerance, 1.0)).dayLength);
}

TEST(DailyInsolation, PolarDayAndTheGeneralCase) {
  const DayInsolation pole = circular(90.0, 90.0);
  EXPECT_EQ(24.0, pole.dayLength);
  EXPECT_NEAR(1367.0 * sinObliquity, pole.insolation, 1e-9);
  const DayInsolation beyondPole = circular(90.0, 100.0);
  EXPECT_EQ(24.0, beyondPole.dayLength);

  // 45N at the June solstice, obliquity 23.5: H = acos(-tan(phi) tan(delta)).
  const DayInsolation midLatitude = circular(90.0, 45.0);
  const double H =
      std::acos(-std::tan(45.0 * degreesToRadians) * std::tan(23.5 * degreesToRadians));
  EXPECT_NEAR(24.0 * H / pi, midLatitude.dayLength, 1e-12);
  EXPECT_NEAR(15.4, midLatitude.dayLength, 0.05);
  // The day length does not depend on the eccentricity; the insolation does.
  const DayInsolation elliptic = dailyInsolation(0.05, 282.9, sinObliquity, 90.0, 45.0,
                                                 degreesToRadians, pi, angleTolerance, K);
  EXPECT_EQ(midLatitude.dayLength, elliptic.dayLength);
  EXPECT_NE(midLatitude.insolation, elliptic.insolation);
}

TEST(DailyInsolation, NegativeLongitudesEqualTheirTurnLater) {
  for (const double TLS : {-77.86, -30.0, -1.0}) {
    const DayInsolation negative = dailyInsolation(0.0167, 282.9, sinObliquity, TLS, 50.0,
                                                   degreesToRadians, pi, angleTolerance, K);
    const DayInsolation positive = dailyInsolation(0.0167, 282.9, sinObliquity, TLS + 360.0, 50.0,
                                                   degreesToRadians, pi, angleTolerance, K);
    EXPECT_NEAR(positive.insolation, negative.insolation, 1e-9) << TLS;
    EXPECT_NEAR(positive.dayLength, negative.dayLength, 1e-12) << TLS;
  }
}

// Every case with the run's constants, including the rows exactly on the tolerance and on the
// polar circle where only the strictness of a comparison decides the case, against the
// independent reference; through the whole computation, its two parts and the row of latitudes
// that insol-grid uses, which must all give the same bits.
TEST(DailyInsolation, MatchesTheIndependentReferenceInEveryCase) {
  const testing::GoldenTable golden("daily_insolation.tsv");
  for (const auto& row : golden.rows()) {
    const double e = golden.real(row, "eccentricity");
    const double P = golden.real(row, "perihelionPlus180");
    const double s = golden.real(row, "sinObliquity");
    const double TLS = golden.real(row, "TLS");
    const double PHI = golden.real(row, "PHI");
    const DayInsolation expected{golden.real(row, "insolation"), golden.real(row, "dayLength")};

    const SunPosition sun = sunPosition(e, P, s, TLS, degreesToRadians, K);
    const LatitudeCircle circle = latitudeCircle(PHI, degreesToRadians);
    DayInsolation inRow;
    dailyInsolationRow(sun, {&circle, 1}, pi, angleTolerance, {&inRow, 1});
    const struct {
      const char* path;
      DayInsolation day;
    } paths[] = {
        {"dailyInsolation",
         dailyInsolation(e, P, s, TLS, PHI, degreesToRadians, pi, angleTolerance, K)},
        {"dailyInsolationAt", dailyInsolationAt(sun, circle, pi, angleTolerance)},
        {"dailyInsolationRow", inRow},
    };
    for (const auto& path : paths) {
      EXPECT_TRUE(sameDouble(expected.insolation, path.day.insolation))
          << row.label << ": insolation by " << path.path;
      EXPECT_TRUE(sameDouble(expected.dayLength, path.day.dayLength))
          << row.label << ": day length by " << path.path;
    }
  }
}

// On the polar boundary the cosine X of the sunset hour angle is -1 or 1 up to rounding. With the
// run's constants it stays just inside (the 15-digit pi puts the latitude slightly short of the
// boundary); the results there are the limits of the neighbouring polar cases.
TEST(DailyInsolation, ThePolarBoundaryGivesTheNeighbouringPolarCases) {
  for (const double TLS : {90.0, 270.0, 60.0}) {
    const double boundary = 90.0 - std::fabs(declinationDegrees(TLS, sinObliquity));
    double PHI = boundary;
    for (int i = 0; i < 20; ++i, PHI = std::nextafter(PHI, 0.0)) {
      const bool sunlit = (TLS < 180.0);
      const DayInsolation north = circular(TLS, PHI);
      const DayInsolation south = circular(TLS, -PHI);
      const DayInsolation& day = sunlit ? north : south;
      const DayInsolation& night = sunlit ? south : north;
      EXPECT_NEAR(24.0, day.dayLength, 1e-5) << TLS << " " << testing::describe(PHI);
      EXPECT_NEAR(0.0, night.dayLength, 1e-5) << TLS << " " << testing::describe(PHI);
      EXPECT_NEAR(0.0, night.insolation, 1e-4) << TLS << " " << testing::describe(PHI);
    }
  }
}

// Other constants (here the true pi, as another caller of the library may pass) can carry X just
// outside [-1, 1]; it is clamped, so the results are the polar cases' instead of NaN.
TEST(DailyInsolation, ACosineJustOutsideTheRangeIsClamped) {
  const double truePi = 3.141592653589793;
  const double trueDegrees = truePi / 180.0;
  const double sinEpsilon = 0.00014256505872356333;
  const double TLS = 261.43973667957215;
  const double PHI = 89.991922620726925;

  const double sinDelta = std::sin(TLS * trueDegrees) * sinEpsilon;
  const double cosDelta = std::sqrt(1.0 - sinDelta * sinDelta);
  const double A = sinDelta * std::sin(PHI * trueDegrees);
  const double B = cosDelta * std::cos(PHI * trueDegrees);
  ASSERT_GT(-(A / B), 1.0) << "the fixture must reach beyond the range";

  const double S = K;
  const DayInsolation north =
      dailyInsolation(0.0, 282.9, sinEpsilon, TLS, PHI, trueDegrees, truePi, angleTolerance, K);
  EXPECT_EQ(0.0, north.dayLength);
  EXPECT_EQ(0.0, north.insolation);
  const DayInsolation south =
      dailyInsolation(0.0, 282.9, sinEpsilon, TLS, -PHI, trueDegrees, truePi, angleTolerance, K);
  EXPECT_DOUBLE_EQ(24.0, south.dayLength);
  EXPECT_DOUBLE_EQ((truePi * (sinDelta * std::sin(-PHI * trueDegrees))) * S, south.insolation);
}

// The two parts, computed once each for grids, give the same bits as the whole computation.
TEST(DailyInsolation, ItsPartsGiveIdenticalResults) {
  std::mt19937_64 random(90);
  std::uniform_real_distribution<double> latitude(-100.0, 100.0);
  std::uniform_real_distribution<double> longitude(-90.0, 400.0);
  std::uniform_real_distribution<double> eccentricity(0.0, 0.06);
  std::uniform_real_distribution<double> perihelion(180.0, 540.0);
  std::uniform_real_distribution<double> sine(0.0, 0.5);
  for (int i = 0; i < 20000; ++i) {
    const double e = eccentricity(random), P = perihelion(random), s = sine(random);
    const double TLS = i % 7 == 0 ? 0.0 : longitude(random);
    const double PHI = i % 5 == 0 ? 90.0 : latitude(random);
    const DayInsolation whole =
        dailyInsolation(e, P, s, TLS, PHI, degreesToRadians, pi, angleTolerance, K);
    const DayInsolation parts =
        dailyInsolationAt(sunPosition(e, P, s, TLS, degreesToRadians, K),
                          latitudeCircle(PHI, degreesToRadians), pi, angleTolerance);
    ASSERT_TRUE(sameDouble(whole.insolation, parts.insolation)) << TLS << " " << PHI;
    ASSERT_TRUE(sameDouble(whole.dayLength, parts.dayLength)) << TLS << " " << PHI;
  }
  // A whole row of latitudes at once, longer than one batch of general cases, with every case.
  std::vector<LatitudeCircle> circles;
  for (double PHI = -100.0; PHI <= 100.0; PHI += 0.25) {
    circles.push_back(latitudeCircle(PHI, degreesToRadians));
  }
  circles.push_back(latitudeCircle(std::nan(""), degreesToRadians));
  for (const double TLS : {0.0, 0.000225, 45.0, 90.0, 180.0, 270.0, -30.0}) {
    const SunPosition sun = sunPosition(0.0167, 282.9, sinObliquity, TLS, degreesToRadians, K);
    std::vector<DayInsolation> row(circles.size());
    dailyInsolationRow(sun, circles, pi, angleTolerance, row);
    for (std::size_t i = 0; i < circles.size(); ++i) {
      const DayInsolation one = dailyInsolationAt(sun, circles[i], pi, angleTolerance);
      ASSERT_TRUE(sameDouble(one.insolation, row[i].insolation)) << TLS << " " << circles[i].PHI;
      ASSERT_TRUE(sameDouble(one.dayLength, row[i].dayLength)) << TLS << " " << circles[i].PHI;
    }
  }
}

TEST(DailyInsolation, NaNInputsGiveNaNResults) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const DayInsolation day : {circular(90.0, nan), circular(nan, 45.0)}) {
    EXPECT_TRUE(std::isnan(day.insolation));
    EXPECT_TRUE(std::isnan(day.dayLength));
  }
}

// With the default solution at the present, the day at 45N runs between 8.57 and 15.43 hours
// over the calendar year, as printed.
TEST(DailyInsolation, AnnualCycleOfTheDayAt45North) {
  const std::string text = testing::defaultCoefficientText();
  TextLineSource file(text);
  const OrbitalElements present = computeOrbitalElements(loadCoefficientTables(file), 0.0);
  double shortest = 24.0;
  double longest = 0.0;
  for (std::int32_t month = 1; month <= 12; ++month) {
    for (std::int32_t day = 1; day <= monthLengths[static_cast<std::size_t>(month - 1)]; ++day) {
      const double TLS = trueLongitudeFromDate(month, day, present.eccentricity(),
                                               present.perihelionPlus180(), degreesToRadians);
      const DayInsolation result = dailyInsolation(
          present.eccentricity(), present.perihelionPlus180(), present.sinObliquity(), TLS, 45.0,
          degreesToRadians, pi, angleTolerance, K);
      shortest = std::min(shortest, result.dayLength);
      longest = std::max(longest, result.dayLength);
    }
  }
  EXPECT_EQ(8.57, std::round(shortest * 100.0) / 100.0);
  EXPECT_EQ(15.43, std::round(longest * 100.0) / 100.0);
}

}  // namespace
}  // namespace insol
