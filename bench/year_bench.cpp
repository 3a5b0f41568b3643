// The quantities over the year against the daily insolation, measured side by side in one run on
// one thread, without output: the annual-mean grid of 2001 epochs x 181 latitudes against the
// daily grid of 2001 epochs x 181 latitudes x 12 longitudes (target: at most twice its time), and
// the time of one interval mean, one threshold energy and one pair of caloric half-years.
// Run: build/bench/insol_year_bench
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include "grid/grid_compute.hpp"
#include "grid/grid_request.hpp"
#include "insol/coefficients.hpp"

namespace {

using namespace insol;
using namespace insol::grid;

GridRequest request(const char* epochs, Quantity quantity) {
  GridRequest grid;
  grid.epochs = parseEpochs(epochs);
  grid.latitudes = parseDegrees("--latitudes", "-90:90:1", -90.0, 90.0);
  grid.quantity = quantity;
  grid.threads = 1;
  if (quantity == Quantity::daily) {
    grid.longitudes = parseDegrees("--longitudes", "0:330:30", 0.0, 360.0);
  }
  if (quantity == Quantity::mean) grid.intervals = Intervals::calendarMonths;
  return grid;
}

// The seconds one computation of the grid takes.
double seconds(const OrbitSource& orbits, const GridRequest& grid) {
  double sum = 0.0;
  const auto start = std::chrono::steady_clock::now();
  computeGrid(
      orbits, grid, [](GridPiece&) {}, [&](const GridPiece& piece) { sum += piece.values[0][0]; });
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  if (sum == 0.125) std::puts("");  // keeps the result alive
  return elapsed.count();
}

}  // namespace

int main() {
  const OrbitSource orbits(loadCoefficientFile(INSOL_DEFAULT_COEFFICIENTS));
  const GridRequest daily = request("-1000:1000", Quantity::daily);
  const GridRequest annual = request("-1000:1000", Quantity::annual);
  const GridRequest months = request("-1000:1000:20", Quantity::mean);
  const GridRequest threshold = request("-1000:1000:50", Quantity::threshold);
  const GridRequest caloric = request("-1000:1000:50", Quantity::caloric);
  const GridRequest* grids[] = {&daily, &annual, &months, &threshold, &caloric};
  std::vector<double> fastest(5, 1e300);
  // Round after round, each grid in turn, so that the machine's moods fall on all of them.
  for (int round = 0; round < 7; ++round) {
    for (std::size_t g = 0; g < 5; ++g)
      fastest[g] = std::min(fastest[g], seconds(orbits, *grids[g]));
  }
  auto points = [](const GridRequest& grid) {
    return static_cast<double>(grid.epochs.count) * static_cast<double>(grid.latitudes.size()) *
           static_cast<double>(grid.columns());
  };
  std::printf("one thread, fastest of 7 rounds:\n");
  std::printf("  daily grid 2001 x 181 x 12     %8.1f ms\n", 1e3 * fastest[0]);
  std::printf("  annual-mean grid 2001 x 181    %8.1f ms   annual / daily %.2f (target <= 2)\n",
              1e3 * fastest[1], fastest[1] / fastest[0]);
  std::printf("  calendar-month means           %8.2f us per interval mean\n",
              1e6 * fastest[2] / points(months));
  std::printf("  energy above 275 W/m2          %8.2f us per latitude and epoch\n",
              1e6 * fastest[3] / points(threshold));
  std::printf("  caloric half-years             %8.2f us per latitude and epoch\n",
              1e6 * fastest[4] / points(caloric));
  return 0;
}
