// insol-grid's mistakes refused or said, as a modeller meets them: the format against the file's
// name, intervals out of order for a coordinate, a picture into a device, a table too coarse for
// the perihelion, and epochs at decimal steps written exactly.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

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

// Everything the file `path` holds, read until its writer closes it.
std::string readWhole(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The format follows the name of the output; `--output x.nc` without --format showed the fault (a
// CSV file named x.nc, with status 0).
TEST(GridForcing, TheFormatFollowsTheNameOfTheOutput) {
  DefaultSandbox sandbox;
  ASSERT_EQ(grid(sandbox, with(point, {"--output", "x.nc"})).status, 0);
  EXPECT_EQ(sandbox.readFile("x.nc").substr(1, 3), "HDF") << "a NetCDF-4 file";
  ASSERT_EQ(grid(sandbox, with(point, {"--output", "x.csv"})).status, 0);
  EXPECT_EQ(sandbox.readFile("x.csv").rfind("epoch_kyr,", 0), 0u);
  const struct {
    std::vector<std::string> options;
    const char* message;
  } refused[] = {
      {{"--output", "y.nc", "--format", "csv"},
       "insol-grid: --format csv: contradicts the name of --output y.nc, which is that of a "
       "NetCDF file\n"},
      {{"--output", "y.CSV", "--format", "netcdf"},
       "insol-grid: --format netcdf: contradicts the name of --output y.CSV, which is that of a "
       "CSV file\n"},
  };
  for (const auto& c : refused) {
    const ProgramResult result = grid(sandbox, with(point, c.options));
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.errors, c.message);
  }
  EXPECT_FALSE(std::filesystem::exists(sandbox.work() / "y.nc"));
}

// CSV keeps the order of the intervals given; NetCDF refuses a coordinate out of order.
// `--between 0:90,350:380,100:200 --format netcdf` showed the fault (solar_longitude = 45, 365,
// 150, with status 0).
TEST(GridForcing, IntervalsOutOfOrderAreKeptInCsvAndRefusedForACoordinate) {
  DefaultSandbox sandbox;
  const std::vector<std::string> mean{"--latitudes", "65",        "--quantity",
                                      "mean",        "--between", "0:90,350:380,100:200"};
  const ProgramResult csv = grid(sandbox, mean);
  ASSERT_EQ(csv.status, 0) << csv.errors;
  const std::size_t first = csv.console.find(",0-90,");
  const std::size_t second = csv.console.find(",350-380,");
  const std::size_t third = csv.console.find(",100-200,");
  EXPECT_TRUE(first < second && second < third) << csv.console;
  const ProgramResult netcdf = grid(sandbox, with(mean, {"--output", "m.nc"}));
  EXPECT_EQ(netcdf.status, 2);
  EXPECT_EQ(netcdf.errors.rfind("insol-grid: --between: expected intervals whose middles run in "
                                "increasing or decreasing order",
                                0),
            0u)
      << netcdf.errors;
  EXPECT_FALSE(std::filesystem::exists(sandbox.work() / "m.nc"));
}

// A picture goes into standard output, a FIFO or a device as it is; `--plot /dev/stdout` showed the
// fault, and so did a FIFO and a device (refused: "expected a name ending in .svg").
TEST(GridForcing, APictureGoesIntoStandardOutputOrAFifoAsItIs) {
  DefaultSandbox sandbox;
  for (const char* target : {"/dev/stdout", "-"}) {
    const ProgramResult result =
        grid(sandbox, with(point, {"--epochs", "-10:0", "--plot", target}));
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(result.console.rfind("<?xml", 0), 0u) << target;
  }
  const std::string fifo = (sandbox.work() / "picture").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string received;
  std::thread reader([&] { received = readWhole(fifo); });
  const ProgramResult result = grid(sandbox, with(point, {"--epochs", "-10:0", "--plot", fifo}));
  reader.join();
  EXPECT_EQ(result.status, 0) << result.errors;
  EXPECT_EQ(received.rfind("<?xml", 0), 0u);
  const ProgramResult named = grid(sandbox, with(point, {"--plot", "picture.png"}));
  EXPECT_EQ(named.status, 2);
  EXPECT_NE(named.errors.find("expected a name ending in .svg"), std::string::npos);
}

// A table every 10 kyr aliases the perihelion (errors up to 180 degrees, 49 W/m2 at 65N in June),
// and it is warned of; it showed the fault (no warning).
TEST(GridForcing, ATableTooCoarseForThePerihelionIsWarnedOf) {
  DefaultSandbox sandbox;
  ASSERT_EQ(grid(sandbox, {"--elements", "--epochs", "-100:0:10", "--output", "coarse.csv"}).status,
            0);
  const ProgramResult result =
      grid(sandbox, with(point, {"--orbit-table", "coarse.csv", "--epochs", "-55"}));
  EXPECT_EQ(result.status, 0) << result.errors;
  EXPECT_EQ(result.errors.rfind("insol-grid: warning: coarse.csv: the longitude of perihelion "
                                "turns by more than 90 degrees between the rows at ",
                                0),
            0u)
      << result.errors;
  EXPECT_NE(result.errors.find("kyr (lines "), std::string::npos);
  ASSERT_EQ(grid(sandbox, {"--elements", "--epochs", "-100:0:1", "--output", "fine.csv"}).status,
            0);
  EXPECT_EQ(grid(sandbox, with(point, {"--orbit-table", "fine.csv", "--epochs", "-55"})).errors,
            "");
}

// Decimal epochs are written as given; -0.03:0:0.01 showed the fault (whole thousands of years
// only).
TEST(GridForcing, DecimalEpochsAreWrittenAsGiven) {
  DefaultSandbox sandbox;
  const ProgramResult result = grid(sandbox, with(point, {"--epochs", "-0.03:0:0.01"}));
  ASSERT_EQ(result.status, 0) << result.errors;
  EXPECT_NE(result.console.find("\n-0.03,65,90,"), std::string::npos) << result.console;
  EXPECT_NE(result.console.find("\n-0.01,65,90,"), std::string::npos);
  EXPECT_NE(result.console.find("\n0,65,90,"), std::string::npos);
}

}  // namespace
}  // namespace insol
