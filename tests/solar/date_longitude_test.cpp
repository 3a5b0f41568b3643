#include "solar/date_longitude.hpp"

#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "common/constants.hpp"
#include "support/exact.hpp"
#include "support/golden_table.hpp"

namespace insol {
namespace {

constexpr std::int32_t largest = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t smallest = std::numeric_limits<std::int32_t>::min();

TEST(DayNumber, CountsTheDaysOfTheFixedCalendar) {
  const struct {
    std::int32_t MA;
    std::int32_t JA;
    std::int64_t expected;
  } rows[] = {
      {1, 1, 1},
      {0, 5, 5},    // no month added
      {-3, 5, 5},   // no month added
      {3, 21, 80},  // the vernal equinox
      {12, 31, 365},
      {2, 29, 60},  // the same day as 1 March
      {2, 30, 61},
      {3, 0, 59},             // the same day as 28 February
      {1, -10, -10},          // JA is added as it is
      {13, 1, 366},           // the whole table, then the day
      {14, 1, 365 + 31 + 1},  // beyond 13: whole years of the same table, then the months
      {25, 1, 2 * 365 + 1},
      {27, 10, 2 * 365 + 31 + 28 + 10},
      {2, largest, std::int64_t{31} + largest},  // no overflow
      {largest, largest, 67466777878},           // 178956970 years, six months, then the day
      {smallest, smallest, smallest},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(row.expected, dayNumber(row.MA, row.JA)) << row.MA << " " << row.JA;
  }
}

TEST(TrueLongitudeFromDate, WithoutEccentricityItIsTheMeanMotionFromTheEquinox) {
  for (const double perihelionPlus180 : {180.0, 282.9, 539.9}) {
    const struct {
      std::int32_t MA;
      std::int32_t JA;
      double about;
    } rows[] = {{1, 1, -77.86}, {6, 21, 90.68}, {3, 21, 0.0}, {12, 31, 280.90}};
    for (const auto& row : rows) {
      const double tls =
          trueLongitudeFromDate(row.MA, row.JA, 0.0, perihelionPlus180, degreesToRadians);
      const double mean = static_cast<double>(dayNumber(row.MA, row.JA) - 80) * 0.9856262833675564;
      EXPECT_NEAR(mean, tls, 1e-12) << row.MA << "/" << row.JA;
      EXPECT_NEAR(row.about, tls, 0.005) << row.MA << "/" << row.JA;
    }
  }
}

TEST(TrueLongitudeFromDate, TheEquinoxStaysNearZeroAndEarlierDatesStayNegative) {
  for (double e = 0.0; e <= 0.06; e += 0.01) {
    for (double P = 180.0; P < 540.0; P += 15.0) {
      EXPECT_NEAR(0.0, trueLongitudeFromDate(3, 21, e, P, degreesToRadians), 0.001)
          << "e " << e << " P " << P;
      const double newYear = trueLongitudeFromDate(1, 1, e, P, degreesToRadians);
      EXPECT_LT(newYear, -70.0) << "e " << e << " P " << P;
      EXPECT_GT(newYear, -87.0) << "e " << e << " P " << P;
      const double endOfYear = trueLongitudeFromDate(12, 31, e, P, degreesToRadians);
      EXPECT_GT(endOfYear, 272.0);
      EXPECT_LT(endOfYear, 289.0);
    }
  }
}

// Every day of the year at a spread of epochs, and dates outside the calendar, against the
// independent reference, to the bit.
TEST(TrueLongitudeFromDate, MatchesTheIndependentReferenceOnEveryDay) {
  const testing::GoldenTable golden("true_longitude.tsv");
  for (const auto& row : golden.rows()) {
    const auto MA = static_cast<std::int32_t>(golden.integer(row, "MA"));
    const auto JA = static_cast<std::int32_t>(golden.integer(row, "JA"));
    EXPECT_EQ(golden.integer(row, "dayNumber"), dayNumber(MA, JA)) << row.label;
    const double TLS =
        trueLongitudeFromDate(MA, JA, golden.real(row, "eccentricity"),
                              golden.real(row, "perihelionPlus180"), degreesToRadians);
    EXPECT_TRUE(testing::sameDouble(golden.real(row, "TLS"), TLS)) << row.label;
  }
}

}  // namespace
}  // namespace insol
