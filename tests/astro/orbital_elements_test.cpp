#include "astro/orbital_elements.hpp"

#include <cmath>
#include <limits>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "astro/coefficient_file.hpp"
#include "common/constants.hpp"
#include "support/default_coefficients.hpp"
#include "support/exact.hpp"
#include "support/golden_table.hpp"

namespace insol {
namespace {

using testing::sameDouble;

// Whose sine is exactly 1.0 and whose cosine is 6.1e-17.
constexpr double quarterTurnRadians = 1.5707963267948966;

CoefficientTables defaultTables() {
  const std::string text = testing::defaultCoefficientText();
  TextLineSource file(text);
  return loadCoefficientTables(file);
}

// `value` rounded to `decimals` places, as the report prints it.
double printed(double value, int decimals) {
  const double scale = std::pow(10.0, decimals);
  return std::round(value * scale) / scale;
}

// The elements are named, in PMIP's order, and no other order or plain numbers compile. The
// midHolocene orbit written in PMIP's order showed the fault: elements made from (e, perihelion,
// obliquity), an order unlike PMIP's and every front end's, take it and give an obliquity of 0.87
// degrees.
static_assert(
    std::is_constructible_v<OrbitalElements, Eccentricity, Obliquity, PerihelionLongitude>);
static_assert(
    !std::is_constructible_v<OrbitalElements, Eccentricity, PerihelionLongitude, Obliquity>);
static_assert(!std::is_constructible_v<OrbitalElements, double, double, double>);
static_assert(!std::is_convertible_v<double, Obliquity>);

TEST(OrbitalElements, NamedElementsKeepEachValueInItsPlace) {
  const OrbitalElements midHolocene(Eccentricity(0.018682), Obliquity(24.105),
                                    PerihelionLongitude(0.87));
  EXPECT_EQ(0.018682, midHolocene.eccentricity());
  EXPECT_EQ(24.105, midHolocene.obliquity());
  EXPECT_EQ(0.87, midHolocene.perihelionLongitude());
}

TEST(OrbitalElements, DefaultSolutionGivesThePublishedValues) {
  const CoefficientTables tables = defaultTables();
  const OrbitalElements present = computeOrbitalElements(tables, 0.0);
  EXPECT_DOUBLE_EQ(0.016724, printed(present.eccentricity(), 6));
  EXPECT_DOUBLE_EQ(102.04, printed(present.perihelionLongitude(), 2));
  EXPECT_DOUBLE_EQ(23.446, printed(present.obliquity(), 3));

  // Ten thousand years ago, as the report of the typical run prints it.
  const OrbitalElements past = computeOrbitalElements(tables, -10000.0);
  EXPECT_DOUBLE_EQ(0.01942, printed(past.eccentricity(), 5));
  EXPECT_DOUBLE_EQ(-0.01763, printed(past.precessionParameter(), 5));
  EXPECT_DOUBLE_EQ(294.8, printed(past.perihelionLongitude(), 1));
  EXPECT_DOUBLE_EQ(24.227, printed(past.obliquity(), 3));
}

// Every bit of every element at every thousand years of the series' range, against the
// independent reference: a reassociated sum or a moved division changes the last bit at some
// epochs, which the printed digits of the report do not show.
TEST(OrbitalElements, MatchTheIndependentReferenceToTheLastBitAtEveryEpoch) {
  const CoefficientTables tables = defaultTables();
  const testing::GoldenTable golden("orbital_elements.tsv");
  for (const auto& row : golden.rows()) {
    const OrbitalElements elements = computeOrbitalElements(tables, golden.real(row, "t"));
    const struct {
      const char* name;
      double value;
    } fields[] = {
        {"eccentricity", elements.eccentricity()},
        {"perihelionLongitude", elements.perihelionLongitude()},
        {"precessionParameter", elements.precessionParameter()},
        {"obliquity", elements.obliquity()},
        {"sinObliquity", elements.sinObliquity()},
        {"perihelionPlus180", elements.perihelionPlus180()},
    };
    for (const auto& field : fields) {
      EXPECT_TRUE(sameDouble(golden.real(row, field.name), field.value))
          << row.label << ": " << field.name;
    }
  }
}

TEST(OrbitalElements, EveryEpochOfTheRangeIsReducedIntoOneTurn) {
  const CoefficientTables tables = defaultTables();
  for (const double t : {-999000.0, -1000000.0, -500000.0, 999000.0, 1000000.0}) {
    const OrbitalElements elements = computeOrbitalElements(tables, t);
    EXPECT_GE(elements.perihelionLongitude(), 0.0) << t;
    EXPECT_LT(elements.perihelionLongitude(), 360.0) << t;
    EXPECT_TRUE(sameDouble(elements.perihelionLongitude() + 180.0, elements.perihelionPlus180()));
  }
}

TEST(OrbitalElements, SeriesAngleTakesTheAxisAndQuadrantBranches) {
  const double above = std::nextafter(axisThreshold, 1.0);
  const struct {
    double S;
    double C;
    double expected;
    const char* branch;
  } rows[] = {
      {1.0, axisThreshold, 0.5 * pi, "C at the threshold, S > 0: axis"},
      {-1e300, axisThreshold, 1.5 * pi, "C at the threshold, S < 0: axis, whatever S"},
      {0.0, -axisThreshold, 0.0, "C at minus the threshold, S = 0"},
      {-1.0, -axisThreshold, 1.5 * pi, "C at minus the threshold, S < 0"},
      {0.0, 0.0, 0.0, "both sums zero"},
      {-1e-9, above, (pi + pi) + std::atan(-1e-9 / above), "C just above, S < 0"},
      {1e-9, above, std::atan(1e-9 / above), "C just above, S > 0"},
      {0.0, above, 0.0, "C just above, S = 0"},
      {1e-9, -above, std::atan(1e-9 / -above) + pi, "C just below minus, S > 0"},
      {-1e-9, -above, std::atan(-1e-9 / -above) + pi, "C just below minus, S < 0"},
  };
  for (const auto& row : rows) {
    EXPECT_TRUE(sameDouble(row.expected, seriesPerihelionAngle(row.S, row.C))) << row.branch;
  }
  EXPECT_TRUE(std::isnan(seriesPerihelionAngle(std::nan(""), 0.0)));
  // The axis angles come out as whole degrees.
  EXPECT_EQ(90.0, 0.5 * pi / degreesToRadians);
  EXPECT_EQ(270.0, 1.5 * pi / degreesToRadians);
  const double angle = seriesPerihelionAngle(-1e-9, above) / degreesToRadians;
  EXPECT_GT(angle, 270.0);
  EXPECT_LT(angle, 360.0);
}

TEST(OrbitalElements, HandMadeTablesReachEachBranch) {
  // No eccentricity terms: S = C = 0, so the perihelion is the precession angle alone.
  CoefficientTables tables;
  tables.precessionTerms[0] = {1000.0, 0.0, quarterTurnRadians};
  OrbitalElements elements = computeOrbitalElements(tables, 0.0);
  EXPECT_TRUE(sameDouble(0.0, elements.eccentricity()));
  EXPECT_TRUE(sameDouble((1000.0 / 3600.0) + 3.392506, elements.perihelionLongitude()));
  EXPECT_TRUE(sameDouble(0.0, elements.precessionParameter()));
  EXPECT_TRUE(sameDouble(23.320556, elements.obliquity()));

  // C exactly at the threshold: a tiny sine term whose cosine part vanishes in the sum, then a
  // cosine term of 1e-8. The axis gives 90 or 270 degrees.
  for (const double sign : {1.0, -1.0}) {
    CoefficientTables axis;
    axis.eccentricityTerms[0] = {sign * 1e-300, 0.0, quarterTurnRadians};
    axis.eccentricityTerms[1] = {axisThreshold, 0.0, 0.0};
    elements = computeOrbitalElements(axis, 0.0);
    EXPECT_TRUE(sameDouble(3.392506 + (sign > 0 ? 90.0 : 270.0), elements.perihelionLongitude()));
  }

  // The precession angle plus the series angle exactly 360: reduced to 0, and 180 beside it.
  double amplitude = (360.0 - 3.392506) * 3600.0;
  for (int i = 0; i < 64 && (amplitude / 3600.0) + 3.392506 != 360.0; ++i) {
    amplitude = std::nextafter(amplitude, (amplitude / 3600.0) + 3.392506 < 360.0 ? 1e9 : 0.0);
  }
  ASSERT_EQ(360.0, (amplitude / 3600.0) + 3.392506);
  CoefficientTables fullTurnTables;
  fullTurnTables.precessionTerms[0] = {amplitude, 0.0, quarterTurnRadians};
  elements = computeOrbitalElements(fullTurnTables, 0.0);
  EXPECT_TRUE(sameDouble(0.0, elements.perihelionLongitude()));
  EXPECT_TRUE(sameDouble(180.0, elements.perihelionPlus180()));

  // A longitude of 359.9 keeps 539.9 beside it: perihelionPlus180 is not reduced again.
  CoefficientTables nearTurn;
  nearTurn.precessionTerms[0] = {(359.9 - 3.392506) * 3600.0, 0.0, quarterTurnRadians};
  elements = computeOrbitalElements(nearTurn, 0.0);
  EXPECT_NEAR(539.9, elements.perihelionPlus180(), 1e-9);
}

// Extreme coefficient files give values the reduction cannot bring into one turn; the
// computation still ends, and they flow on.
TEST(OrbitalElements, NonFiniteAndHugeTermsFlowOn) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double amplitude;
    bool finitePerihelion;
  } rows[] = {{1.0e300, true}, {inf, false}, {std::nan(""), false}};
  for (const auto& row : rows) {
    CoefficientTables tables = defaultTables();
    tables.precessionTerms[0].amplitude = row.amplitude;
    const OrbitalElements elements = computeOrbitalElements(tables, 0.0);
    EXPECT_EQ(row.finitePerihelion, std::isfinite(elements.perihelionLongitude())) << row.amplitude;
    if (row.finitePerihelion) {
      EXPECT_GT(std::fabs(elements.perihelionLongitude()), 360.0) << "left unreduced";
    }
  }
  CoefficientTables nanEccentricity = defaultTables();
  nanEccentricity.eccentricityTerms[0].amplitude = std::nan("");
  const OrbitalElements elements = computeOrbitalElements(nanEccentricity, 0.0);
  EXPECT_TRUE(std::isnan(elements.eccentricity()));
  EXPECT_TRUE(std::isnan(elements.perihelionLongitude()));
}

// The bounds that spare a request the check of every epoch's elements: they hold for the
// published series over every epoch a request can name, and fail for series of other numbers.
TEST(OrbitalElements, TheSeriesBoundsShowOrbitsOnlyForSeriesOfOrbits) {
  const double mostYears = 2147483647.0 * 1000.0;
  EXPECT_TRUE(seriesGiveOrbits(defaultTables(), mostYears));
  EXPECT_FALSE(seriesGiveOrbits(defaultTables(), std::numeric_limits<double>::infinity()));
  const struct {
    int table;  // 0 eccentricity, 1 obliquity, 2 precession
    double amplitude;
  } faults[] = {{0, 0.98}, {1, 240000.0}, {1, -240000.0}, {2, std::nan("")}, {0, 1e308}};
  for (const auto& fault : faults) {
    CoefficientTables tables = defaultTables();
    SeriesTerm& term = fault.table == 0   ? tables.eccentricityTerms[0]
                       : fault.table == 1 ? tables.obliquityTerms[0]
                                          : tables.precessionTerms[0];
    term.amplitude = fault.amplitude;
    EXPECT_FALSE(seriesGiveOrbits(tables, 1e6)) << fault.table << " " << fault.amplitude;
  }
}

}  // namespace
}  // namespace insol

namespace insol {
namespace {

TEST(OrbitalElements, ManyEpochsAtOnceGiveTheOneByOneBitsOrTheFastModesBounds) {
  const CoefficientTables tables = defaultTables();
  std::vector<double> years;  // the whole range, every 0.5 kyr, out of order and repeated
  for (int k = -2000; k <= 2000; ++k)
    years.push_back(500.0 * ((k * 7919) % 4001 - 2000));
  years.insert(years.end(), {0.0, -0.0, 1e6, -1e6, 0.0});
  std::vector<SeriesElements> many(years.size());
  for (const VectorPath path : vectorPaths()) {
    computeSeriesElements(tables, years.data(), years.size(), path, many.data());
    double eccentricity = 0.0, obliquity = 0.0, perihelion = 0.0;
    for (std::size_t i = 0; i < years.size(); ++i) {
      const OrbitalElements one = computeSeriesElements(tables, years[i]).elements;
      const OrbitalElements& lane = many[i].elements;
      if (path == VectorPath::scalar) {
        EXPECT_TRUE(testing::sameDouble(one.eccentricity(), lane.eccentricity())) << years[i];
        EXPECT_TRUE(testing::sameDouble(one.obliquity(), lane.obliquity())) << years[i];
        EXPECT_TRUE(testing::sameDouble(one.perihelionLongitude(), lane.perihelionLongitude()));
      }
      eccentricity = std::fmax(eccentricity, std::fabs(one.eccentricity() - lane.eccentricity()));
      obliquity = std::fmax(obliquity, std::fabs(one.obliquity() - lane.obliquity()));
      perihelion = std::fmax(
          perihelion,
          std::fabs(std::remainder(one.perihelionLongitude() - lane.perihelionLongitude(), 360.0)));
    }
    EXPECT_LE(eccentricity, 1e-16) << vectorPathName(path);
    EXPECT_LE(obliquity, 1e-13) << vectorPathName(path);
    EXPECT_LE(perihelion, 1e-10) << vectorPathName(path);  // 7.3e-12 degrees measured
  }
}

}  // namespace
}  // namespace insol
