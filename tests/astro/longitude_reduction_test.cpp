/*
 * Compares reducePerihelionLongitude with the result of repeatedly adding or subtracting 360 in
 * double arithmetic, rounding included. Up to a million degrees the loops are run literally. From
 * 2^56 to 2^62 they would take too many steps, so an integer model stands in for them, and its
 * rounding is itself checked against real double subtraction. Beyond 2^62 a step no longer changes
 * the value, and the input must come back as it is.
 */
#include "astro/longitude_reduction.hpp"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include <gtest/gtest.h>

#include "support/exact.hpp"
#include "support/literal_reduction.hpp"

namespace insol {
namespace {

using testing::literalLoops;
using testing::sameDouble;

TEST(LongitudeReduction, EqualsTheLiteralLoopsOnChosenValues) {
  const double chosen[] = {
      0.0,
      -0.0,
      359.99999999999994,
      360.0,
      720.0,
      1e6,
      -360.0,
      -720.0,
      -1e6,
      -1e-20,
      -1e-300,
      -4.9406564584124654e-324,
      -5.6843418860808015e-14,
      -359.99999999999994,
      -360.00000000000006,
      359.9,
      102.039,
      -13996.9,
      539.9,
      1.0e-300,
      12345.678901234567,
      std::numeric_limits<double>::quiet_NaN(),
  };
  for (const double x : chosen) {
    EXPECT_TRUE(sameDouble(literalLoops(x), reducePerihelionLongitude(x))) << testing::describe(x);
  }
  EXPECT_TRUE(sameDouble(0.0, reducePerihelionLongitude(-1e-20))) << "rounds to 360, then 0";
  EXPECT_TRUE(sameDouble(0.0, reducePerihelionLongitude(-720.0))) << "positive zero";
  EXPECT_TRUE(sameDouble(-0.0, reducePerihelionLongitude(-0.0))) << "negative zero stays";
}

TEST(LongitudeReduction, EqualsTheLiteralLoopsOnRandomValues) {
  std::mt19937_64 random(20261222);
  std::uniform_real_distribution<double> wide(-1e6, 1e6);
  // Powers below about -324 underflow to zero, so subnormal numbers and zeros of both signs are
  // drawn too. The upper end of 10^6 keeps the literal loops under 2,800 steps.
  std::uniform_real_distribution<double> exponent(-330.0, 6.0);
  for (int i = 0; i < 20000; ++i) {
    const double x = wide(random);
    ASSERT_TRUE(sameDouble(literalLoops(x), reducePerihelionLongitude(x))) << testing::describe(x);
    const double scaled = std::copysign(std::pow(10.0, exponent(random)), x);
    ASSERT_TRUE(sameDouble(literalLoops(scaled), reducePerihelionLongitude(scaled)))
        << testing::describe(scaled);
  }
}

// An independent model of the loops above 2^56, in integers: each step rounds y - 360 to the
// nearest double (ties to even) explicitly, and a run of steps inside a binade is counted by
// formula from the spacing of that binade.
std::uint64_t roundToDouble(std::uint64_t v) {
  const int width = static_cast<int>(std::bit_width(v));
  if (width <= 53) return v;
  const int shift = width - 53;
  const std::uint64_t unit = std::uint64_t{1} << shift;
  std::uint64_t q = v >> shift;
  const std::uint64_t remainder = v & (unit - 1);
  // With spacing 16, 2^56 + 8 is a tie with even q and falls to 2^56, while 2^56 + 24 is a tie
  // with odd q and rises to 2^56 + 32.
  if (remainder > unit / 2 || (remainder == unit / 2 && (q & 1) != 0)) ++q;
  return q << shift;
}

// Needs y to be at most 2^62: above that the spacing is 1024, the stride comes out as 0 and the
// division below would be by zero.
std::uint64_t modelBelowExactLimit(std::uint64_t y) {
  // Below 2^56 doubles are at most 8 apart and 360 is a multiple of 8, so each step is exact and a
  // plain remainder finishes the work.
  constexpr std::uint64_t limit = std::uint64_t{1} << 56;
  while (y >= limit) {
    const std::uint64_t low = std::bit_floor(y);
    const std::uint64_t unit = low >> 52;
    // This step leaves the binade for one with half the spacing, where the stride below does not
    // hold, so it is rounded singly.
    if (y - 360 < low) {
      y = roundToDouble(y - 360);
      continue;
    }
    if (unit == 16 && ((y / 16) & 1) != 0) {  // 360 is 22.5 units: the tie goes to the even 23
      y -= 368;
      continue;
    }
    const std::uint64_t remainder = 360 % unit;
    // The stride is 360 rounded to the spacing: 352 for 16 and 32, 384 for 64 and 128, 256 for
    // 256, 512 for 512. At spacing 16 an even multiple stays even after 352, so the tie keeps
    // going the same way.
    const std::uint64_t stride = 360 - remainder + (2 * remainder > unit ? unit : 0);
    y -= ((y - 360 - low) / stride + 1) * stride;
  }
  return y;
}

double modelLoops(double x) {
  const auto magnitude = static_cast<std::uint64_t>(std::fabs(x));
  const std::uint64_t reduced = modelBelowExactLimit(magnitude) % 360;
  // Rounding is symmetric in sign, so a negative x passes through the mirrored values and takes
  // one more step up: a remainder of 100 gives 260. The outer remainder turns 360 into 0.
  return x > 0 ? static_cast<double>(reduced) : static_cast<double>((360 - reduced) % 360);
}

TEST(LongitudeReduction, ModelOfLargeStepsAgreesWithDoubleArithmetic) {
  std::mt19937_64 random(7);
  for (int i = 0; i < 100000; ++i) {
    // The shift leaves 52 random bits for the fraction, so each double from 2^56 up to, but not
    // including, 2^62 can occur.
    const double y = std::ldexp(1.0 + std::ldexp(static_cast<double>(random() >> 12), -52),
                                56 + static_cast<int>(random() % 6));
    ASSERT_EQ(static_cast<std::uint64_t>(-360.0 + y),
              roundToDouble(static_cast<std::uint64_t>(y) - 360))
        << testing::describe(y);
  }
}

TEST(LongitudeReduction, EqualsTheModelOfTheLoopsOnLargeValues) {
  std::vector<double> values;
  for (int e = 56; e <= 62; ++e) {
    const double edge = std::ldexp(1.0, e);
    for (double offset : {0.0, 16.0, 32.0, 368.0, 512.0, 1024.0, 4096.0}) {
      // In the higher binades small offsets round back to the edge itself; the repeated values do
      // no harm.
      if (edge + offset <= std::ldexp(1.0, 62)) values.push_back(edge + offset);
    }
    values.push_back(std::nextafter(edge, 0.0));
  }
  std::mt19937_64 random(11);
  for (int i = 0; i < 3000; ++i) {
    values.push_back(std::ldexp(1.0 + std::ldexp(static_cast<double>(random() >> 12), -52),
                                56 + static_cast<int>(random() % 6)));
  }
  for (const double value : values) {
    for (const double x : {value, -value}) {
      const double reduced = reducePerihelionLongitude(x);
      ASSERT_TRUE(sameDouble(modelLoops(x), reduced)) << testing::describe(x);
      ASSERT_TRUE(reduced >= 0.0 && reduced < 360.0) << testing::describe(x);
    }
  }
}

// Where the loops never end, the value is left as it is.
TEST(LongitudeReduction, LeavesValuesTheLoopsCannotReduce) {
  const double inf = std::numeric_limits<double>::infinity();
  // This is 2^62 + 1024. A step of 360 is less than half that spacing and rounds back to the same
  // value.
  const double beyond = std::nextafter(std::ldexp(1.0, 62), inf);
  for (const double x : {inf, -inf, beyond, -beyond, 1e300, -1e300}) {
    EXPECT_TRUE(sameDouble(x, reducePerihelionLongitude(x))) << testing::describe(x);
  }
  // 2^62 itself still moves: its first step rounds down to 2^62 - 512.
  EXPECT_LT(reducePerihelionLongitude(std::ldexp(1.0, 62)), 360.0);
}

}  // namespace
}  // namespace insol
