/*
 * Exercises the parsers that turn option text into epochs, degrees, dates, days, a solar constant
 * and a thread count, and then the check of a whole request. Accepted text is judged by the parsed
 * values, and refused text by the UsageError it raises, which the helper below turns into a
 * string. Where a message is examined from position 0, it must begin with the name of the option
 * at fault. The request rules start from one valid request and break it in a different way for
 * each row.
 */
#include "grid/grid_request.hpp"

#include <gtest/gtest.h>

namespace insol::grid {
namespace {

// Runs the callable and returns the message of its UsageError, or an empty string if nothing is
// thrown, so "" stands for accepted. Any other exception type passes through and fails the calling
// test.
std::string refusal(auto&& parse) {
  try {
    parse();
  } catch (const UsageError& error) {
    return std::string(error.what());
  }
  return "";
}

TEST(GridRequest, ReadsEpochRanges) {
  const struct {
    const char* text;
    // The count includes both ends: -10:-1:3 gives 9 / 3 + 1 = 4 epochs. 64 bits are needed
    // because the last row spans 4294967294 years, more than a 32-bit integer holds.
    std::int64_t first, step, count;
  } rows[] = {
      {"0:0", 0, 1, 1},
      {"-1000:0", -1000, 1, 1001},
      {"-1000:0:10", -1000, 10, 101},
      {"-10:-1:3", -10, 3, 4},
      {"5", 5, 1, 1},
      {"+2:+4", 2, 1, 3},
      {"-2147483648:2147483646:2147483647", -2147483648LL, 2147483647, 3},
  };
  for (const auto& row : rows) {
    const EpochAxis axis = parseEpochs(row.text);
    EXPECT_EQ(row.first, axis.first) << row.text;
    EXPECT_EQ(row.step, axis.step) << row.text;
    EXPECT_EQ(row.count, axis.count) << row.text;
  }
  // Positions count from 0, so at(1) is -10 + 3 = -7.
  EXPECT_EQ(-7, parseEpochs("-10:-1:3").at(1));
  // Besides malformed text, this list holds fractions, exponents, steps of zero or less, and a
  // range running backwards.
  for (const char* text : {"", "1:", ":1", "1:2:3:4", "1.5:2", "a", "0:10:0", "0:10:-1", "10:0",
                           "0:3000000000", "1e3"}) {
    EXPECT_NE("", refusal([&] { parseEpochs(text); })) << text;
  }
  // `--epochs -10:0:3` stopped at -1 without a word.
  EXPECT_EQ(
      "--epochs: the steps of '-10:0:3' reach -1, not 0: give -10:-1:3, or a step that "
      "reaches 0",
      refusal([] { parseEpochs("-10:0:3"); }));
  EXPECT_EQ(0u, refusal([] { parseEpochs("0:10:0"); }).find("--epochs: expected a STEP"));
}

TEST(GridRequest, ReadsDegreeListsAndRangesWithTheirEndPoint) {
  // The list keeps the order in which it was written; it is not sorted.
  EXPECT_EQ((std::vector<double>{65.0, 45.0}), parseDegrees("--latitudes", "65,45", -90.0, 90.0));
  // 180 / 5 + 1 = 37 values, both poles included.
  EXPECT_EQ(37u, parseDegrees("--latitudes", "-90:90:5", -90.0, 90.0).size());
  EXPECT_EQ(90.0, parseDegrees("--latitudes", "-90:90:5", -90.0, 90.0).back());
  const std::vector<double> tenths = parseDegrees("--longitudes", "0:1:0.1", 0.0, 360.0);
  EXPECT_EQ(11u, tenths.size());
  EXPECT_EQ(1.0, tenths.back()) << "the end point itself, not 0.1 * 10 rounded";
  // Unlike an epoch range, a degree range must name its step, so "0:10" is refused. "0:90:1e-9" is
  // well formed but would ask for about ninety billion values.
  for (const char* text : {"95", "-90.5", "0:100:10", "", "65,", "x", "0:10", "0:10:0", "10:0:1",
                           "0:10:-1", "nan", "inf", "0:90:1e-9"}) {
    EXPECT_NE("", refusal([&] { parseDegrees("--latitudes", text, -90.0, 90.0); })) << text;
  }
  EXPECT_EQ(0u, refusal([] {
                  parseDegrees("--latitudes", "95", -90.0, 90.0);
                }).find("--latitudes: expected degrees from -90 to 90"));
  // A negative longitude is refused, not wrapped round to 330.
  EXPECT_EQ(0u, refusal([] {
                  parseDegrees("--longitudes", "-30", 0.0, 360.0);
                }).find("--longitudes: expected degrees from 0 to 360"));
  // A range that did not reach its end, and values given twice, were accepted.
  EXPECT_EQ(
      "--longitudes: the steps of '0:70:30' reach 60, not 70: give 0:60:30, or a step that "
      "reaches 70",
      refusal([] { parseDegrees("--longitudes", "0:70:30", 0.0, 360.0); }));
  EXPECT_EQ("--latitudes: gives 45 twice",
            refusal([] { parseDegrees("--latitudes", "65,45,10,45", -90.0, 90.0); }));
}

TEST(GridRequest, ReadsCalendarDatesAndDaysOfTheFixedCalendar) {
  // A month may be written with one digit, as in 2-28.
  const std::vector<CalendarDate> dates = parseDates("06-21,01-01,12-31,2-28");
  ASSERT_EQ(4u, dates.size());
  EXPECT_EQ(6, dates[0].month);
  EXPECT_EQ(21, dates[0].day);
  EXPECT_EQ(2, dates[3].month);
  EXPECT_EQ(28, dates[3].day);
  for (const char* text : {"13-01", "00-10", "06-31", "06-00", "0621", "06-21-1", "6/21", "",
                           "06-21,", "-06-21", "100-1", "12-31:01-01", "01-01:12-31:0"}) {
    EXPECT_NE("", refusal([&] { parseDates(text); })) << text;
  }
  // A year of days needed 365 strings; Feb 29 was refused without a word on why.
  const std::vector<CalendarDate> year = parseDates("01-01:12-31");
  ASSERT_EQ(365u, year.size());
  // January and February fill 31 + 28 = 59 days, so index 59, counted from 0, is March 1.
  EXPECT_EQ(3, year[59].month);
  EXPECT_EQ(1, year[59].day);
  // 364 / 7 = 52 whole steps, which with the first day makes 53 dates and lands exactly on
  // December 31.
  EXPECT_EQ(53u, parseDates("01-01:12-31:7").size());
  EXPECT_EQ(0u, refusal([] { parseDates("02-29"); })
                    .find("--dates: 02-29 is not a date here: "
                          "the calendar has 365 days"));
  // Duplicates are found across the comma-separated items after ranges are expanded: the June
  // range already holds 06-21, which is day 151 + 21 = 172.
  EXPECT_EQ("--dates: gives 06-21 (day 172) twice",
            refusal([] { parseDates("06-01:06-30,06-21"); }));
  // Steps of 10 from day 1 reach day 361, December 27, and the next would pass day 365.
  EXPECT_EQ(0u, refusal([] { parseDates("01-01:12-31:10"); })
                    .find("--dates: the steps of "
                          "'01-01:12-31:10' reach 12-27"));

  const std::vector<CalendarDate> days = parseDays("1:365");
  ASSERT_EQ(365u, days.size());
  EXPECT_EQ(12, days.back().month);
  EXPECT_EQ(31, days.back().day);
  // Days also keep their written order. Day 80 is 59 + 21, hence March 21.
  const std::vector<CalendarDate> two = parseDays("172,80");
  EXPECT_EQ(6, two[0].month);
  EXPECT_EQ(21, two[0].day);
  EXPECT_EQ(3, two[1].month);
  EXPECT_EQ(21, two[1].day);
  // A plus sign is refused here, although parseEpochs accepts one.
  for (const char* text : {"0", "366", "1:365:0", "10:1", "x", "1.5", "+5", "1,1"}) {
    EXPECT_NE("", refusal([&] { parseDays(text); })) << text;
  }
}

TEST(GridRequest, ChecksTheRulesBetweenOptions) {
  // The valid starting point: one latitude and one longitude, with everything else left at its
  // default. It must pass, or the refusals below would prove nothing about their own change.
  GridRequest insolation;
  insolation.latitudes = {65.0};
  insolation.longitudes = {90.0};
  EXPECT_EQ("", refusal([&] { checkRequest(insolation); }));

  const struct {
    void (*change)(GridRequest&);
    const char* option;
  } rows[] = {
      {[](GridRequest& r) { r.latitudes.clear(); }, "--latitudes"},
      {[](GridRequest& r) { r.longitudes.clear(); }, "--longitudes"},
      {[](GridRequest& r) {
         // The longitudes are still set, so this gives dates and longitudes together.
         r.dates = {{6, 21}};
       },
       "--dates"},
      {[](GridRequest& r) { r.elements = true; }, "--latitudes"},
      {[](GridRequest& r) { r.format = OutputFormat::netcdf; }, "--output"},
      {[](GridRequest& r) { r.threads = 0; }, "--threads"},
      {[](GridRequest& r) { r.threads = maximumThreads + 1; }, "--threads"},
      {[](GridRequest& r) { r.float32 = true; }, "--float32"},
      {[](GridRequest& r) { r.deflate = 1; }, "--deflate"},
      {[](GridRequest& r) {
         // Format and output are set as well, so that the level of 10 is what gets refused and not
         // the absence of a netCDF file.
         r.format = OutputFormat::netcdf;
         r.output = "x.nc";
         r.deflate = 10;
       },
       "--deflate"},
      {[](GridRequest& r) { r.wrapTrueLongitude = true; }, "--wrap-true-longitude"},
      {[](GridRequest& r) {
         r.format = OutputFormat::netcdf;
         r.output = "x.nc";
         r.timeAxis = TimeAxis::calendar;
       },
       "--time-axis"},
      {[](GridRequest& r) {
         r.format = OutputFormat::netcdf;
         r.output = "x.nc";
         r.timeAxis = TimeAxis::calendar;
         // Swapping the longitudes for a date gets past the previous row's conflict, leaving the
         // two epochs as the reason for refusal.
         r.longitudes.clear();
         r.dates = {{6, 21}};
         r.epochs.count = 2;
       },
       "--time-axis"},
  };
  for (const auto& row : rows) {
    // A fresh copy for each row keeps one change from leaking into the next.
    GridRequest request = insolation;
    row.change(request);
    // An accepted request gives an empty message, in which find returns npos, so this fails for a
    // missing refusal as well as for the wrong option.
    EXPECT_EQ(0u, refusal([&] { checkRequest(request); }).find(row.option)) << row.option;
  }
}

// Numbers with two signs, hexadecimal numbers, infinities and out-of-range counts were accepted.
TEST(GridRequest, NumbersWithTwoSignsOrHexadecimalDigitsAreRefused) {
  const struct {
    const char* option;
    // Lambdas without captures convert to this pointer type, which lets parsers with different
    // parameters share one table.
    void (*parse)(const char*);
    const char* text;
  } refused[] = {
      {"--epochs", [](const char* t) { parseEpochs(t); }, "+-5"},
      {"--epochs", [](const char* t) { parseEpochs(t); }, "-+5:0"},
      {"--epochs", [](const char* t) { parseEpochs(t); }, "0x10"},
      {"--epochs", [](const char* t) { parseEpochs(t); }, " 5"},
      {"--latitudes", [](const char* t) { parseDegrees("--latitudes", t, -90.0, 90.0); }, "+-5"},
      {"--latitudes", [](const char* t) { parseDegrees("--latitudes", t, -90.0, 90.0); }, "0x10"},
      {"--longitudes", [](const char* t) { parseDegrees("--longitudes", t, 0.0, 360.0); }, "--5"},
      {"--dates", [](const char* t) { parseDates(t); }, "+6-+2"},
      {"--dates", [](const char* t) { parseDates(t); }, "06-+2"},
      {"--solar-constant", [](const char* t) { parseSolarConstant(t); }, "0x10"},
      {"--solar-constant", [](const char* t) { parseSolarConstant(t); }, "+-1361"},
      {"--solar-constant", [](const char* t) { parseSolarConstant(t); }, "-1367"},
      {"--solar-constant", [](const char* t) { parseSolarConstant(t); }, "0"},
      {"--solar-constant", [](const char* t) { parseSolarConstant(t); }, "inf"},
      {"--solar-constant", [](const char* t) { parseSolarConstant(t); }, "1e400"},
      {"--threads", [](const char* t) { parseThreads(t); }, "0x10"},
      {"--threads", [](const char* t) { parseThreads(t); }, "+4"},
      {"--threads", [](const char* t) { parseThreads(t); }, "0"},
      {"--threads", [](const char* t) { parseThreads(t); }, "257"},
      {"--threads", [](const char* t) { parseThreads(t); }, "4294967295"},
  };
  for (const auto& row : refused) {
    EXPECT_EQ(0u, refusal([&] { row.parse(row.text); }).find(row.option)) << row.text;
  }
  // The accepted neighbours of the refused forms: a single sign is fine for a solar constant or an
  // epoch, and 256 threads pass where 257 do not.
  EXPECT_EQ(1361.0, parseSolarConstant("1361"));
  EXPECT_EQ(1.5, parseSolarConstant("+1.5"));
  EXPECT_EQ(256u, parseThreads("256"));
  EXPECT_EQ(-5, parseEpochs("-5").first);
  EXPECT_EQ(5, parseEpochs("+5").first);
}

}  // namespace
}  // namespace insol::grid
