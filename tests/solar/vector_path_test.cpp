// The fast mode's inverse cosines, along every path this CPU runs (a machine without AVX-512 or
// AVX2 tests only the paths it has), and the daily insolation computed with them: each path's
// own difference from the exact mode, over the whole domain and at the edges of the cases.
#include "solar/vector_path.hpp"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "common/constants.hpp"
#include "solar/daily_insolation.hpp"
#include "support/exact.hpp"

namespace insol {
namespace {

double ulpsApart(double a, double b) {
  std::int64_t ia = 0, ib = 0;
  std::memcpy(&ia, &a, sizeof a);
  std::memcpy(&ib, &b, sizeof b);
  return std::fabs(static_cast<double>(ia - ib));
}

// Cosines over [-1, 1]: a dense sweep, then the ends and their neighbours, where acos is steepest.
std::vector<double> testCosines() {
  std::vector<double> x;
  constexpr int n = 400000;
  for (int i = 0; i <= n; ++i)
    x.push_back(-1.0 + 2.0 * i / n);
  for (const double end : {-1.0, 1.0, 0.0, -0.0}) {
    double v = end;
    for (int k = 0; k < 64; ++k, v = std::nextafter(v, 0.0))
      x.push_back(v);
  }
  for (const double tiny : {1e-300, 1e-17, 1e-9, 0.5, 0.9999999})
    x.insert(x.end(), {tiny, -tiny, 1.0 - tiny, tiny - 1.0});
  return x;
}

TEST(VectorAcos, EveryPathIsWithinFourUlpOfTheScalarInverseCosine) {
  const std::vector<double> x = testCosines();
  for (const VectorPath path : vectorPaths()) {
    std::vector<double> out(x.size());
    inverseCosines(path, x.data(), out.data(), x.size());
    double worst = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i)
      worst = std::fmax(worst, ulpsApart(out[i], std::acos(x[i])));
    EXPECT_LE(worst, 4.0) << vectorPathName(path);
    // The ends give the exact angles, so the polar day and night limits stay exact.
    const double ends[2] = {1.0, -1.0};
    double angles[2];
    inverseCosines(path, ends, angles, 2);
    EXPECT_EQ(0.0, angles[0]) << vectorPathName(path);
    EXPECT_EQ(std::acos(-1.0), angles[1]) << vectorPathName(path);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    inverseCosines(path, &nan, angles, 1);
    EXPECT_TRUE(std::isnan(angles[0])) << vectorPathName(path);
  }
}

TEST(VectorAcos, AValueDoesNotDependOnItsPlaceInTheArray) {
  // The last values of an array that the vector width does not divide go through the same
  // variant: every length gives each value the bits it has in a long array.
  const std::vector<double> x = testCosines();
  for (const VectorPath path : vectorPaths()) {
    std::vector<double> whole(40);
    inverseCosines(path, x.data() + 1000, whole.data(), whole.size());
    for (std::size_t n = 0; n <= 17; ++n) {
      std::vector<double> part(n + 1, -7.0);
      inverseCosines(path, x.data() + 1000, part.data(), n);
      for (std::size_t i = 0; i < n; ++i)
        EXPECT_TRUE(testing::sameDouble(whole[i], part[i])) << vectorPathName(path) << " " << n;
      EXPECT_EQ(-7.0, part[n]) << "wrote beyond the array";
    }
  }
}

// The latitudes of a row: every 0.25 degree, and those at the edges of the cases for `sun`: the
// poles, the equator and the tolerance around them, and the polar circle 90 - |declination|,
// where the sunset's cosine reaches -1 or 1, each with its neighbouring doubles.
std::vector<LatitudeCircle> rowLatitudes(const SunPosition& sun) {
  std::vector<double> degrees;
  for (int i = -360; i <= 360; ++i)
    degrees.push_back(0.25 * i);
  const double circle = quarterTurn - std::fabs(sun.deltaDegrees);
  for (const double edge : {circle, -circle, 90.0 - angleTolerance, angleTolerance, -angleTolerance,
                            0.0, 90.0, -90.0}) {
    double below = edge, above = edge;
    for (int k = 0; k < 8; ++k) {
      degrees.insert(degrees.end(), {below, above});
      below = std::nextafter(below, -100.0);
      above = std::nextafter(above, 100.0);
    }
  }
  std::vector<LatitudeCircle> circles;
  for (const double PHI : degrees)
    circles.push_back(latitudeCircle(PHI, degreesToRadians));
  return circles;
}

// The largest differences between the fast and exact modes' daily insolation, and how far the
// insolation's goes beyond its bound, max(1e-12 of the value, 1e-10 W/m2).
struct Differences {
  double insolation = 0.0;  // W/m2
  double beyondBound = 0.0;
  double dayLength = 0.0;  // hours
};

TEST(VectorAcos, DailyInsolationAlongEveryPathIsWithinTheFastModesBounds) {
  const double K = defaultSolarConstant / pi;
  for (const VectorPath path : vectorPaths()) {
    Differences worst;
    // Orbits across those of the series' range (e up to 0.06, obliquity 22 to 24.6 degrees,
    // every perihelion), every true longitude, its equinoxes' tolerance band included.
    for (const double e : {0.0, 0.017, 0.035, 0.06}) {
      for (const double obliquity : {22.0, 23.44, 24.6}) {
        for (const double perihelion : {0.0, 102.9, 282.9}) {
          std::vector<double> longitudes;
          for (int i = 0; i < 360; i += 3)
            longitudes.push_back(i + 0.5 * e);
          longitudes.insert(longitudes.end(), {0.0, 180.0, 1e-4, 180.0 - 1e-4, 359.99995});
          for (const double TLS : longitudes) {
            const SunPosition sun =
                sunPosition(e, perihelion + 180.0, std::sin(obliquity * degreesToRadians), TLS,
                            degreesToRadians, K);
            const std::vector<LatitudeCircle> circles = rowLatitudes(sun);
            std::vector<DayInsolation> exact(circles.size()), fast(circles.size());
            dailyInsolationRow(sun, circles, pi, angleTolerance, exact, VectorPath::scalar);
            dailyInsolationRow(sun, circles, pi, angleTolerance, fast, path);
            for (std::size_t i = 0; i < circles.size(); ++i) {
              const double w = std::fabs(fast[i].insolation - exact[i].insolation);
              worst.insolation = std::fmax(worst.insolation, w);
              worst.beyondBound = std::fmax(
                  worst.beyondBound, w - std::fmax(1e-12 * std::fabs(exact[i].insolation), 1e-10));
              worst.dayLength =
                  std::fmax(worst.dayLength, std::fabs(fast[i].dayLength - exact[i].dayLength));
            }
          }
        }
      }
    }
    EXPECT_LE(worst.beyondBound, 0.0) << vectorPathName(path) << ": " << worst.insolation;
    EXPECT_LE(worst.dayLength, 1e-12) << vectorPathName(path);
    if (path == VectorPath::scalar) {
      EXPECT_EQ(0.0, worst.dayLength);
      EXPECT_EQ(0.0, worst.insolation);
    }
  }
}

TEST(VectorAcos, TheFastRowsCasesAreTheExactRowsWithTheScalarInverseCosine) {
  // The fast row computes the general case everywhere, blends in the polar day and night and
  // leaves the equator and the equinoxes to the scalar cases: with std::acos it must give the
  // exact row's bits, at the cases' edges above all.
  const double K = defaultSolarConstant / pi;
  for (const double TLS : {0.0, 1e-4, 45.0, 90.0, 180.0 - 1e-4, 270.0, 359.99995}) {
    const SunPosition sun =
        sunPosition(0.0167, 282.9, std::sin(23.44 * degreesToRadians), TLS, degreesToRadians, K);
    const std::vector<LatitudeCircle> circles = rowLatitudes(sun);
    LatitudeColumns columns;
    columns.assign(circles);
    std::vector<double> insolation(circles.size()), dayLength(circles.size());
    fastDailyInsolation(sun, columns, pi, angleTolerance, VectorPath::scalar, insolation.data(),
                        dayLength.data());
    std::vector<DayInsolation> exact(circles.size());
    dailyInsolationRow(sun, circles, pi, angleTolerance, exact);
    for (std::size_t i = 0; i < circles.size(); ++i) {
      EXPECT_TRUE(testing::sameDouble(exact[i].insolation, insolation[i]))
          << TLS << " " << circles[i].PHI;
      EXPECT_TRUE(testing::sameDouble(exact[i].dayLength, dayLength[i]))
          << TLS << " " << circles[i].PHI;
    }
  }
}

}  // namespace
}  // namespace insol
