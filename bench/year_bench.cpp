// The quantities over the year against the daily insolation, measured side by side in one run on
// one thread, without output, over the same 201 epochs (-1000 to 1000 kyr every 10) and 181
// latitudes: the daily grid of the 365 days of the year (the reference: a year of daily values
// per latitude and epoch), and the grids of the annual mean, the calendar months' means, the
// energy above 275 W/m2 and the caloric half-years (target: each at most twice the reference).
// Run: build/bench/insol_year_bench
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "insol/coefficients.hpp"
#include "insol/grid.hpp"
#include "insol/model_calendar.hpp"

namespace {

using namespace insol;

Grid request(const OrbitSource& orbits, Quantity quantity) {
  Request grid;
  for (int k = -1000; k <= 1000; k += 10)
    grid.epochs.push_back(Epoch::fromKyr(k));
  for (int latitude = -90; latitude <= 90; ++latitude)
    grid.latitudes.push_back(latitude);
  grid.quantity = quantity;
  if (quantity == Quantity::daily) {
    for (std::int32_t month = 1; month <= 12; ++month) {
      for (std::int32_t day = 1; day <= monthLength(grid.calendar, 1, month); ++day)
        grid.dates.push_back({month, day});
    }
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
  struct Measure {
    const char* name;
    Grid grid;
    double fastest = 1e300;
  };
  Measure measures[] = {
      {"daily grid, 365 days", request(orbits, Quantity::daily)},
      {"annual means", request(orbits, Quantity::annual)},
      {"calendar-month means", request(orbits, Quantity::mean)},
      {"energy above 275 W/m2", request(orbits, Quantity::threshold)},
      {"caloric half-years", request(orbits, Quantity::caloric)},
  };
  // Round after round, each grid in turn, so that the machine's moods fall on all of them.
  constexpr int rounds = 5;
  for (int round = 0; round < rounds; ++round) {
    for (Measure& measure : measures)
      measure.fastest = std::min(measure.fastest, seconds(measure.grid));
  }
  const double reference = measures[0].fastest;
  const double perLatitude = 1e6 * reference / (201.0 * 181.0);
  std::printf("one thread, 201 epochs x 181 latitudes, fastest of %d interleaved rounds:\n",
              rounds);
  std::printf("  %-24s %8.1f ms  (%.2f us per latitude and epoch)\n", measures[0].name,
              1e3 * reference, perLatitude);
  bool slow = false;
  for (std::size_t m = 1; m < std::size(measures); ++m) {
    const double ratio = measures[m].fastest / reference;
    slow = slow || ratio > 2.0;
    std::printf("  %-24s %8.1f ms  / daily grid %5.2f (target <= 2)%s\n", measures[m].name,
                1e3 * measures[m].fastest, ratio, ratio > 2.0 ? "  ** above the target **" : "");
  }
  if (slow) std::printf("some quantities over the year take more than twice the daily grid\n");
  return 0;
}
