// The computation of insol-grid's benchmark grid (2001 epochs x 181 latitudes x 12 longitudes),
// without output, on one thread and on all the machine's cores.
// Run: build/bench/insol_grid_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <thread>

#include "insol/coefficients.hpp"
#include "insol/grid.hpp"
#include "insol/points.hpp"

namespace {

using namespace insol;

Grid benchmarkGrid() {
  Request request;
  for (int k = -1000; k <= 1000; ++k)
    request.epochs.push_back(Epoch::fromKyr(k));
  for (int latitude = -90; latitude <= 90; ++latitude)
    request.latitudes.push_back(latitude);
  for (int longitude = 0; longitude <= 330; longitude += 30)
    request.longitudes.push_back(longitude);
  request.orbit = OrbitSource(loadCoefficientFile(INSOL_DEFAULT_COEFFICIENTS));
  return Grid(request);
}

void computeTheGrid(benchmark::State& state) {
  static const Grid grid = benchmarkGrid();
  const auto threads = static_cast<unsigned>(state.range(0));
  double sum = 0.0;
  for (auto _ : state) {
    computeGrid(
        grid, threads, [](GridPiece&) {},
        [&](const GridPiece& piece) { sum += piece.values[0][0]; });
  }
  benchmark::DoNotOptimize(sum);
  state.counters["threads"] = static_cast<double>(state.range(0));
}

const unsigned cores = std::max(1u, std::thread::hardware_concurrency());

double fastest(const std::vector<double>& times) {
  return *std::min_element(times.begin(), times.end());
}

BENCHMARK(computeTheGrid)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(12)
    ->Arg(static_cast<int>(cores))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ComputeStatistics("min", fastest);

// The same points as the Python module takes them from numpy's broadcasting: the latitudes, the
// longitudes and the epochs as three short arrays read through strides (0 where they do not
// vary), the results written in place into arrays of the grid's shape (kept from run to run, so
// that no page is faulted in).
void computeBroadcastPoints(benchmark::State& state) {
  static const Grid grid = benchmarkGrid();
  const Request& request = grid.request();
  std::vector<double> kyr;
  for (const Epoch& epoch : request.epochs)
    kyr.push_back(epoch.kyr());
  const std::vector<std::size_t> shape{kyr.size(), request.latitudes.size(),
                                       request.longitudes.size()};
  const auto columns = static_cast<std::ptrdiff_t>(shape[2]);
  const auto plane = static_cast<std::ptrdiff_t>(shape[1] * shape[2]);
  std::vector<double> insolation(shape[0] * shape[1] * shape[2]);
  std::vector<double> dayLength(insolation.size());
  PointOptions options;
  options.orbit = request.orbit;
  options.threads = static_cast<unsigned>(state.range(0));
  const std::vector<StridedInput> inputs{{request.latitudes.data(), {0, 1, 0}},
                                         {request.longitudes.data(), {0, 0, 1}},
                                         {kyr.data(), {1, 0, 0}}};
  const std::vector<StridedOutput> outputs{{insolation.data(), {plane, columns, 1}},
                                           {dayLength.data(), {plane, columns, 1}}};
  for (auto _ : state)
    computePoints(PointQuantity::daily, options, shape, inputs, outputs);
  benchmark::DoNotOptimize(insolation.data());
  state.counters["threads"] = static_cast<double>(state.range(0));
}

BENCHMARK(computeBroadcastPoints)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(static_cast<int>(cores))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ComputeStatistics("min", fastest);

}  // namespace

BENCHMARK_MAIN();
