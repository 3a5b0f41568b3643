// The computation of insol-grid's benchmark grid (2001 epochs x 181 latitudes x 12 longitudes),
// without output, on one thread and on all the machine's cores.
// Run: build/bench/insol_grid_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <thread>

#include "grid/grid_compute.hpp"
#include "grid/grid_request.hpp"
#include "insol/coefficients.hpp"

namespace {

using namespace insol;
using namespace insol::grid;

GridRequest benchmarkGrid(unsigned threads) {
  GridRequest request;
  request.epochs = parseEpochs("-1000:1000");
  request.latitudes = parseDegrees("--latitudes", "-90:90:1", -90.0, 90.0);
  request.longitudes = parseDegrees("--longitudes", "0:330:30", 0.0, 360.0);
  request.threads = threads;
  return request;
}

void computeTheGrid(benchmark::State& state) {
  static const OrbitSource orbits(loadCoefficientFile(INSOL_DEFAULT_COEFFICIENTS));
  const GridRequest request = benchmarkGrid(static_cast<unsigned>(state.range(0)));
  double sum = 0.0;
  for (auto _ : state) {
    computeGrid(
        orbits, request, [](GridPiece&) {},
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

}  // namespace

BENCHMARK_MAIN();
