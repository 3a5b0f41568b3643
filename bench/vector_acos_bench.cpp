// The fast mode's choice of vector inverse cosines, measured: a loop of std::acos against each of
// the paths this CPU runs (libmvec's AVX2 and AVX-512 variants) and, where Debian's libsleef-dev
// is installed, SLEEF's 1-ulp AVX-512 variant; 4,096 cosines spread over [-1, 1] per call, and
// each path's largest difference from std::acos in ulp printed beside it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "solar/vector_path.hpp"

#if INSOL_BENCH_SLEEF
#include <immintrin.h>
// sleef.h declares its AVX-512 functions only to files compiled for AVX-512.
#pragma GCC push_options
#pragma GCC target("avx512f")
extern "C" __m512d Sleef_acosd8_u10avx512f(__m512d);
#pragma GCC pop_options
#endif

namespace {

std::vector<double> cosines() {
  std::vector<double> x(4096);
  for (std::size_t i = 0; i < x.size(); ++i)
    x[i] = -1.0 + 2.0 * (static_cast<double>(i) + 0.5) / static_cast<double>(x.size());
  return x;
}

double ulpsApart(double a, double b) {
  std::int64_t ia = 0, ib = 0;
  std::memcpy(&ia, &a, sizeof a);
  std::memcpy(&ib, &b, sizeof b);
  return std::fabs(static_cast<double>(ia - ib));
}

// The largest difference from std::acos in ulp, and the rate.
void report(benchmark::State& state, const std::vector<double>& x, const std::vector<double>& out) {
  double worst = 0.0;
  for (std::size_t i = 0; i < x.size(); ++i)
    worst = std::fmax(worst, ulpsApart(out[i], std::acos(x[i])));
  state.counters["max_ulp"] = worst;
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(x.size()));
}

void path(benchmark::State& state, insol::VectorPath vectorPath) {
  const std::vector<double> x = cosines();
  std::vector<double> out(x.size());
  for (auto _ : state) {
    insol::inverseCosines(vectorPath, x.data(), out.data(), x.size());
    benchmark::DoNotOptimize(out.data());
  }
  report(state, x, out);
}

#if INSOL_BENCH_SLEEF
__attribute__((target("avx512f"))) void sleefLoop(const std::vector<double>& x,
                                                  std::vector<double>& out) {
  for (std::size_t i = 0; i + 8 <= x.size(); i += 8)
    _mm512_storeu_pd(out.data() + i, Sleef_acosd8_u10avx512f(_mm512_loadu_pd(x.data() + i)));
}

void sleef(benchmark::State& state) {
  const std::vector<double> x = cosines();
  std::vector<double> out(x.size());
  for (auto _ : state) {
    sleefLoop(x, out);
    benchmark::DoNotOptimize(out.data());
  }
  report(state, x, out);
}
#endif

int registered = [] {
  for (const insol::VectorPath vectorPath : insol::vectorPaths()) {
    benchmark::RegisterBenchmark((std::string("acos/") + insol::vectorPathName(vectorPath)).c_str(),
                                 path, vectorPath);
  }
#if INSOL_BENCH_SLEEF
  if (__builtin_cpu_supports("avx512f")) benchmark::RegisterBenchmark("acos/sleef_avx512", sleef);
#endif
  return 0;
}();

}  // namespace

BENCHMARK_MAIN();
