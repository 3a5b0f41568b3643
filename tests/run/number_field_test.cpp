/*
 * Checks how numbers become text in fields of a set width: fixedField for doubles and integerField
 * for 32-bit integers. Tables of hand-picked rows cover rounding, signs, carries and overflow to
 * asterisks. Loops then cover exact powers of ten and the power routine powerOfTenBySquaring, and
 * a random run compares fixedField with a separate, slower reference.
 */
#include "run/number_field.hpp"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

#include <gtest/gtest.h>

#include "support/exact.hpp"
#include "support/reference_fixed_field.hpp"

namespace insol {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// The width counts every column, including sign and point, so `written` is exactly `width`
// characters long, padded with blanks on the left. `why` appears only in the message of a failed
// row.
struct FixedRow {
  double value;
  int width;
  int decimals;
  const char* written;
  const char* why;
};

TEST(NumberField, WritesFixedPointFields) {
  // Rounding comes before the check of the width. With one decimal 9.96 becomes 10.0, which leaves
  // two blanks in six columns, fills four and gives asterisks in three. Only a leading zero may be
  // dropped to save a column: 0.5 fits two columns as .5, but 0.96 rounds to 1.0 and its 1 must
  // stay.
  const FixedRow rows[] = {
      {0.0, 9, 2, "     0.00", "zero"},
      {-0.0, 9, 2, "     0.00", "negative zero is written as zero"},
      {-5.0, 7, 1, "   -5.0", "negative"},
      {0.25, 8, 5, " 0.25000", "decimals beyond the digits are zeros"},
      {-0.04, 7, 1, "    0.0", "a negative value that rounds to zero has no sign"},
      {-0.05, 7, 1, "   -0.1", "half away from zero"},
      {0.125, 6, 2, "  0.13", "exactly halfway rounds up"},
      {-65.0, 6, 1, " -65.0", "fills the field"},
      {-1000.0, 6, 1, "******", "too wide: asterisks"},
      {0.15, 5, 1, "  0.2", "0.15 times 10 rounds to exactly 1.5"},
      {0.25, 5, 1, "  0.3", "0.25 times 10 is 2.5"},
      {0.35, 5, 1, "  0.4", "0.35 times 10 rounds to exactly 3.5"},
      {2.675, 6, 2, "  2.67", "not scaled; stored just below 2.675"},
      {9.96, 6, 1, "  10.0", "a carry into a new integer digit"},
      {9.96, 4, 1, "10.0", "the carry still fits"},
      {9.96, 3, 1, "***", "the carry no longer fits"},
      {99.995, 7, 2, " 100.00", "carry through several nines"},
      {0.5, 3, 1, "0.5", "the leading zero fits"},
      {0.5, 2, 1, ".5", "no column left for the leading zero"},
      {-0.5, 3, 1, "-.5", "sign, then the point"},
      {-0.5, 4, 1, "-0.5", "sign and leading zero"},
      {0.96, 2, 1, "**", "rounds to 1.0, which needs three columns"},
      {-10000.0, 10, 1, "  -10000.0", "the epoch of the typical run"},
      {-10.0, 10, 3, "   -10.000", "its time in thousands of years"},
      {526.28604, 9, 2, "   526.29", "an insolation"},
      {1e-300, 9, 2, "     0.00", "tiny"},
      {-1e-300, 9, 2, "     0.00", "tiny negative: no sign"},
      {4.9406564584124654e-324, 9, 2, "     0.00", "least subnormal"},
      {-2.2250738585072009e-308, 9, 2, "     0.00", "largest subnormal, negative"},
      {1e300, 9, 2, "*********", "huge"},
      {1.7976931348623157e308, 8, 5, "********", "largest double"},
      {1e22, 26, 2, "10000000000000000000000.00", "scaled to exactly 1"},
      {1152921504606846976.0, 25, 1, "    1152921504606847000.0", "17 digits, then zeros"},
      {123456789.123456789, 20, 9, " 123456789.123456780", "digits beyond 17 count as zero"},
      {0.000015, 8, 5, " 0.00002", "rounding up from the scaled digits"},
      {0.0000149999, 8, 5, " 0.00001", "rounding down"},
      {12.5, 5, 0, "  13.", "no decimals"},
      {nan, 9, 2, "      NaN", "not a number"},
      {-nan, 9, 2, "     -NaN", "not a number with its sign bit set"},
      {inf, 7, 1, "    INF", "infinity"},
      {-inf, 7, 1, "   -INF", "negative infinity"},
      {nan, 2, 1, "**", "NaN does not fit"},
      {-inf, 3, 1, "***", "-INF does not fit"},
  };
  for (const FixedRow& row : rows) {
    EXPECT_EQ(row.written, fixedField(row.value, row.width, row.decimals))
        << row.value << " F" << row.width << "." << row.decimals << ": " << row.why;
  }
}

// An exact power of ten scales to exactly 10 before its last division: 1 and n zeros, in a field
// just wide enough, and asterisks in one column less. Up to 10^14 the double just below it is
// within a twentieth and carries into the same digits.
TEST(NumberField, WritesExactPowersOfTen) {
  // Each multiplication is exact because 10^n is 5^n times a power of two, and 5^22 is still below
  // 2^53. From 10^23 on the product would be rounded and the expected digits would no longer hold.
  double power = 1.0;  // 10^n, exact for n <= 22
  for (int n = 0; n <= 22; ++n, power *= 10.0) {
    const std::string written = "1" + std::string(static_cast<std::size_t>(n), '0') + ".0";
    // For n = 2 the text is 100.0, so the width is 5; the negative value needs 6, and 4 columns
    // give four asterisks.
    const int width = static_cast<int>(written.size());
    EXPECT_EQ(written, fixedField(power, width, 1)) << "10^" << n;
    EXPECT_EQ("-" + written, fixedField(-power, width + 1, 1)) << "-10^" << n;
    EXPECT_EQ(std::string(static_cast<std::size_t>(width - 1), '*'),
              fixedField(power, width - 1, 1))
        << "10^" << n;
    // Neighbouring doubles just below 10^14 are 1/64 apart, less than the 0.05 that still rounds
    // up at one decimal. Just below 10^15 the gap is 1/8, so the neighbour would print as
    // 999999999999999.9.
    if (n <= 14) {
      EXPECT_EQ(written, fixedField(std::nextafter(power, 0.0), width, 1)) << "below 10^" << n;
    }
  }
}

// Each test value is exactly the double it claims to be, so the rows above test rounding, not
// the reading of the literals: the product of rule 2 is what decides.
TEST(NumberField, TheScaledDoubleDecidesNotTheStoredValue) {
  // The comparisons need a long double wider than double. Where the two have the same precision,
  // both sides are equal and these checks fail.
  EXPECT_LT(static_cast<long double>(0.15), 0.15L);  // stored below 0.15 ...
  EXPECT_EQ(1.5, 0.15 * 10.0);                       // ... yet scaled to exactly 1.5
  EXPECT_LT(static_cast<long double>(0.35), 0.35L);
  EXPECT_EQ(3.5, 0.35 * 10.0);
  EXPECT_LT(static_cast<long double>(2.675), 2.675L);  // not scaled, and below 2.675
}

TEST(NumberField, PowersOfTenAreFormedByRepeatedSquaring) {
  // Beyond n = 308 the power exceeds the largest double, so both sides must be infinity there.
  for (int n = 0; n <= 330; ++n) {
    volatile double power = 10.0;  // formed at run time, in the same order
    double result = 1.0;
    // Takes the bits of n from the lowest up. For n = 5, binary 101, result takes 10, power is
    // squared to 100 and then 10000, and result becomes 100000. The order of the multiplications
    // matters, since another order can round differently in the last bit.
    for (int rest = n; rest != 0; rest >>= 1) {
      if ((rest & 1) != 0) result = result * power;
      if ((rest >> 1) != 0) power = power * power;
    }
    EXPECT_EQ(result, powerOfTenBySquaring(n)) << n;
  }
  // 33 is 32 + 1, so the result is 10 times an already rounded 10^32. A table of correctly rounded
  // literals would fail here.
  EXPECT_NE(1e33, powerOfTenBySquaring(33)) << "squaring rounds: not the nearest double to 1e33";
}

// The writer against the slow reference, on doubles of every magnitude and fields of many sizes.
TEST(NumberField, AgreesWithTheSlowReference) {
  // The fixed seed repeats the same sequence of bits on each run, so a mismatch can be reproduced.
  std::mt19937_64 random(1367);
  std::uniform_real_distribution<double> moderate(-2000.0, 2000.0);
  for (int i = 0; i < 40000; ++i) {
    const std::uint64_t bits = random();
    double anyDouble = 0.0;
    // Random bits reach the whole range of exponents and also give infinities and NaNs, which a
    // uniform distribution would hardly touch.
    std::memcpy(&anyDouble, &bits, sizeof anyDouble);
    const int width = 1 + static_cast<int>(random() % 40);
    // Starts at 1, so a field without decimals is tested only by the 12.5 row above.
    const int decimals = 1 + static_cast<int>(random() % 12);
    // The third value is a whole number of hundredths between -20 and 20. With one decimal many of
    // these, such as 0.15, lie at or right beside a halfway point, where rounding is most
    // delicate.
    for (const double value : {anyDouble, moderate(random), std::round(moderate(random)) / 100.0}) {
      ASSERT_EQ(testing::referenceFixedField(value, width, decimals),
                fixedField(value, width, decimals))
          << testing::describe(value) << " F" << width << "." << decimals;
    }
  }
  // Values whose scaling gives just below 1, and tiny values with very many decimals.
  for (const double value : {9.9771697727066639e-206, 1e-205, 2.2250738585072014e-308,
                             4.9406564584124654e-324, 1.5e-310}) {
    // The width of 400 leaves room for 320 decimals, so no row ends in asterisks. With 2 decimals
    // the values vanish to zero; with 210 the first one shows its leading digits as 99772 at the
    // very end.
    for (const int decimals : {2, 210, 320}) {
      ASSERT_EQ(testing::referenceFixedField(value, 400, decimals),
                fixedField(value, 400, decimals))
          << testing::describe(value) << " F400." << decimals;
    }
  }
}

TEST(NumberField, WritesIntegerFields) {
  // The sign takes a column too: -100 needs four and overflows three. The smallest 32-bit integer
  // has no positive counterpart in 32 bits, so negating it in that type to get its digits would
  // overflow.
  const struct {
    std::int32_t value;
    int width;
    const char* written;
  } rows[] = {
      {7, 3, "  7"},
      {-12, 3, "-12"},
      {0, 3, "  0"},
      {1000, 3, "***"},
      {-100, 3, "***"},
      {999, 3, "999"},
      {std::numeric_limits<std::int32_t>::min(), 11, "-2147483648"},
      {std::numeric_limits<std::int32_t>::min(), 10, "**********"},
      {std::numeric_limits<std::int32_t>::max(), 12, "  2147483647"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(row.written, integerField(row.value, row.width)) << row.value << " I" << row.width;
  }
}

}  // namespace
}  // namespace insol
