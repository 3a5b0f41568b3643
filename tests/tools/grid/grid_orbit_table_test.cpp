// insol-grid on an orbit table, run as a user runs it: the series' own elements read back give the
// series' grid to the bit, a table far beyond the series' range drives every quantity, and the
// option rules of --orbit-table.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/constants.hpp"
#include "common/decimal_text.hpp"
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

// What --elements writes at every thousand years, read back with either interpolation, gives
// every quantity exactly as the series do at those epochs.
TEST(GridOrbitTable, TheSeriesElementsReadBackGiveTheSeriesGridToTheBit) {
  DefaultSandbox sandbox;
  const ProgramResult written =
      grid(sandbox, {"--elements", "--epochs", "-1000:1000", "--output", "elements.csv"});
  ASSERT_EQ(written.status, 0) << written.errors;
  const std::vector<std::vector<std::string>> requests{
      {"--epochs", "-1000:1000", "--latitudes", "-90:90:15", "--longitudes", "0:330:30"},
      {"--epochs", "-1000:998:37", "--latitudes", "-80,65", "--dates", "01-01,06-21,12-31"},
      {"--epochs", "-1000:998:37", "--latitudes", "-90:90:30", "--quantity", "annual"},
      {"--epochs", "-999:999:222", "--latitudes", "65", "--quantity", "caloric"},
      {"--epochs", "-1000:0:100", "--latitudes", "65", "--quantity", "mean", "--months",
       "calendar"},
  };
  for (const std::vector<std::string>& request : requests) {
    SCOPED_TRACE(request[1] + " " + request.back());
    const ProgramResult series = grid(sandbox, request);
    ASSERT_EQ(series.status, 0) << series.errors;
    for (const char* interpolation : {"linear", "cubic"}) {
      std::vector<std::string> fromTable = request;
      fromTable.insert(fromTable.end(),
                       {"--orbit-table", "elements.csv", "--interpolation", interpolation});
      const ProgramResult table = grid(sandbox, fromTable);
      ASSERT_EQ(table.status, 0) << table.errors;
      EXPECT_EQ(table.console, series.console) << interpolation;
      EXPECT_EQ(table.errors, "");
    }
  }
}

// A smooth made-up orbit over -5 Myr to 0, every 2 kyr, in the plain format of numerical
// solutions: e, obliquity and longitude of perihelion (which wraps at 2 pi) in radians.
struct SmoothOrbit {
  static double eccentricity(double kyr) {
    return 0.028 + 0.012 * std::sin(2.0 * M_PI * kyr / 405.0) +
           0.006 * std::sin(2.0 * M_PI * kyr / 95.0);
  }
  static double obliquity(double kyr) {  // radians
    return 0.4091 + 0.0125 * std::sin(2.0 * M_PI * kyr / 41.0);
  }
  static double perihelion(double kyr) {  // radians, in [0, 2 pi)
    const double turns = kyr / 23.0 + 0.3;
    return 2.0 * M_PI * (turns - std::floor(turns));
  }
  static std::string table() {
    std::string text = "# a smooth orbit: t (kyr), e, obliquity (rad), perihelion (rad)\n";
    char line[128];
    for (int kyr = -5000; kyr <= 0; kyr += 2) {
      std::snprintf(line, sizeof line, "%d %.17g %.17g %.17g\n", kyr, eccentricity(kyr),
                    obliquity(kyr), perihelion(kyr));
      text += line;
    }
    return text;
  }
  // The elements of the row at `kyr`, as the table holds them in degrees.
  static OrbitalElements row(double kyr) {
    return OrbitalElements(Eccentricity(eccentricity(kyr)),
                           Obliquity(obliquity(kyr) / degreesToRadians),
                           PerihelionLongitude(perihelion(kyr) / degreesToRadians));
  }
};

double numberAfterLastComma(const std::string& line) {
  return std::stod(line.substr(line.rfind(',') + 1));
}

TEST(GridOrbitTable, AFiveMillionYearTableDrivesTheGridAndTheAnnualMeanAt3Myr) {
  DefaultSandbox sandbox;
  sandbox.writeFile("smooth.txt", SmoothOrbit::table());
  const OrbitalElements at3Myr = SmoothOrbit::row(-3000.0);

  const ProgramResult daily = grid(sandbox, {"--orbit-table", "smooth.txt", "--epochs", "-3000",
                                             "--latitudes", "65", "--longitudes", "90"});
  ASSERT_EQ(daily.status, 0) << daily.errors;
  EXPECT_EQ(daily.errors, "");  // no warning about the series' range
  const DayInsolation day = dailyInsolation(at3Myr, Latitude{65.0}, TrueLongitude{90.0});
  const std::vector<std::string> dailyRows = testing::splitLines(daily.console);
  ASSERT_EQ(dailyRows.size(), 2u);
  char expected[160];
  std::snprintf(expected, sizeof expected, "-3000,65,90,%s,%s",
                shortestText(day.insolation).c_str(), shortestText(day.dayLength).c_str());
  EXPECT_EQ(dailyRows[1], expected);

  const ProgramResult annual =
      grid(sandbox, {"--orbit-table", "smooth.txt", "--interpolation", "cubic", "--epochs",
                     "-3001:-2999", "--latitudes", "65", "--quantity", "annual"});
  ASSERT_EQ(annual.status, 0) << annual.errors;
  const std::vector<std::string> annualRows = testing::splitLines(annual.console);
  ASSERT_EQ(annualRows.size(), 4u);
  EXPECT_EQ(numberAfterLastComma(annualRows[2]), OrbitYear(at3Myr).annualMean(Latitude(65.0)));
  // Between the rows the spline follows the smooth orbit closely.
  for (const double kyr : {-3001.0, -2999.0}) {
    const double exact = OrbitYear(SmoothOrbit::row(kyr)).annualMean(Latitude(65.0));
    EXPECT_NEAR(numberAfterLastComma(annualRows[kyr < -3000.0 ? 1 : 3]), exact, 1e-4);
  }
}

TEST(GridOrbitTable, OrbitTableOptionsAreCheckedBeforeAnythingIsWritten) {
  DefaultSandbox sandbox;
  sandbox.writeFile("smooth.txt", SmoothOrbit::table());
  sandbox.writeFile("backwards.txt", "0 0.0167 0.409 1.8\n-1 0.0168 0.409 1.7\n");
  const std::vector<std::string> axes{"--latitudes", "65",       "--longitudes",
                                      "90",          "--output", "out.csv"};
  // Tables that cannot be read are file errors (status 1), the rest usage errors (status 2).
  const struct {
    std::vector<std::string> options;
    int status;
    const char* message;
  } cases[] = {
      {{"--orbit-table", "smooth.txt", "--epochs", "-5001:0"},
       2,
       "insol-grid: --epochs: epoch -5001 kyr lies outside the orbit table smooth.txt, which "
       "covers "
       "-5000 to 0 thousand years (a table is not extrapolated)\n"},
      {{"--orbit-table", "smooth.txt", "--epochs", "0:1"},
       2,
       "insol-grid: --epochs: epoch 1 kyr lies outside the orbit table smooth.txt, which covers "
       "-5000 to 0 thousand years (a table is not extrapolated)\n"},
      {{"--orbit-table", "backwards.txt", "--epochs", "0"},
       1,
       "insol-grid: backwards.txt: line 2, columns 1-2: epoch -1 does not follow 0: the rows "
       "need strictly increasing epochs (this table runs back in time: reverse the order of its "
       "lines, for example with tac)\n"},
      {{"--orbit-table", "missing.txt", "--epochs", "0"},
       1,
       "insol-grid: cannot open missing.txt: No such file or directory\n"},
      {{"--orbit-table", "smooth.txt", "--coefficients", "INSOL.IN", "--epochs", "0"},
       2,
       "insol-grid: --orbit-table: takes the place of --coefficients: the elements come from "
       "one or the other\n"},
      {{"--interpolation", "cubic", "--epochs", "0"},
       2,
       "insol-grid: --interpolation: applies to the rows of --orbit-table\n"},
      {{"--orbit-table", "smooth.txt", "--interpolation", "spline", "--epochs", "0"},
       2,
       "insol-grid: --interpolation: expected linear or cubic, got 'spline'\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments = c.options;
    arguments.insert(arguments.end(), axes.begin(), axes.end());
    const ProgramResult result = grid(sandbox, arguments);
    EXPECT_EQ(result.status, c.status) << c.message;
    EXPECT_EQ(result.errors, c.message);
    EXPECT_FALSE(std::filesystem::exists(sandbox.work() / "out.csv"));
  }
  const ProgramResult overwrite = grid(sandbox, {"--orbit-table", "smooth.txt", "--epochs", "0",
                                                 "--elements", "--output", "smooth.txt"});
  EXPECT_EQ(overwrite.status, 2);
  EXPECT_EQ(overwrite.errors,
            "insol-grid: --output smooth.txt: is the orbit table, which it would overwrite\n");
  EXPECT_EQ(sandbox.readFile("smooth.txt"), SmoothOrbit::table());
}

// Each input is refused at its first fault, holding no more than a line of it.
// `yes | insol-grid --orbit-table /dev/stdin` showed the fault (past 7.6 GB, although line 1 is
// already invalid), and so did an endless line (a device) and an INSOL.IN of one.
TEST(GridOrbitTable, EndlessInputsAreRefusedAtTheirFirstFaultInBoundedMemory) {
  DefaultSandbox sandbox;
  const std::string grid = INSOL_GRID_EXECUTABLE;
  const std::string axes = " --epochs 0 --latitudes 65 --longitudes 90 --output out.csv";
  const struct {
    std::string command;
    const char* message;
  } cases[] = {
      {"yes | " + grid + " --orbit-table /dev/stdin" + axes,
       "insol-grid: /dev/stdin: line 1: expected 4 numbers (time in thousands of years, "
       "eccentricity, obliquity in radians, longitude of perihelion in radians), got 1 fields\n"},
      {grid + " --orbit-table /dev/zero" + axes,
       "insol-grid: /dev/zero: line 1: the line is longer than any line of an orbit table can be "
       "(65536 bytes)\n"},
      {"tr '\\0' 7 < /dev/zero | " + grid + " --coefficients /dev/stdin" + axes,
       "insol-grid: /dev/stdin: line 1: the line is longer than any line of a coefficient file "
       "can be (1048576 bytes)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    testing::RunOptions options;
    options.seconds = 20;
    const ProgramResult result =
        testing::runCommand(sandbox, {"/bin/sh", "-c", c.command}, options);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.errors, c.message);
    EXPECT_LT(result.peakKilobytes, 64 * 1024);
    EXPECT_FALSE(std::filesystem::exists(sandbox.work() / "out.csv"));
  }
}

// Orbits that cannot exist are refused, naming where. A spline's overshoot to e = 1.0066 showed the
// fault (NaN with status 0), and so did a table in degrees (nothing at all: 0 W/m2 at 65N in June).
TEST(GridOrbitTable, OrbitsThatCannotExistAreRefusedWithTheirPlace) {
  DefaultSandbox sandbox;
  sandbox.writeFile(
      "overshoot.csv",
      "epoch_kyr,eccentricity,perihelion_longitude_deg,obliquity_deg\n"
      "-6,0.9,10,23\n-4,0.9,10,23\n-2,0,10,23\n0,0,10,23\n2,0.9,10,23\n4,0.9,10,23\n");
  sandbox.writeFile("degrees.txt", "0 0.0167 23.44 102.9\n1 0.0167 23.44 103\n");
  const struct {
    std::vector<std::string> options;
    int status;
    const char* message;
  } cases[] = {
      {{"--orbit-table", "overshoot.csv", "--interpolation", "cubic", "--epochs", "-6:4"},
       2,
       "insol-grid: --orbit-table: the cubic spline of the orbit table overshoot.csv gives an "
       "eccentricity of 1.006578947368421 at epoch -5 kyr, which describes no orbit: it overshoots "
       "between the rows at -6 and -4 kyr (lines 2 and 3)"},
      {{"--orbit-table", "degrees.txt", "--epochs", "0"},
       1,
       "insol-grid: degrees.txt: line 1, columns 10-14: obliquity '23.44' is more than pi "
       "radians: is the table in degrees?"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments = c.options;
    arguments.insert(arguments.end(),
                     {"--quantity", "annual", "--latitudes", "65", "--output", "out.csv"});
    const ProgramResult result = grid(sandbox, arguments);
    EXPECT_EQ(result.status, c.status) << c.message;
    EXPECT_EQ(result.errors.rfind(c.message, 0), 0u) << result.errors;
    EXPECT_FALSE(std::filesystem::exists(sandbox.work() / "out.csv"));
  }
  const ProgramResult linear = grid(sandbox, {"--orbit-table", "overshoot.csv", "--epochs", "-6:4",
                                              "--quantity", "annual", "--latitudes", "65"});
  EXPECT_EQ(linear.status, 0) << linear.errors;
  EXPECT_EQ(linear.console.find("nan"), std::string::npos) << linear.console;
}

// A CSV of --elements given as --coefficients loads by the coefficient file's rules (commas end
// fields): the tool says what the file is, and the series' elements, which describe no orbit, are
// refused before anything is written. Such a file showed the fault (3.46e-05 W/m2 with status 0).
TEST(GridOrbitTable, ATableOfElementsGivenAsCoefficientsIsNamedAndRefused) {
  DefaultSandbox sandbox;
  ASSERT_EQ(grid(sandbox, {"--elements", "--epochs", "-1000:1000", "--output", "el.csv"}).status,
            0);
  const ProgramResult result = grid(sandbox, {"--coefficients", "el.csv", "--latitudes", "65",
                                              "--longitudes", "90", "--output", "out.csv"});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.errors.rfind("insol-grid: warning: --coefficients el.csv: its first line is "
                                "the header of a table of orbital elements, whose numbers are "
                                "not the terms of series; did you mean --orbit-table el.csv?\n"
                                "insol-grid: --coefficients: the series give eccentricity 1855.",
                                0),
            0u)
      << result.errors;
  EXPECT_FALSE(std::filesystem::exists(sandbox.work() / "out.csv"));
}

// An interval too narrow for the quadrature takes the daily value; --between 90:90.00000000000001
// showed the fault (123.99 W/m2 at 65N, where the daily value is 480.08).
TEST(GridOrbitTable, AnIntervalTooNarrowForTheQuadratureTakesTheDailyValue) {
  DefaultSandbox sandbox;
  const ProgramResult mean = grid(
      sandbox, {"--quantity", "mean", "--between", "90:90.00000000000001", "--latitudes", "65"});
  const ProgramResult daily = grid(sandbox, {"--longitudes", "90", "--latitudes", "65"});
  ASSERT_EQ(mean.status, 0) << mean.errors;
  const std::string dailyRow = daily.console.substr(0, daily.console.rfind(','));  // no day length
  EXPECT_NEAR(numberAfterLastComma(mean.console), numberAfterLastComma(dailyRow), 1e-9);
  EXPECT_NEAR(numberAfterLastComma(dailyRow), 480.08, 0.005);
}

}  // namespace
}  // namespace insol
