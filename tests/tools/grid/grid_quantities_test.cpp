// insol-grid's quantities over the year and through the day, run as a user runs them: their
// columns, their numbers against the library's, and the option rules that go with them.
#include <charconv>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "astro/coefficient_file.hpp"
#include "astro/orbital_elements.hpp"
#include "insol/insol.hpp"
#include "support/default_sandbox.hpp"
#include "support/grid_run.hpp"
#include "support/program_run.hpp"

namespace insol {
namespace {

using testing::grid;
using testing::point;
using testing::with;

using testing::DefaultSandbox;
using testing::ProgramResult;
using testing::splitLines;

// Splits a CSV row at each comma and keeps empty fields, so "a,,b" gives "a", "" and "b", and a
// line without a comma gives one field. Column indexes in the tests therefore match the header's
// positions. Quotes get no special treatment, so a quoted field holding a comma would be cut in
// two.
std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> result;
  std::size_t start = 0;
  // The condition both finds the next comma and tests for it; `start` then moves just past that
  // comma. When no comma is left, the loop ends with `start` at the last field, which the push
  // after the loop adds.
  for (std::size_t comma; (comma = line.find(',', start)) != std::string::npos; start = comma + 1)
    result.push_back(line.substr(start, comma - start));
  result.push_back(line.substr(start));
  return result;
}

// Reads the number at the start of the text with std::from_chars, which ignores the locale and
// rounds to the nearest double. Text written with enough digits thus gives back the very double it
// came from, which the exact comparisons below rely on. Text that does not start with a number
// leaves the result at 0, so pass numeric columns only.
double number(const std::string& text) {
  double value = 0.0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// Loads the coefficient file on the first call and keeps it in a function-local static, so later
// calls return the same tables and the reference stays valid while tests run. The expected values
// come from these tables, so bit equality needs the tool to work from the same coefficients.
const CoefficientTables& tables() {
  static const CoefficientTables loaded = loadCoefficientFile(INSOL_DEFAULT_COEFFICIENTS);
  return loaded;
}

// Each quantity's rows: the header the users' scripts read, and every number the library's, to
// the bit, whatever the thread count.
TEST(GridQuantities, EachQuantityWritesTheLibrarysNumbersUnderItsHeader) {
  DefaultSandbox sandbox;
  // Two epochs, -10 and 0 kyr, times three latitudes make six points per quantity. The two arrays
  // below repeat these values in the same order, and all three must change together.
  const std::vector<std::string> axes{"--epochs", "-10:0:10", "--latitudes", "-80,0,65"};
  // computeOrbitalElements takes years, while --epochs takes thousands of years: -10 on the
  // command line is -10000.0 here.
  const OrbitYear years[] = {OrbitYear(computeOrbitalElements(tables(), -10000.0)),
                             OrbitYear(computeOrbitalElements(tables(), 0.0))};
  const double latitudes[] = {-80.0, 0.0, 65.0};
  // The order inside `options` matters: the checks below read the quantity's name from options[1],
  // and options[2] tells the months of a mean from its --between intervals.
  const struct {
    std::vector<std::string> options;
    const char* header;
    // Rows for one epoch and latitude: 12 for the calendar months, 2 for two intervals or two
    // hours, otherwise 1.
    std::size_t rowsPerPoint;
  } quantities[] = {
      {{"--quantity", "annual"}, "epoch_kyr,latitude_deg,annual_mean_insolation_w_m2", 1},
      {{"--quantity", "mean", "--months", "calendar"},
       "epoch_kyr,latitude_deg,interval,start_true_longitude_deg,end_true_longitude_deg,"
       "duration_days,mean_insolation_w_m2",
       12},
      {{"--quantity", "mean", "--between", "350:380,0:90"},
       "epoch_kyr,latitude_deg,interval,start_true_longitude_deg,end_true_longitude_deg,"
       "duration_days,mean_insolation_w_m2",
       2},
      {{"--quantity", "caloric"},
       "epoch_kyr,latitude_deg,caloric_summer_gj_m2,caloric_winter_gj_m2,threshold_w_m2",
       1},
      {{"--quantity", "threshold", "--threshold", "300"},
       "epoch_kyr,latitude_deg,threshold_w_m2,energy_above_gj_m2,days_above",
       1},
      {{"--quantity", "instantaneous", "--dates", "06-21", "--hours", "6,12"},
       "epoch_kyr,latitude_deg,month,day,true_longitude_deg,hour_angle_deg,insolation_w_m2,"
       "cos_zenith",
       2},
  };
  for (const auto& quantity : quantities) {
    std::vector<std::string> arguments = axes;
    arguments.insert(arguments.end(), quantity.options.begin(), quantity.options.end());
    const ProgramResult result = grid(sandbox, arguments);
    ASSERT_EQ(0, result.status) << result.errors;
    // Added only after the first run, so that run uses the tool's default thread count and this
    // one a single thread. The two outputs must be the same text.
    arguments.insert(arguments.end(), {"--threads", "1"});
    EXPECT_EQ(result.console, grid(sandbox, arguments).console) << quantity.header;
    const std::vector<std::string> lines = splitLines(result.console);
    // One header plus 2 epochs times 3 latitudes times the rows per point, for example 1 + 6 * 12
    // = 73 lines for the calendar months. It has to be an ASSERT, because the loops below index
    // `lines` without a bounds check.
    ASSERT_EQ(1 + 2 * 3 * quantity.rowsPerPoint, lines.size()) << quantity.header;
    EXPECT_EQ(quantity.header, lines[0]);
    // Starts past the header and runs on across all three loops, while `k` restarts at each point.
    // The nesting therefore fixes the expected row order: epoch outermost, then latitude, then the
    // rows of the point.
    std::size_t line = 1;
    for (const OrbitYear& year : years) {
      for (const double latitude : latitudes) {
        for (std::size_t k = 0; k < quantity.rowsPerPoint; ++k, ++line) {
          const std::vector<std::string> row = fields(lines[line]);
          EXPECT_EQ(latitude, number(row[1]));
          const std::string& name = quantity.options[1];
          if (name == "annual") {
            // EXPECT_EQ on doubles allows no tolerance, so the CSV text must carry every digit
            // needed to read the same double back.
            EXPECT_EQ(year.annualMean(Latitude(latitude)), number(row[2]));
          } else if (name == "mean" && quantity.options[2] == "--months") {
            // `k` serves as the month index from 0 for January, both into the library's months and
            // into the names below.
            const IntervalInsolation month = year.calendarMonths(Latitude(latitude))[k];
            const char* const names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
            EXPECT_EQ(names[k], row[2]);
            EXPECT_EQ(month.startLongitude, number(row[3]));
            EXPECT_EQ(month.durationDays, number(row[5]));
            EXPECT_EQ(month.meanInsolation, number(row[6]));
          } else if (name == "mean") {
            // The rows follow the order of the --between list, not the order of longitude: 350:380
            // comes first, then 0:90.
            const double start = k == 0 ? 350.0 : 0.0;
            const double end = k == 0 ? 380.0 : 90.0;
            // The label joins the ends with a dash where the option has a colon, and it keeps 380
            // as given rather than folding it to 20.
            EXPECT_EQ(k == 0 ? "350-380" : "0-90", row[2]);
            const IntervalInsolation interval =
                year.interval(Latitude(latitude), TrueLongitude(start), TrueLongitude(end));
            EXPECT_EQ(interval.durationDays, number(row[5]));
            EXPECT_EQ(interval.meanInsolation, number(row[6]));
          } else if (name == "caloric") {
            const CaloricHalfYears halves = year.caloricHalfYears(Latitude(latitude));
            EXPECT_EQ(halves.summerEnergy, number(row[2]));
            EXPECT_EQ(halves.winterEnergy, number(row[3]));
            EXPECT_EQ(halves.threshold, number(row[4]));
          } else if (name == "threshold") {
            // The 300.0 repeats the --threshold given in the options above; a change to one needs
            // the same change to the other.
            const ThresholdInsolation above = year.aboveThreshold(Latitude(latitude), 300.0);
            EXPECT_EQ(300.0, number(row[2]));
            EXPECT_EQ(above.energy, number(row[3]));
            EXPECT_EQ(above.days, number(row[4]));
          } else {
            // The longitude of 21 June depends on the orbit, so it is worked out anew for each
            // epoch rather than written as a constant.
            const double longitude = trueLongitude(year.orbit(), {6, 21}).degrees();
            const InstantInsolation instant =
                instantaneousInsolation(year.orbit(), Latitude(latitude), TrueLongitude(longitude),
                                        HourAngle::atSolarTime(k == 0 ? 6.0 : 12.0));
            EXPECT_EQ(longitude, number(row[4]));
            // The hour angle counts 15 degrees per hour from solar noon: 6 h gives (6 - 12) * 15 =
            // -90, and 12 h gives 0.
            EXPECT_EQ(k == 0 ? -90.0 : 0.0, number(row[5]));
            EXPECT_EQ(instant.insolation, number(row[6]));
            EXPECT_EQ(instant.cosZenith, number(row[7]));
          }
        }
      }
    }
  }
}

// Each option goes with its quantity, and each quantity gets what it needs.
TEST(GridQuantities, OptionsOutsideTheirQuantityAreRefused) {
  DefaultSandbox sandbox;
  const struct {
    std::vector<std::string> arguments;
    // The message's beginning after the "insol-grid: " prefix. Some rows give only its first
    // words, which is enough to tell which option is blamed and which rule refused it.
    const char* start;
  } rows[] = {
      {{"--quantity", "monthly"}, "--quantity: expected daily, annual, mean"},
      {{"--quantity", "mean"},
       "--months, --seasons, --between or --days: expected one of them for --quantity mean"},
      {{"--quantity", "mean", "--months", "lunar"}, "--months: expected calendar or celestial"},
      {{"--quantity", "mean", "--seasons", "--between", "0:90"},
       "--seasons: expected one of --months, --seasons or --between"},
      {{"--quantity", "mean", "--between", "90:0"},
       "--between: expected intervals A:B of true longitude with A < B <= A + 360"},
      {{"--quantity", "mean", "--between", "0:400"}, "--between: expected intervals A:B"},
      {{"--quantity", "mean", "--between", "0:90,0:90"}, "--between: gives 0:90 twice"},
      {{"--quantity", "annual", "--months", "calendar"}, "--months: applies to --quantity mean"},
      {{"--quantity", "annual", "--seasons"}, "--seasons: applies to --quantity mean"},
      {{"--quantity", "annual", "--longitudes", "90"},
       "--longitudes: not used with --quantity annual, which takes the whole year"},
      {{"--quantity", "caloric", "--threshold", "300"},
       "--threshold: applies to --quantity threshold"},
      {{"--quantity", "threshold", "--threshold", "lots"}, "--threshold: expected a number"},
      {{"--quantity", "instantaneous", "--longitudes", "90"},
       "--hours: expected --hours (local solar times), --hour-angles or --utc-hours for "
       "--quantity instantaneous"},
      {{"--quantity", "instantaneous", "--hours", "0:25", "--longitudes", "90"},
       "--hours: expected local solar times within 0 to 24 hours, got 25"},
      {{"--quantity", "instantaneous", "--hours", "6", "--hour-angles", "0", "--longitudes", "90"},
       "--hour-angles: expected either --hours or --hour-angles"},
      {{"--quantity", "daily", "--hours", "6", "--longitudes", "90"},
       "--hours: applies to --quantity instantaneous"},
      {{"--quantity", "annual", "--elements"}, "--elements: writes the orbital elements"},
      {{"--quantity", "annual", "--time-axis", "calendar", "--format", "netcdf", "--output",
        "a.nc"},
       "--time-axis: a calendar time axis takes --dates of the daily or instantaneous "
       "insolation, or --months calendar or --days of a mean"},
      {{"--quantity", "instantaneous", "--longitudes", "90", "--hours", "12", "--plot", "i.svg"},
       "--plot: draws the daily insolation and the quantities over the year"},
      // Accepted and ignored: options that change nothing where they were given.
      {{"--longitudes", "90", "--reference-year", "1950"},
       "--reference-year: numbers the model years, which matter to the time axis of --format "
       "netcdf and to the dates of --calendar proleptic_gregorian: no value here depends on "
       "them"},
      {{"--longitudes", "90", "--calendar", "proleptic_gregorian", "--reference-year", "4"},
       "--reference-year: numbers the model years"},
      {{"--dates", "06-21", "--reference-year", "1950"}, "--reference-year: numbers"},
      {{"--longitudes", "90", "--calendar", "360_day"},
       "--calendar: applies to the dates of --dates, --months calendar and --days, and to the "
       "time axis of --format netcdf: no value here depends on it"},
      {{"--quantity", "annual", "--calendar", "proleptic_gregorian", "--equinox", "03-20T12:00"},
       "--calendar: applies to the dates"},
      {{"--quantity", "mean", "--seasons", "--calendar", "360_day"}, "--calendar: applies to"},
      {{"--elements", "--float32", "--format", "netcdf", "--output", "e.nc"},
       "--float32: applies to the grid's values: the orbital elements of --elements are stored "
       "as doubles, uncompressed"},
      {{"--elements", "--deflate", "4", "--format", "netcdf", "--output", "e.nc"},
       "--deflate: applies to the grid's values"},
  };
  for (const auto& row : rows) {
    // Every row gets a latitude, so the refusal comes from the options under test and not from a
    // missing axis.
    std::vector<std::string> arguments{"--latitudes", "65"};
    arguments.insert(arguments.end(), row.arguments.begin(), row.arguments.end());
    const ProgramResult result = grid(sandbox, arguments);
    EXPECT_EQ(2, result.status) << row.start << ": " << result.errors;
    // A position of 0 means the errors begin with this message, so nothing, not even a warning,
    // may come before it.
    EXPECT_EQ(0u, result.errors.find(std::string("insol-grid: ") + row.start))
        << row.start << ": " << result.errors;
    EXPECT_EQ("", result.console);
  }
  // One check after the loop covers all rows, including those that name an --output or --plot
  // file: the sandbox still holds only its own coefficient file.
  EXPECT_EQ((std::vector<std::string>{"INSOL.IN"}), sandbox.names()) << "nothing written";
}

// In CSV the model year sets the leap years of the proleptic Gregorian calendar's dates: January
// at 65N reads 11.478 W/m2 in model year 1 and 10.684 in the leap year 4.
TEST(GridQuantities, TheReferenceYearSetsTheLeapYearsOfGregorianDatesInCsv) {
  DefaultSandbox sandbox;
  // Returns the last line of the output, which is the data row for the single latitude and date.
  // The status check is an EXPECT because a failing ASSERT returns without a value, which a lambda
  // that returns a string cannot do.
  const auto row = [&](const char* year) {
    const ProgramResult result =
        grid(sandbox, {"--latitudes", "65", "--dates", "01-15", "--calendar", "proleptic_gregorian",
                       "--reference-year", year});
    EXPECT_EQ(0, result.status) << result.errors;
    return splitLines(result.console).back();
  };
  // The two calls differ only in the reference year.
  EXPECT_NE(row("1"), row("4"));
}

// NetCDF coordinates out of order are refused, as the CF rule that coordinates are monotonic asks.
// A coordinate given in no order (65,45,70) showed the fault, and so did a calendar time axis that
// goes back in time (12-21 before 06-21), a time series that runs backwards in CDO.
TEST(GridQuantities, NetcdfCoordinatesOutOfOrderAreRefused) {
  DefaultSandbox sandbox;
  // In the last row, 0:24:12 gives the hours 0, 12 and 24. On a calendar time axis, hour 24 of day
  // 1 is the same instant as hour 0 of day 2, so the times would not strictly increase.
  const struct {
    std::vector<std::string> arguments;
    const char* start;
  } rows[] = {
      {{"--latitudes", "65,45,70", "--longitudes", "90"}, "--latitudes: expected values"},
      {{"--latitudes", "65", "--longitudes", "90,0,180"}, "--longitudes: expected values"},
      {{"--latitudes", "65", "--dates", "12-21,06-21", "--epochs", "0", "--time-axis", "calendar"},
       "--dates: expected dates in the order of the year"},
      {{"--latitudes", "65", "--days", "1:2", "--epochs", "0", "--quantity", "instantaneous",
        "--hours", "0:24:12", "--time-axis", "calendar"},
       "--hours: expected less than a day"},
  };
  for (const auto& row : rows) {
    std::vector<std::string> arguments = row.arguments;
    // Every row is sent to NetCDF, since the order rules under test belong to that format's
    // coordinates.
    arguments.insert(arguments.end(), {"--format", "netcdf", "--output", "g.nc"});
    const ProgramResult result = grid(sandbox, arguments);
    EXPECT_EQ(2, result.status) << row.start << ": " << result.errors;
    EXPECT_EQ(0u, result.errors.find(std::string("insol-grid: ") + row.start))
        << row.start << ": " << result.errors;
  }
  // Decreasing latitudes are a monotonic coordinate, and CSV takes any order.
  EXPECT_EQ(0, grid(sandbox, {"--latitudes", "65,45", "--longitudes", "90", "--format", "netcdf",
                              "--output", "g.nc"})
                   .status);
  // These are the latitudes and longitude of the first refused row, so the format alone makes the
  // difference.
  EXPECT_EQ(0, grid(sandbox, {"--latitudes", "65,45,70", "--longitudes", "90"}).status);
}

}  // namespace
}  // namespace insol
