/*
 * Checks both directions between decimal text and double. decimalTextValue, which takes a count of
 * implied decimals and gives an empty optional for text it refuses, is held to a table of written
 * forms, to very long digit strings and to a golden table. appendShortest and
 * appendShortestByPrintf are then run side by side over fixed, power-of-two and pseudo-random
 * values and must append the same characters. The tests share no state, so each can run alone.
 */
#include "common/decimal_text.hpp"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/exact.hpp"
#include "support/golden_table.hpp"

namespace insol {
namespace {

using testing::sameDouble;

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

struct Row {
  const char* text;
  // Digits counted as fraction when the text has no point of its own: "1234567" with 4 reads as
  // 123.4567, while "0.012345" with 8 stays 0.012345.
  int impliedDecimals;
  double expected;
  const char* rule;
};

TEST(DecimalText, ReadsTheWrittenForms) {
  // Implied decimals and a written exponent combine: "12E2" with 4 is 12 / 10^4 * 10^2 = 0.12. The
  // limit rows sit on either side of a rounding boundary: half the least subnormal is about
  // 2.47e-324, so 2e-324 falls to zero and 3e-324 rises to 4.94e-324.
  const Row rows[] = {
      {"45", 0, 45.0, "no point: a point after the last digit"},
      {"-10", 0, -10.0, "sign"},
      {"+2", 0, 2.0, "plus sign"},
      {"0.1", 0, 0.1, "nearest double"},
      {"1.5E2", 0, 150.0, "E exponent"},
      {"1.5e+2", 0, 150.0, "signed exponent"},
      {"1.5d3", 0, 1500.0, "D exponent"},
      {"1.5D-3", 0, 0.0015, "D exponent with sign"},
      {"1.5-3", 0, 0.0015, "exponent written as a bare sign"},
      {"+1-4", 0, 1e-4, "sign and bare-sign exponent"},
      {"1.5+3", 0, 1500.0, "bare plus exponent"},
      {"1.5E", 0, 1.5, "exponent letter without digits is exponent 0"},
      {"1.5-", 0, 1.5, "bare sign without digits is exponent 0"},
      {"1.5.3", 0, 1.5, "a second point ends the number"},
      {"1.5Q3", 0, 1.5, "Q ends the number"},
      {"1.5q", 0, 1.5, "q ends the number"},
      {"1.5E3-2", 0, 1500.0, "a sign after the exponent digits ends the number"},
      {".5", 0, 0.5, "no integer digits"},
      {"5.", 0, 5.0, "no fraction digits"},
      {"", 0, 0.0, "empty"},
      {"+", 0, 0.0, "lone plus"},
      {"-", 0, -0.0, "lone minus is negative zero"},
      {".", 0, 0.0, "lone point"},
      {"-.", 0, -0.0, "minus and point"},
      {"E5", 0, 0.0, "no digit before the exponent"},
      {"-E5", 0, -0.0, "no digit before the exponent, negative"},
      {"-0", 0, -0.0, "negative zero"},
      {"Inf", 0, inf, "I gives infinity"},
      {"-inf", 0, -inf, "I with minus"},
      {"iXYZ!", 0, inf, "nothing after I is examined"},
      {"NaN", 0, nan, "N gives not-a-number"},
      {"-n?", 0, nan, "nothing after N is examined"},
      {"12345", 8, 0.00012345, "implied decimals, zeros supplied on the left"},
      {"1234567", 4, 123.4567, "implied decimals"},
      {"1234500", 8, 0.012345, "implied decimals"},
      {"0.012345", 8, 0.012345, "a written point overrides the implied decimals"},
      {"12E2", 4, 0.12, "implied point before the exponent"},
      {"-5", 7, -0.0000005, "implied decimals with a sign"},
      {"1e400", 0, inf, "beyond the double range"},
      {"-1e400", 0, -inf, "beyond the double range, negative"},
      {"1e-400", 0, 0.0, "below the double range"},
      {"-1e-400", 0, -0.0, "below the double range, negative"},
      {"1e99999999999999999999", 0, inf, "huge exponent digits"},
      {"1e-99999999999999999999", 0, 0.0, "huge negative exponent digits"},
      {"2e-324", 0, 0.0, "rounds to zero below half the least subnormal"},
      {"3e-324", 0, 4.9406564584124654e-324, "rounds up to the least subnormal"},
      {"2.2250738585072011e-308", 0, 2.2250738585072009e-308, "largest subnormal"},
      {"1.7976931348623158e308", 0, 1.7976931348623157e308, "largest double"},
      {"1.7976931348623159e308", 0, inf, "rounds to infinity"},
      {"9007199254740993", 0, 9007199254740992.0, "halfway: to even"},
  };
  for (const Row& row : rows) {
    const std::optional<double> value = decimalTextValue(row.text, row.impliedDecimals);
    // Stops the test before an empty optional would be dereferenced below.
    ASSERT_TRUE(value.has_value()) << row.text << " (" << row.rule << ")";
    // Plain == would not do for these rows: it takes -0.0 and 0.0 as equal, and NaN as unequal to
    // itself.
    EXPECT_TRUE(sameDouble(row.expected, *value)) << row.text << " (" << row.rule << ")";
  }
}

TEST(DecimalText, RefusesCharactersOutsideTheNumberSet) {
  // One bad character refuses the whole text, even after valid digits: "1x" does not give 1. This
  // differs from "1.5Q3", where Q ends the number, and from empty text, which reads as 0.0.
  for (const char* text : {"1x", "abc", "X", "1,5", "1 5", "1*2", "--a", "0x10", "1/2", "#"}) {
    EXPECT_FALSE(decimalTextValue(text, 0).has_value()) << text;
  }
}

// Digits beyond those kept for the conversion still decide the rounding: 2^53 + 1 followed by a
// long tail is just above the halfway point and rounds up.
TEST(DecimalText, LongDigitStringsStayCorrectlyRounded) {
  const std::string justAboveHalf = "9007199254740993." + std::string(2000, '0') + "1";
  EXPECT_TRUE(sameDouble(9007199254740994.0, *decimalTextValue(justAboveHalf, 0)));
  // Without the final 1 this is an exact tie between 9007199254740992 and 9007199254740994, and
  // goes to the even one.
  const std::string exactlyHalf = "9007199254740993." + std::string(2000, '0');
  EXPECT_TRUE(sameDouble(9007199254740992.0, *decimalTextValue(exactlyHalf, 0)));
  // Five thousand zeros put the digits 15 at 1.5e-5001, and the exponent brings them back to 1.5.
  // Applying the exponent only after the digits had become a double would give 0.
  const std::string leadingZeros = "0." + std::string(5000, '0') + "15e5001";
  EXPECT_TRUE(sameDouble(1.5, *decimalTextValue(leadingZeros, 0)));
  // Three million digits are far past the largest double, about 1.8e308, so the result is
  // infinity.
  const std::string manyDigits(3'000'000, '7');
  EXPECT_TRUE(sameDouble(inf, *decimalTextValue(manyDigits, 0)));
}

// Exact decimal expansions of halfway points between doubles, hundreds of digits long, where the
// last digits decide the rounding: a conversion that keeps fewer digits rounds some of them the
// wrong way.
TEST(DecimalText, HalfwayPointsRoundByTheirLastDigits) {
  const testing::GoldenTable golden("decimal_text.tsv");
  for (const auto& row : golden.rows()) {
    const std::optional<double> value = decimalTextValue(
        golden.field(row, "text"), static_cast<int>(golden.integer(row, "impliedDecimals")));
    ASSERT_TRUE(value.has_value()) << row.label;
    EXPECT_TRUE(sameDouble(golden.real(row, "value"), *value)) << row.label;
  }
}

}  // namespace
}  // namespace insol

namespace insol {
namespace {

// The shortest text follows to_chars to the character, which every build can check. The WebAssembly
// build, whose standard library has no floating-point to_chars, showed the fault ("1e+02 degrees"
// in its messages, where the native build writes 100).
TEST(DecimalText, TheShortestTextByPrintfIsToCharsToTheCharacter) {
  // to_chars takes the shorter of fixed and exponent notation, and fixed on a tie: 100 stays
  // "100", but 1e+08 beats nine digits. These values lie around such changes of notation.
  std::vector<double> values{0.0,
                             -0.0,
                             100.0,
                             1e22,
                             1e21,
                             123456789012.0,
                             0.1,
                             1e-300,
                             5e-324,
                             -1367,
                             360.0,
                             1e+08,
                             0.0001,
                             1e-5,
                             1.5,
                             -2.25e7,
                             1e16,
                             1e17,
                             9007199254740993.0};
  // Every power of two and its neighbours: just above one, the interval of the doubles that
  // read back is wider above than below.
  for (int power = -1074; power <= 1023; ++power) {
    const double two = std::ldexp(1.0, power);
    // All three stay finite over the whole loop: below 2^-1074 comes zero, and 2^1023 still has a
    // double above it.
    values.insert(values.end(), {two, std::nextafter(two, 0.0), std::nextafter(two, HUGE_VAL)});
  }
  // The fixed seed gives the same values on every run, so a failure can be repeated.
  std::mt19937_64 bits(20270103);
  for (int i = 0; i < 200000; ++i) {
    double value = 0.0;
    const std::uint64_t pattern = bits();
    // Taking the 64 random bits as a double reaches every exponent and both signs; patterns that
    // are infinities or NaN are dropped next.
    std::memcpy(&value, &pattern, sizeof value);
    if (std::isfinite(value)) values.push_back(value);
    // The shift leaves 44 bits, so these are whole numbers from -2^43 to 2^43 - 1, each held
    // exactly by a double.
    values.push_back(static_cast<double>(static_cast<std::int64_t>(pattern >> 20) - (1LL << 43)));
    // A 24-bit whole number divided by 2^0 to 2^59 in turn, which gives values with few
    // significant bits at many scales.
    values.push_back(std::ldexp(static_cast<double>(pattern >> 40), -static_cast<int>(i % 60)));
  }
  for (const double value : values) {
    // Both functions append, so each value needs fresh strings.
    std::string expected;
    std::string text;
    appendShortest(expected, value);
    appendShortestByPrintf(text, value);
    // Ends at the first mismatch; the hexadecimal form names the exact double, whichever decimal
    // text is wrong.
    ASSERT_EQ(expected, text) << std::hexfloat << value;
  }
}

}  // namespace
}  // namespace insol
