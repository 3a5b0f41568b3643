/*
 * Checks integration by Chebyshev series. A function is sampled at fixed points of an interval,
 * integralSeries turns the samples into a series and reports whether they resolve the function to
 * the given tolerance, and integralTo evaluates the integral from the low end. Sampling and
 * fitting must use the same interval.
 */
#include "solar/chebyshev.hpp"

#include <cmath>

#include <gtest/gtest.h>

namespace insol::chebyshev {
namespace {

// The samples of `f` at the Chebyshev-Lobatto points of [low, high].
template <class F>
std::array<double, degree + 1> sampled(F f, double low, double high) {
  std::array<double, degree + 1> samples{};
  // Maps points from [-1, 1]: for 0.25 to 1.5 the middle is 0.875 and the half-width 0.625, so -1
  // lands on 0.25.
  for (std::size_t j = 0; j <= degree; ++j)
    samples[j] = f(0.5 * (low + high) + 0.5 * (high - low) * points()[j]);
  return samples;
}

TEST(Chebyshev, TheIntegralOfASmoothFunctionKeepsItsDigitsAnywhereInTheInterval) {
  struct Case {
    double (*f)(double);
    double (*antiderivative)(double);
    double low;
    double high;
  };
  const Case cases[] = {
      {[](double x) { return std::exp(x); }, [](double x) { return std::exp(x); }, -1.0, 2.0},
      {[](double x) { return std::cos(3.0 * x); }, [](double x) { return std::sin(3.0 * x) / 3.0; },
       0.25, 1.5},
      {[](double x) { return x * x * x; }, [](double x) { return x * x * x * x / 4.0; }, 0.0, 1.0},
  };
  for (const Case& c : cases) {
    IntegralSeries series;
    ASSERT_TRUE(integralSeries(sampled(c.f, c.low, c.high), c.low, c.high, 1e-14, series));
    const double total = c.antiderivative(c.high) - c.antiderivative(c.low);
    // Within a few units of the rounding of values of the order of 1.
    EXPECT_NEAR(total, series.total, 4e-15);
    // Both ends are compared exactly, without a tolerance.
    EXPECT_EQ(0.0, integralTo(series, c.low));
    EXPECT_EQ(series.total, integralTo(series, c.high));
    // All three step sizes are exact in binary, so s reaches high itself.
    for (double s = c.low; s <= c.high; s += 0.0625 * (c.high - c.low)) {
      EXPECT_NEAR(c.antiderivative(s) - c.antiderivative(c.low), integralTo(series, s), 4e-15) << s;
    }
  }
}

// The slope of sqrt is infinite at 0, so its coefficients shrink too slowly for 1e-14.
TEST(Chebyshev, AFunctionWithABranchPointIsNotResolved) {
  IntegralSeries series;
  EXPECT_FALSE(integralSeries(sampled([](double x) { return std::sqrt(x); }, 0.0, 1.0), 0.0, 1.0,
                              1e-14, series));
  // Nor one that is not a number anywhere.
  EXPECT_FALSE(integralSeries(sampled([](double x) { return std::log(x - 0.5); }, 0.0, 1.0), 0.0,
                              1.0, 1e-14, series));
}

}  // namespace
}  // namespace insol::chebyshev
