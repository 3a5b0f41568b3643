// The computation of insol-grid's benchmark grid (2001 epochs x 181 latitudes x 12 longitudes),
// without output, on one thread and on all the machine's cores: through computeGrid (its pieces
// handed on in order, as the writers take them), through a plain parallel loop of the same
// kernel (each thread taking the next piece and dropping it), and through the points of the
// Python module; and the orbits of random points.
// Run: build/bench/insol_grid_bench
#include <benchmark/benchmark.h>
#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <new>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "common/constants.hpp"
#include "insol/coefficients.hpp"
#include "insol/grid.hpp"
#include "insol/points.hpp"
#include "kernel/grid_compute.hpp"
#include "solar/daily_insolation.hpp"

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

// The floor of computeGrid's hand-off: the same pieces computed by the same kernel in a plain
// parallel loop, every thread taking the next piece, nothing kept in order.
void plainParallelLoop(benchmark::State& state) {
  static const Grid grid = benchmarkGrid();
  static const PieceLayout layout = pieceLayout(grid);
  static const std::vector<LatitudeCircle> circles = latitudeCircles(grid.request().latitudes);
  const auto threads = static_cast<unsigned>(state.range(0));
  const std::size_t total = grid.epochs() * layout.piecesPerEpoch;
  std::atomic<double> sum = 0.0;
  for (auto _ : state) {
    std::atomic<std::size_t> next = 0;
    auto work = [&] {
      GridPiece piece;
      double mine = 0.0;
      for (std::size_t i = next++; i < total; i = next++) {
        computePiece(grid, layout, circles, i, piece);
        mine += piece.values[0][0];
      }
      sum = sum + mine;
    };
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t)
      pool.emplace_back(work);
    work();
    for (std::thread& thread : pool)
      thread.join();
  }
  benchmark::DoNotOptimize(sum.load());
  state.counters["threads"] = static_cast<double>(state.range(0));
}

// The floor of the kernel itself, on one thread: the same operations on the same values for every
// point (the orbit of each epoch, the Sun's part of each epoch and longitude, the general formula
// at each latitude), written in the same layout, with none of the cases' tests. The polar days
// and nights then take the general formula's clamped values, which is why the kernel tests them.
void exactFormulaFloor(benchmark::State& state) {
  static const Grid grid = benchmarkGrid();
  static const std::vector<LatitudeCircle> circles = latitudeCircles(grid.request().latitudes);
  const Request& request = grid.request();
  const std::size_t columns = request.longitudes.size();
  std::vector<double> insolation(circles.size() * columns);
  std::vector<double> dayLength(circles.size() * columns);
  const double solarConstantOverPi = request.solarConstant / pi;
  double sum = 0.0;
  for (auto _ : state) {
    for (const Epoch epoch : request.epochs) {
      const OrbitalElements orbit = request.orbit.at(epoch, OutsideRange::refused);
      for (std::size_t column = 0; column < columns; ++column) {
        const SunPosition sun =
            sunPosition(orbit.eccentricity(), orbit.perihelionPlus180(), orbit.sinObliquity(),
                        request.longitudes[column], degreesToRadians, solarConstantOverPi);
        for (std::size_t row = 0; row < circles.size(); ++row) {
          const double A = sun.sinDelta * circles[row].sinPhi;
          const double B = sun.cosDelta * circles[row].cosPhi;
          const double X = std::clamp(-(A / B), -1.0, 1.0);
          const double H = std::acos(X);
          const double sinH = std::sqrt(1.0 - X * X);
          insolation[row * columns + column] = ((H * A) + (B * sinH)) * sun.irradiance;
          dayLength[row * columns + column] = (H * fullDayHours) / pi;
        }
      }
      sum += insolation[0] + dayLength[0];
    }
  }
  benchmark::DoNotOptimize(sum);
  state.counters["threads"] = 1.0;
}

// What no exact computation of the grid goes below on one thread: the C library's scalar acos at
// every point of the grid, on the sunsets' cosines of one Sun, with nothing else.
void exactInverseCosineFloor(benchmark::State& state) {
  static const Grid grid = benchmarkGrid();
  static const std::vector<LatitudeCircle> circles = latitudeCircles(grid.request().latitudes);
  const Request& request = grid.request();
  const OrbitalElements orbit = request.orbit.at(request.epochs[0], OutsideRange::refused);
  const SunPosition sun = sunPosition(orbit.eccentricity(), orbit.perihelionPlus180(),
                                      orbit.sinObliquity(), 60.0, degreesToRadians, 1.0);
  std::vector<double> cosines;
  for (const LatitudeCircle& circle : circles)
    cosines.push_back(
        std::clamp(-(sun.sinDelta * circle.sinPhi) / (sun.cosDelta * circle.cosPhi), -1.0, 1.0));
  std::vector<double> angles(cosines.size());
  const std::size_t rows = request.epochs.size() * request.longitudes.size();
  for (auto _ : state) {
    for (std::size_t row = 0; row < rows; ++row) {
      for (std::size_t k = 0; k < cosines.size(); ++k)
        angles[k] = std::acos(cosines[k]);
      benchmark::DoNotOptimize(angles.data());
    }
  }
  state.counters["threads"] = 1.0;
}

const unsigned cores = std::max(1u, std::thread::hardware_concurrency());

double fastest(const std::vector<double>& times) {
  return *std::min_element(times.begin(), times.end());
}

// Each run of a benchmark timed in wall-clock milliseconds, fastest of five.
void timed(benchmark::internal::Benchmark* runs) {
  runs->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->Repetitions(5)
      ->ComputeStatistics("min", fastest);
}

// The thread counts of a benchmark, and every core, timed.
void timedOn(benchmark::internal::Benchmark* runs, std::initializer_list<int> threads) {
  for (const int count : threads)
    runs->Arg(count);
  runs->Arg(static_cast<int>(cores));
  timed(runs);
}

BENCHMARK(computeTheGrid)->Apply([](benchmark::internal::Benchmark* b) {
  timedOn(b, {1, 2, 4, 8, 12});
});
BENCHMARK(plainParallelLoop)->Apply([](benchmark::internal::Benchmark* b) { timedOn(b, {1, 8}); });
BENCHMARK(exactFormulaFloor)->Apply(timed);
BENCHMARK(exactInverseCosineFloor)->Apply(timed);

// Memory for results as numpy gets it for a new array of this size: mapped fresh from the kernel
// and advised into huge pages, so that its first touch faults the pages in and the kernel zeroes
// them.
class NewPages {
 public:
  explicit NewPages(std::size_t values) : bytes_(values * sizeof(double) + hugePage) {
    void* mapped =
        mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    mapped_ = mapped;
    const auto at = (reinterpret_cast<std::uintptr_t>(mapped) + hugePage - 1) & ~(hugePage - 1);
    data_ = reinterpret_cast<double*>(at);
    madvise(data_, values * sizeof(double), MADV_HUGEPAGE);  // advice only: may be refused
  }
  NewPages(const NewPages&) = delete;
  NewPages& operator=(const NewPages&) = delete;
  ~NewPages() { munmap(mapped_, bytes_); }
  double* data() const { return data_; }

 private:
  static constexpr std::uintptr_t hugePage = std::uintptr_t{2} << 20;
  std::size_t bytes_;
  void* mapped_ = nullptr;
  double* data_ = nullptr;
};

// The same points as the Python module takes them from numpy's broadcasting: the latitudes, the
// longitudes and the epochs as three short arrays read through strides (0 where they do not
// vary), the results written in place into arrays of the grid's shape. With the second argument
// 0 the arrays are kept from run to run, so that no page is faulted in; with 1 each run writes
// into new pages, as the Python module writes into the new arrays it returns: the difference is
// the cost of a result's first touch (its pages faulted in and zeroed by the kernel).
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
  const std::size_t count = shape[0] * shape[1] * shape[2];
  const bool newPages = state.range(1) != 0;
  PointOptions options;
  options.orbit = request.orbit;
  options.threads = static_cast<unsigned>(state.range(0));
  const std::vector<StridedInput> inputs{{request.latitudes.data(), {0, 1, 0}},
                                         {request.longitudes.data(), {0, 0, 1}},
                                         {kyr.data(), {1, 0, 0}}};
  std::vector<double> kept(newPages ? 0 : 2 * count);
  double sum = 0.0;
  for (auto _ : state) {
    std::optional<NewPages> insolation, dayLength;
    if (newPages) {
      state.PauseTiming();
      insolation.emplace(count);
      dayLength.emplace(count);
      state.ResumeTiming();
    }
    double* first = newPages ? insolation->data() : kept.data();
    double* second = newPages ? dayLength->data() : kept.data() + count;
    computePoints(PointQuantity::daily, options, shape, inputs,
                  {{first, {plane, columns, 1}}, {second, {plane, columns, 1}}});
    sum += first[count / 2];
    if (newPages) {
      state.PauseTiming();  // the pages given back untimed
      insolation.reset();
      dayLength.reset();
      state.ResumeTiming();
    }
  }
  benchmark::DoNotOptimize(sum);
  state.counters["threads"] = static_cast<double>(state.range(0));
  state.counters["new_pages"] = static_cast<double>(state.range(1));
}

BENCHMARK(computeBroadcastPoints)->Apply([](benchmark::internal::Benchmark* b) {
  for (const int threads : {1, 2, 4, 8, static_cast<int>(cores)}) {
    for (const int newPages : {0, 1})
      b->Args({threads, newPages});
  }
  timed(b);
});

// The orbits of 200,000 random points on one thread: 200,000 random epochs in the points' order
// (0) and sorted (1), and 2,001 whole epochs shuffled (2) and sorted (3). The kernel finds each
// distinct epoch's orbit once per call, in runs in the order of their values, so 0 costs what 1
// does and 2 what 3 does, plus the table of the distinct epochs.
void orbitsOfRandomPoints(benchmark::State& state) {
  constexpr std::size_t count = 200000;
  std::mt19937_64 generator(1);
  std::uniform_real_distribution<double> uniform(-1000.0, 1000.0);
  std::vector<double> kyr(count);
  for (double& epoch : kyr)
    epoch = state.range(0) < 2 ? uniform(generator) : std::round(uniform(generator));
  if (state.range(0) % 2 == 1) std::sort(kyr.begin(), kyr.end());
  PointOptions options;
  options.orbit = OrbitSource(loadCoefficientFile(INSOL_DEFAULT_COEFFICIENTS));
  options.threads = 1;
  std::vector<std::vector<double>> elements(4, std::vector<double>(count));
  const std::vector<double*> outputs{elements[0].data(), elements[1].data(), elements[2].data(),
                                     elements[3].data()};
  for (auto _ : state)
    computePoints(PointQuantity::elements, options, count, {kyr.data()}, outputs);
  benchmark::DoNotOptimize(elements[0].data());
  state.counters["order"] = static_cast<double>(state.range(0));
}

BENCHMARK(orbitsOfRandomPoints)->Apply([](benchmark::internal::Benchmark* b) {
  b->Arg(0)->Arg(1)->Arg(2)->Arg(3);
  timed(b);
});

}  // namespace

BENCHMARK_MAIN();
