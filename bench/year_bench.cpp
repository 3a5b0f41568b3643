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

#include "insol/coefficients.hpp"
#include "insol/grid.hpp"

namespace {

using namespace insol;

Grid request(const OrbitSource& orbits, int epochStep, Quantity quantity) {
  Request grid;
  for (int k = -1000; k <= 1000; k += epochStep)
    grid.epochs.push_back(Epoch::fromKyr(k));
  for (int latitude = -90; latitude <= 90; ++latitude)
    grid.latitudes.push_back(latitude);
  grid.quantity = quantity;
  if (quantity == Quantity::daily) {
    for (int longitude = 0; longitude <= 330; longitude += 30)
      grid.longitudes.push_back(longitude);
  }
  if (quantity == Quantity::mean) grid.intervals = Intervals::calendarMonths;
  grid.orbit = orbits;
  return Grid(grid);
}

// The seconds one computation of the grid takes.
double seconds(const Grid& grid) {
  double sum = 0.0;
  const auto start = std::chrono::steady_clock::now();
  computeGrid(
      grid, 1, [](GridPiece&) {}, [&](const GridPiece& piece) { sum += piece.values[0][0]; });
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  if (sum == 0.125) std::puts("");  // keeps the result alive
  return elapsed.count();
}

}  // namespace

int main() {
  const OrbitSource orbits(loadCoefficientFile(INSOL_DEFAULT_COEFFICIENTS));
  const Grid daily = request(orbits, 1, Quantity::daily);
  const Grid annual = request(orbits, 1, Quantity::annual);
  const Grid months = request(orbits, 20, Quantity::mean);
  const Grid threshold = request(orbits, 50, Quantity::threshold);
  const Grid caloric = request(orbits, 50, Quantity::caloric);
  const Grid* grids[] = {&daily, &annual, &months, &threshold, &caloric};
  std::vector<double> fastest(5, 1e300);
  // Round after round, each grid in turn, so that the machine's moods fall on all of them.
  for (int round = 0; round < 7; ++round) {
    for (std::size_t g = 0; g < 5; ++g)
      fastest[g] = std::min(fastest[g], seconds(*grids[g]));
  }
  auto points = [](const Grid& grid) {
    return static_cast<double>(grid.epochs()) * static_cast<double>(grid.rows()) *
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
