/*
 * Checks how stepRange turns a start and an end time, given as doubles, into a first whole step
 * and a number of steps with both ends included. A bound that is NaN or truncates to a value
 * outside 32 bits gives a count of zero, as does an end before the start.
 */
#include "run/time_steps.hpp"

#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

namespace insol {
namespace {

constexpr std::int32_t smallest = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t largest = std::numeric_limits<std::int32_t>::max();

// Both ends of the 32-bit range are steps; one thousand years beyond either end runs nothing.
TEST(StepRange, TruncatesTowardZeroWithinThe32BitRange) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    // From -2.7 to -0.5 the bounds become -2 and 0, hence the three steps -2, -1 and 0; rounding
    // down would start at -3.
    double TIMESTART;
    double TIMEEND;
    std::int32_t firstStep;
    std::int64_t stepCount;
    const char* why;
  } rows[] = {
      {-10.0, 0.0, -10, 11, "the typical run"},
      {2.7, 4.0, 2, 3, "truncation toward zero"},
      {-2.7, -0.5, -2, 3, "negative bounds truncate toward zero too"},
      {5.0, 4.9, 5, 0, "an end before the start"},
      {-2147483648.9, -2147483648.0, smallest, 1, "the smallest 32-bit step"},
      {-2147483649.0, -2147483648.0, 0, 0, "one below the smallest"},
      {2147483647.0, 2147483647.9, largest, 1, "the largest 32-bit step"},
      {2147483647.0, 2147483648.0, 0, 0, "one above the largest"},
      {-2147483648.0, 2147483647.0, smallest, 4294967296, "the whole range, counted in 64 bits"},
      {nan, 0.0, 0, 0, "a start that is not a number"},
      {0.0, nan, 0, 0, "an end that is not a number"},
  };
  for (const auto& row : rows) {
    const StepRange range = stepRange(row.TIMESTART, row.TIMEEND);
    EXPECT_EQ(row.stepCount, range.stepCount) << row.why;
    // An empty range has no meaningful first step, so the value in such rows is not compared.
    if (row.stepCount > 0) {
      EXPECT_EQ(row.firstStep, range.firstStep) << row.why;
    }
  }
}

}  // namespace
}  // namespace insol
