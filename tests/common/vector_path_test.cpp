// The fast mode's inverse cosines, along every path this CPU runs (a machine without AVX-512 or
// AVX2 tests only the paths it has).
#include "common/vector_path.hpp"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "common/constants.hpp"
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

}  // namespace
}  // namespace insol
