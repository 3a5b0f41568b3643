// The texts of insol-grid's options: their forms are read here; what the values may be is the
// request's rule (tests/kernel/request_test.cpp).
#include "tools/grid/option_text.hpp"

#include <gtest/gtest.h>

#include "io/errors.hpp"

namespace insol::grid {
namespace {

// Runs the call and returns the message of the UsageError or RequestError it throws, or "" if the
// text was accepted. EXPECT_NE("", ...) therefore asks only that the text is refused, not why. An
// exception of another type passes through and fails the test.
std::string refusal(auto&& parse) {
  try {
    parse();
  } catch (const UsageError& error) {
    return std::string(error.what());
  } catch (const RequestError& error) {
    return std::string(error.what());
  }
  return "";
}

// Turns epochs into plain doubles so that whole lists can be compared with ==, exactly and in
// order.
std::vector<double> kyr(const std::vector<Epoch>& epochs) {
  std::vector<double> values;
  for (const Epoch epoch : epochs)
    values.push_back(epoch.kyr());
  return values;
}

TEST(OptionText, ReadsEpochListsAndRangesAtAnyDecimalStep) {
  EXPECT_EQ((std::vector<double>{0.0}), kyr(parseEpochs("0:0")));
  // Without a third part the step is 1, and both ends count: 1000 steps give 1001 epochs.
  EXPECT_EQ(1001u, parseEpochs("-1000:0").size());
  EXPECT_EQ(101u, parseEpochs("-1000:0:10").size());
  EXPECT_EQ((std::vector<double>{-10, -7, -4, -1}), kyr(parseEpochs("-10:-1:3")));
  EXPECT_EQ((std::vector<double>{5}), kyr(parseEpochs("+5")));
  EXPECT_EQ((std::vector<double>{2, 3, 4}), kyr(parseEpochs("+2:+4")));
  // A list keeps the order it was given in, here running back in time.
  EXPECT_EQ((std::vector<double>{0, -6, -21, -127}), kyr(parseEpochs("0,-6,-21,-127")));
  // A transient run needs yearly or decadal epochs, and a range takes them at any decimal step,
  // each the double nearest its decimal, not an accumulation of rounded steps; -21:0:0.01 showed
  // the fault (whole thousands of years only).
  const std::vector<double> decades = kyr(parseEpochs("-21:0:0.01"));
  // 21 / 0.01 = 2100 steps, so 2101 epochs. Element 2093 is -21 + 20.93 = -0.07, and the
  // comparisons are exact, so a sum of rounded steps would not do.
  ASSERT_EQ(2101u, decades.size());
  EXPECT_EQ(-20.99, decades[1]);
  EXPECT_EQ(-0.07, decades[2093]);
  EXPECT_EQ(0.0, decades.back());
  EXPECT_EQ((std::vector<double>{-0.3, -0.2, -0.1}), kyr(parseEpochs("-0.3:-0.1:0.1")));
  for (const char* text : {"", "1:", ":1", "1:2:3:4", "a", "0:10:0", "0:10:-1", "10:0", "+-5",
                           "-+5:0", "0x10", " 5", "nan", "inf"}) {
    EXPECT_NE("", refusal([&] { parseEpochs(text); })) << text;
  }
  // A range whose steps miss its end is refused, naming where they reach; `--epochs -10:0:3` showed
  // the fault (a stop at -1 without a word).
  EXPECT_EQ(
      "--epochs: the steps of '-10:0:3' reach -1, not 0: give -10:-1:3, or a step that "
      "reaches 0",
      refusal([] { parseEpochs("-10:0:3"); }));
  // Three steps of 0.3 from -1 reach -0.1 and a fourth would pass 0. The message has to show -0.1
  // as a short decimal, without the rounding of binary arithmetic.
  EXPECT_EQ(
      "--epochs: the steps of '-1:0:0.3' reach -0.1, not 0: give -1:-0.1:0.3, or a step that "
      "reaches 0",
      refusal([] { parseEpochs("-1:0:0.3"); }));
  // A range of four billion epochs is refused; it showed the fault (an axis of four billion
  // epochs).
  EXPECT_EQ(0u,
            refusal([] { parseEpochs("-2000000:2000000"); }).find("--epochs: expected at most"));
}

TEST(OptionText, ReadsNumberListsAndRangesWithTheirEndPoint) {
  EXPECT_EQ((std::vector<double>{65.0, 45.0}), parseNumbers("--latitudes", "65,45"));
  EXPECT_EQ(37u, parseNumbers("--latitudes", "-90:90:5").size());
  EXPECT_EQ(90.0, parseNumbers("--latitudes", "-90:90:5").back());
  // Adding 0.1 ten times in doubles gives 0.9999999999999999, which the exact comparison with 1.0
  // below would catch.
  const std::vector<double> tenths = parseNumbers("--longitudes", "0:1:0.1");
  EXPECT_EQ(11u, tenths.size());
  EXPECT_EQ(1.0, tenths.back()) << "the end point itself, not 0.1 * 10 rounded";
  EXPECT_EQ((std::vector<double>{95.0, 45.0, 95.0}), parseNumbers("--latitudes", "95,45,95"))
      << "values are the request's to refuse";
  // "0:10" is refused here although epochs and hours take it: a range of these numbers must name
  // its step. "0:90:1e-9" would stand for 90 billion values.
  for (const char* text : {"", "65,", "x", "0:10", "0:10:0", "10:0:1", "0:10:-1", "nan", "inf",
                           "0:90:1e-9", "+-5", "0x10", "--5"}) {
    EXPECT_NE("", refusal([&] { parseNumbers("--latitudes", text); })) << text;
  }
  // A range that does not reach its end is refused; 0:70:30 showed the fault (accepted).
  EXPECT_EQ(
      "--longitudes: the steps of '0:70:30' reach 60, not 70: give 0:60:30, or a step that "
      "reaches 70",
      refusal([] { parseNumbers("--longitudes", "0:70:30"); }));
  EXPECT_EQ((std::vector<double>{6, 7, 8}), parseHours("6:8"));
}

// Every notation is read as the decimal it is, and a step that misses the end by any amount is
// refused, as 0:1:2 is. --epochs 0:1:1e9 showed the fault (one row, at 1), and so did
// --latitudes=-90:90:1e12 (one at 90): a step in an exponent's notation was read as a double and
// allowed to miss the end by a billionth of itself.
TEST(OptionText, AStepThatMissesTheEndIsRefusedInAnyNotation) {
  const struct {
    const char* text;
    const char* refusal;
  } missing[] = {
      {"0:1:1e9", "--latitudes: the steps of '0:1:1e9' reach 0, not 1"},
      {"-90:90:1e12", "--latitudes: the steps of '-90:90:1e12' reach -90, not 90"},
      {"0:1:0.3333333333333333",
       "--latitudes: the steps of '0:1:0.3333333333333333' reach 0.9999999999999999, not 1"},
      {"0:1e0:3e-1", "--latitudes: the steps of '0:1e0:3e-1' reach 0.9, not 1"},
      {"0:1:0.1234567890123456789012345678901234567",
       "--latitudes: expected FIRST:LAST:STEP of at most 36 digits"},
      // Ends that round to the same double but run backwards are refused; they showed the fault (an
      // empty axis).
      {"0.30000000000000001:0.3:0.00000000000000001",
       "--latitudes: expected FIRST <= LAST, got '0.30000000000000001:0.3:0.00000000000000001'"},
  };
  for (const auto& row : missing) {
    EXPECT_EQ(0u, refusal([&] { parseNumbers("--latitudes", row.text); }).find(row.refusal))
        << row.text << ": " << refusal([&] { parseNumbers("--latitudes", row.text); });
  }
  const struct {
    const char* text;
    std::vector<double> values;
  } reaching[] = {
      {"-2:0:1e0", {-2.0, -1.0, 0.0}},
      {"0:1e-3:2.5e-4", {0.0, 0.00025, 0.0005, 0.00075, 0.001}},
      {"1e2:3E2:1e2", {100.0, 200.0, 300.0}},
      {"0:0.3:0.1", {0.0, 0.1, 0.2, 0.3}},
  };
  for (const auto& row : reaching) {
    EXPECT_EQ(row.values, parseNumbers("--latitudes", row.text)) << row.text;
  }
}

TEST(OptionText, ReadsCalendarDatesAndDaysOfTheFixedCalendar) {
  const std::vector<CalendarDate> dates = parseDates("06-21,01-01,12-31,2-28");
  ASSERT_EQ(4u, dates.size());
  EXPECT_EQ(6, dates[0].month);
  EXPECT_EQ(21, dates[0].day);
  EXPECT_EQ(2, dates[3].month);
  EXPECT_EQ(28, dates[3].day);
  // A date has no sign, and a range may not run backwards. 02-29 is refused because the calendar
  // has 365 days in each year.
  for (const char* text : {"0621", "06-21-1", "6/21", "", "06-21,", "-06-21", "100-1",
                           "12-31:01-01", "01-01:12-31:0", "+6-+2", "06-+2", "02-29:03-01"}) {
    EXPECT_NE("", refusal([&] { parseDates(text); })) << text;
  }
  // A year of days is the one range 01-01:12-31; it showed the fault (365 strings).
  const std::vector<CalendarDate> year = parseDates("01-01:12-31");
  // Element 59 follows the 31 days of January and the 28 of February, so it is 1 March.
  ASSERT_EQ(365u, year.size());
  EXPECT_EQ(3, year[59].month);
  EXPECT_EQ(1, year[59].day);
  EXPECT_EQ(53u, parseDates("01-01:12-31:7").size());
  // From day 1, 36 steps of 10 reach day 361, which is 27 December; the next would pass day 365.
  // Weekly steps do fit: 364 / 7 = 52 steps, 53 dates.
  EXPECT_EQ(0u, refusal([] {
                  parseDates("01-01:12-31:10");
                }).find("--dates: the steps of '01-01:12-31:10' reach 12-27"));

  const std::vector<CalendarDate> days = parseDays("1:365");
  ASSERT_EQ(365u, days.size());
  EXPECT_EQ(12, days.back().month);
  EXPECT_EQ(31, days.back().day);
  // Days count from 1. Day 172 is 151 days to the end of May plus 21, so 21 June; day 80 is 59
  // plus 21, so 21 March. The order given is kept.
  const std::vector<CalendarDate> two = parseDays("172,80");
  EXPECT_EQ(6, two[0].month);
  EXPECT_EQ(21, two[0].day);
  EXPECT_EQ(3, two[1].month);
  EXPECT_EQ(21, two[1].day);
  for (const char* text : {"0", "366", "1:365:0", "10:1", "x", "1.5", "+5"}) {
    EXPECT_NE("", refusal([&] { parseDays(text); })) << text;
  }
}

TEST(OptionText, ReadsNumbersWithOneSignAndNoHexadecimalDigits) {
  EXPECT_EQ(1361.0, parseReal("--solar-constant", "1361", "expected"));
  EXPECT_EQ(1.5, parseReal("--solar-constant", "+1.5", "expected"));
  EXPECT_EQ(-5.0, parseReal("--solar-constant", "-5", "expected"));
  // The third argument is the wording put between the option's name and ", got", so the plain word
  // "expected" is enough to test it. 1e400 is beyond the range of a double and is refused, not
  // turned into infinity.
  for (const char* text : {"0x10", "+-1361", "inf", "1e400", ""}) {
    EXPECT_EQ(0u, refusal([&] {
                    parseReal("--solar-constant", text, "expected");
                  }).find("--solar-constant: expected, got"))
        << text;
  }
  EXPECT_EQ(256, parseWholeNumber("--threads", "256"));
  // Unlike a real number, a whole number takes no sign, not even a plus. The last text is too
  // large for 64 bits and must be refused, not wrapped round.
  for (const char* text : {"0x10", "+4", "-1", "", "99999999999999999999"}) {
    EXPECT_NE("", refusal([&] { parseWholeNumber("--threads", text); })) << text;
  }
  const std::vector<LongitudeInterval> between = parseBetween("0:90,350:380");
  ASSERT_EQ(2u, between.size());
  // The end stays 380 and is not folded to 20, which would put it before the start at 350.
  EXPECT_EQ(380.0, between[1].end);
  EXPECT_NE("", refusal([] { parseBetween("0:90:180"); }));
  EXPECT_EQ(Interpolation::cubic, parseInterpolation("cubic"));
  EXPECT_NE("", refusal([] { parseInterpolation("spline"); }));
  EXPECT_EQ(9, parseDeflate("9"));
  EXPECT_NE("", refusal([] { parseDeflate("10"); }));
}

}  // namespace
}  // namespace insol::grid
