// The daily insolation's rows of columns along every path this CPU runs (a machine without AVX-512
// or AVX2 tests only the paths it has): the exact mode's bits, and the fast mode's own difference
// from them, over the whole domain and at the edges of the cases.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "common/constants.hpp"
#include "common/vector_path.hpp"
#include "solar/daily_insolation.hpp"
#include "support/exact.hpp"

namespace insol {
namespace {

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
// insolation's goes beyond its bound, max(1e-12 of the value, 1e-10 W/m2); and the values of the
// exact mode's rows along the path that are not the one-by-one formula's bits.
struct Differences {
  double insolation = 0.0;  // W/m2
  double beyondBound = 0.0;
  double dayLength = 0.0;  // hours
  int exactNotBitForBit = 0;
};

// One row of columns along `path`, exact or fast.
std::vector<DayInsolation> columnsRow(const SunPosition& sun,
                                      const std::vector<LatitudeCircle>& circles, VectorPath path,
                                      bool fast) {
  LatitudeColumns columns;
  columns.assign(circles);
  std::vector<double> insolation(circles.size()), dayLength(circles.size());
  dailyInsolationColumns(sun, columns, pi, angleTolerance, path, fast, insolation.data(),
                         dayLength.data());
  std::vector<DayInsolation> row;
  for (std::size_t i = 0; i < circles.size(); ++i)
    row.push_back({insolation[i], dayLength[i]});
  return row;
}

void compareRows(const SunPosition& sun, VectorPath path, Differences& worst) {
  const std::vector<LatitudeCircle> circles = rowLatitudes(sun);
  std::vector<DayInsolation> exact(circles.size());
  dailyInsolationRow(sun, circles, pi, angleTolerance, exact);
  const std::vector<DayInsolation> lanes = columnsRow(sun, circles, path, false);
  const std::vector<DayInsolation> fast = columnsRow(sun, circles, path, true);
  for (std::size_t i = 0; i < circles.size(); ++i) {
    const double w = std::fabs(fast[i].insolation - exact[i].insolation);
    worst.insolation = std::fmax(worst.insolation, w);
    worst.beyondBound =
        std::fmax(worst.beyondBound, w - std::fmax(1e-12 * std::fabs(exact[i].insolation), 1e-10));
    worst.dayLength = std::fmax(worst.dayLength, std::fabs(fast[i].dayLength - exact[i].dayLength));
    if (!testing::sameDouble(exact[i].insolation, lanes[i].insolation) ||
        !testing::sameDouble(exact[i].dayLength, lanes[i].dayLength)) {
      ++worst.exactNotBitForBit;
    }
  }
}

TEST(DailyInsolationColumns, EveryPathsRowsAreExactAndTheFastModeKeepsItsBounds) {
  // The rows of columns compute the general case everywhere, blend in the polar day and night
  // and leave the equator and the equinoxes to the scalar cases. With std::acos they must give
  // the one-by-one formula's bits along every path, at the cases' edges above all; with the
  // path's inverse cosine, the fast mode's bounds.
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
            compareRows(sunPosition(e, perihelion + 180.0, std::sin(obliquity * degreesToRadians),
                                    TLS, degreesToRadians, K),
                        path, worst);
          }
        }
      }
    }
    EXPECT_EQ(0, worst.exactNotBitForBit) << vectorPathName(path);
    EXPECT_LE(worst.beyondBound, 0.0) << vectorPathName(path) << ": " << worst.insolation;
    EXPECT_LE(worst.dayLength, 1e-12) << vectorPathName(path);
    if (path == VectorPath::scalar) {
      EXPECT_EQ(0.0, worst.dayLength);
      EXPECT_EQ(0.0, worst.insolation);
    }
  }
}

}  // namespace
}  // namespace insol
