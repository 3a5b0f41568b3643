// What the points of one call share, computed once per call.
#include "kernel/point_tables.hpp"

#include <array>
#include <atomic>
#include <cmath>
#include <numeric>
#include <string>

#include "common/decimal_text.hpp"
#include "insol/error.hpp"
#include "kernel/strided_walk.hpp"

namespace insol {
namespace {

std::atomic<std::uint64_t> orbitsComputed{0};
std::atomic<std::uint64_t> yearsComputed{0};
std::atomic<std::uint64_t> instantsComputed{0};

// The keys of a table computed in parts of this many (each some 2 to 5 microseconds).
constexpr std::size_t tableGrain = 256;

// The most keys of a table of `Value` for `K` inputs: its keys, values and slots within
// tableBytes.
template <std::size_t K, typename Value>
constexpr std::size_t mostKeys() {
  return tableBytes / (sizeof(std::array<std::uint64_t, K>) + sizeof(std::optional<Value>) +
                       2 * sizeof(std::uint32_t));
}

// Each point's key of the inputs `inputs` (their orderedBits, in this order) given to `add`: the
// points of the dimensions along which one of them varies, the others left out (their keys
// repeat).
template <std::size_t K, typename Add>
void forEachKey(const PointInputs& points, const std::array<std::size_t, K>& inputs, Add add) {
  std::vector<std::size_t> shape;
  std::array<std::vector<std::ptrdiff_t>, K> strides;
  for (std::size_t d = 0; d < points.shape.size(); ++d) {
    if (points.shape[d] == 0) return;  // no points
    bool varies = false;
    for (const std::size_t input : inputs)
      varies |= points.inputs[input].strides[d] != 0;
    if (!varies || points.shape[d] == 1) continue;
    shape.push_back(points.shape[d]);
    for (std::size_t k = 0; k < K; ++k)
      strides[k].push_back(points.inputs[inputs[k]].strides[d]);
  }
  std::vector<std::size_t> order(shape.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::vector<const std::vector<std::ptrdiff_t>*> pointers;
  for (const std::vector<std::ptrdiff_t>& each : strides)
    pointers.push_back(&each);
  std::size_t count = 1;
  for (const std::size_t length : shape)
    count *= length;
  StridedWalk walk(shape, order, pointers, 0);
  std::array<std::uint64_t, K> key{};
  for (std::size_t i = 0; i < count;) {
    const std::size_t n = walk.run(count - i);
    for (std::size_t j = 0; j < n; ++j) {
      for (std::size_t k = 0; k < K; ++k)
        key[k] =
            orderedBits(Strided{points.inputs[inputs[k]].data + walk.offset(k), walk.stride(k)}[j]);
      add(key);
    }
    walk.advance(n);
    i += n;
  }
}

// `compute()`, or nothing where it breaks a rule.
template <typename Compute>
auto unlessRefused(Compute compute) -> std::optional<decltype(compute())> {
  try {
    return compute();
  } catch (const RequestError&) {
    return std::nullopt;
  }
}

}  // namespace

double finite(RequestField field, double value) {
  if (!std::isfinite(value)) {
    throw RequestError(field, "expected finite numbers, got " + shortestText(value));
  }
  return value;
}

PointEvaluations pointEvaluations() noexcept {
  return {orbitsComputed.load(std::memory_order_relaxed),
          yearsComputed.load(std::memory_order_relaxed),
          instantsComputed.load(std::memory_order_relaxed)};
}

void countInstant() noexcept {
  instantsComputed.fetch_add(1, std::memory_order_relaxed);
}

OrbitalElements orbitOf(const PointOptions& options, OutsideRange outside, double kyr) {
  orbitsComputed.fetch_add(1, std::memory_order_relaxed);
  return options.orbit.at(Epoch::fromKyr(finite(RequestField::epochs, kyr)), outside);
}

OrbitYear yearOf(const OrbitalElements& orbit, double solarConstant) {
  yearsComputed.fetch_add(1, std::memory_order_relaxed);
  return OrbitYear(orbit, solarConstant);
}

PointTables::PointTables(SharedPerCall shared, const PointOptions& options, OutsideRange outside,
                         const PointInputs& points, unsigned threads) {
  // The share of the points done is 0 while their tables are made.
  const Monitor monitor =
      options.monitor ? Monitor([&options](double) { return options.monitor(0.0); }) : Monitor();
  switch (shared) {
    case SharedPerCall::orbits:
      findOrbits(options, outside, points, threads, monitor);
      break;
    case SharedPerCall::years:
      findYears(options, outside, points, threads, monitor);
      break;
    case SharedPerCall::utcInstants:
      findOrbits(options, outside, points, threads, monitor);
      findInstants(options, outside, points, threads, monitor);
      break;
  }
}

void PointTables::findOrbits(const PointOptions& options, OutsideRange outside,
                             const PointInputs& points, unsigned threads, const Monitor& monitor) {
  orbits_ = DistinctTable<1, OrbitalElements>(mostKeys<1, OrbitalElements>());
  forEachKey<1>(points, {points.inputs.size() - 1}, [&](const auto& key) { orbits_.add(key); });
  orbits_.compute(threads, tableGrain, monitor, [&](const auto& key) {
    return unlessRefused([&] { return orbitOf(options, outside, fromOrderedBits(key[0])); });
  });
}

void PointTables::findYears(const PointOptions& options, OutsideRange outside,
                            const PointInputs& points, unsigned threads, const Monitor& monitor) {
  years_ = DistinctTable<1, OrbitYear>(mostKeys<1, OrbitYear>());
  forEachKey<1>(points, {points.inputs.size() - 1}, [&](const auto& key) { years_.add(key); });
  years_.compute(threads, tableGrain, monitor, [&](const auto& key) {
    return unlessRefused([&] {
      return yearOf(orbitOf(options, outside, fromOrderedBits(key[0])), options.solarConstant);
    });
  });
}

// The inputs of utcInstant: latitude, longitude, month, day, UTC hour, epoch.
void PointTables::findInstants(const PointOptions& options, OutsideRange outside,
                               const PointInputs& points, unsigned threads,
                               const Monitor& monitor) {
  instants_ = DistinctTable<4, UtcInstant>(mostKeys<4, UtcInstant>());
  forEachKey<4>(points, {5, 2, 3, 4}, [&](const auto& key) { instants_.add(key); });
  instants_.compute(threads, tableGrain, monitor, [&](const auto& key) {
    return unlessRefused([&] {
      std::optional<OrbitalElements> own;  // an orbit not in the table
      return utcInstantOf(options, fromOrderedBits(key[1]), fromOrderedBits(key[2]),
                          fromOrderedBits(key[3]), fromOrderedBits(key[0]),
                          [&](double kyr) -> const OrbitalElements& {
                            if (const OrbitalElements* orbit = this->orbit(kyr)) return *orbit;
                            return own.emplace(orbitOf(options, outside, kyr));
                          });
    });
  });
}

}  // namespace insol
