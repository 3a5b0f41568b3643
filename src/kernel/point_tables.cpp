// What the points of one call share, computed once per call.
#include "kernel/point_tables.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <numeric>
#include <string>

#include "astro/series_orbits.hpp"
#include "common/decimal_text.hpp"
#include "common/vector_path.hpp"
#include "insol/error.hpp"
#include "kernel/strided_walk.hpp"

namespace insol {
namespace {

// Builds the tables from which the points of one call take their orbits, years or UTC instants.
// The PointTables constructor picks the tables by SharedPerCall; for each, a KeyWalk gathers the
// distinct inputs as keys, and a function left with the table computes a key's value later, when a
// point first asks for it. Instants look up their orbits in the orbit table, so that table's keys
// are found first. The three atomic counters are shared by all calls of the program and only ever
// grow.
std::atomic<std::uint64_t> orbitsComputed{0};
std::atomic<std::uint64_t> yearsComputed{0};
std::atomic<std::uint64_t> instantsComputed{0};

// The most keys of a table of `Value` for `K` inputs: its keys, values and slots (up to four a key,
// as a set of keys grows) within tableBytes.
template <std::size_t K, typename Value>
constexpr std::size_t mostKeys() {
  using Key = std::array<std::uint64_t, K>;
  // The alignof(Key) term is the room for the index beside the key, padding included. For one
  // input a slot takes 8 + 8 = 16 bytes.
  constexpr std::size_t slot = sizeof(Key) + alignof(Key);  // a key and its index
  // alignof(Value) leaves room for the flag that says whether a value is there. For one input,
  // each entry costs 8 + 8 + 4 * 16 = 80 bytes when Value is aligned to 8, plus the value itself.
  return tableBytes / (sizeof(Key) + sizeof(Value) + alignof(Value) + 4 * slot);
}

// The keys of the inputs `inputs` of a call's points (their orderedBits, in this order): those
// of the points of the dimensions along which one of them varies, the others left out (their keys
// repeat).
template <std::size_t K>
class KeyWalk {
 public:
  KeyWalk(const PointInputs& points, const std::array<std::size_t, K>& inputs)
      : points_(points), inputs_(inputs) {
    for (std::size_t d = 0; d < points.shape.size(); ++d) {
      // Later lengths multiply this 0 and leave it 0, so forEach gives no key even when another
      // dimension is long.
      if (points.shape[d] == 0) count_ = 0;  // no points
      bool varies = false;
      for (const std::size_t input : inputs)
        varies |= points.inputs[input].strides[d] != 0;
      // A dimension of length 1 adds no points. With 1000 epochs along one dimension and 180
      // latitudes along another, a walk over the epoch alone visits 1000 points in place of
      // 180,000.
      if (!varies || points.shape[d] < 2) continue;
      shape_.push_back(points.shape[d]);
      count_ *= points.shape[d];
      for (std::size_t k = 0; k < K; ++k)
        strides_[k].push_back(points.inputs[inputs[k]].strides[d]);
    }
    order_.resize(shape_.size());
    std::iota(order_.begin(), order_.end(), std::size_t{0});
    // The pointers refer to this object's own strides_, so a KeyWalk is used where it is built: a
    // copy would still point into the first one.
    for (const std::vector<std::ptrdiff_t>& each : strides_)
      pointers_.push_back(&each);
  }

  // Each point's key given to `add`.
  template <typename Add>
  void forEach(Add add) const {
    StridedWalk walk(shape_, order_, pointers_, 0);
    std::array<std::uint64_t, K> key{};
    for (std::size_t i = 0; i < count_;) {
      const std::size_t n = walk.run(count_ - i);
      for (std::size_t j = 0; j < n; ++j) {
        // Part k of the key comes from input inputs_[k], so the order given to the constructor is
        // the order that a lookup must use.
        for (std::size_t k = 0; k < K; ++k)
          key[k] = orderedBits(
              Strided{points_.inputs[inputs_[k]].data + walk.offset(k), walk.stride(k)}[j]);
        add(key);
      }
      walk.advance(n);
      i += n;
    }
  }

  // The keys of the points kept in `table`, at most `most` (DistinctTable::collect).
  template <typename Table>
  void collect(Table& table, std::size_t most, unsigned threads, const Monitor& monitor) const {
    table.collect(most, count_, threads, monitor, [this](auto add) { this->forEach(add); });
  }

 private:
  const PointInputs& points_;
  std::array<std::size_t, K> inputs_;
  std::vector<std::size_t> shape_, order_;
  std::array<std::vector<std::ptrdiff_t>, K> strides_;
  std::vector<const std::vector<std::ptrdiff_t>*> pointers_;
  std::size_t count_ = 1;
};

// `compute()`, or nothing where it breaks a rule.
template <typename Compute>
auto unlessRefused(Compute compute) -> std::optional<decltype(compute())> {
  // Only RequestError becomes an empty value; other exceptions pass through. The point that finds
  // no value computes its own and throws the same refusal, so the error belongs to the point and
  // not to the order of the keys.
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
  // Three separate loads: while other threads compute, the counts may belong to slightly different
  // moments.
  return {orbitsComputed.load(std::memory_order_relaxed),
          yearsComputed.load(std::memory_order_relaxed),
          instantsComputed.load(std::memory_order_relaxed)};
}

void countInstant() noexcept {
  // Relaxed order is enough, as no other data is published through the counter.
  instantsComputed.fetch_add(1, std::memory_order_relaxed);
}

OrbitalElements orbitOf(const PointOptions& options, OutsideRange outside, double kyr) {
  // Counted before the epoch is checked, so that a refused epoch counts too.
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
      findOrbits(options, outside, points, threads, monitor, false);
      break;
    case SharedPerCall::years:
      findYears(options, outside, points, threads, monitor);
      break;
    case SharedPerCall::utcInstants:
      // The instants' function reads orbits_ through orbit(kyr), so the orbits' keys must be in
      // place before any instant is computed.
      findOrbits(options, outside, points, threads, monitor, false);
      findInstants(options, outside, points, threads, monitor);
      break;
    case SharedPerCall::vectorOrbits:
      // Only a series can be computed a run at a time; an orbit table or fixed elements go one
      // epoch at a time even in the fast mode.
      findOrbits(options, outside, points, threads, monitor, options.orbit.series() != nullptr);
      break;
  }
}

void PointTables::findOrbits(const PointOptions& options, OutsideRange outside,
                             const PointInputs& points, unsigned threads, const Monitor& monitor,
                             bool inLanes) {
  KeyWalk<1>(points, {points.inputs.size() - 1})
      .collect(orbits_, mostKeys<1, OrbitalElements>(), threads, monitor);
  if (inLanes) return computeVectorOrbits(options, outside);
  // The function runs after this method has returned and holds a pointer to the options, which
  // must therefore outlive the tables.
  orbits_.computeBy([o = &options, outside](const auto& key) {
    return unlessRefused([&] { return orbitOf(*o, outside, fromOrderedBits(key[0])); });
  });
}

void PointTables::computeVectorOrbits(const PointOptions& options, OutsideRange outside) {
  using Key = DistinctTable<1, OrbitalElements>::Key;
  orbits_.computeRunsBy([o = &options, outside](std::span<const Key> keys,
                                                std::span<std::optional<OrbitalElements>> out) {
    std::vector<double> kyr;
    for (const Key& key : keys)
      kyr.push_back(fromOrderedBits(key[0]));
    // The whole run is counted at once, refused epochs included, as orbitOf does one by one.
    orbitsComputed.fetch_add(keys.size(), std::memory_order_relaxed);
    const std::vector<std::optional<OrbitalElements>> orbits =
        orbitsAt(o->orbit, kyr, outside, widestVectorPath());
    // One result for each key, in the keys' order; a refused epoch is an empty optional here and
    // needs no unlessRefused.
    std::copy(orbits.begin(), orbits.end(), out.begin());
  });
}

void PointTables::findYears(const PointOptions& options, OutsideRange outside,
                            const PointInputs& points, unsigned threads, const Monitor& monitor) {
  KeyWalk<1>(points, {points.inputs.size() - 1})
      .collect(years_, mostKeys<1, OrbitYear>(), threads, monitor);
  // A year takes its orbit through orbitOf and not from orbits_, which stays empty for this kind,
  // so each year computed counts one orbit as well.
  years_.computeBy([o = &options, outside](const auto& key) {
    return unlessRefused(
        [&] { return yearOf(orbitOf(*o, outside, fromOrderedBits(key[0])), o->solarConstant); });
  });
}

// The inputs of utcInstant: latitude, longitude, month, day, UTC hour, epoch.
void PointTables::findInstants(const PointOptions& options, OutsideRange outside,
                               const PointInputs& points, unsigned threads,
                               const Monitor& monitor) {
  // The key is epoch, month, day, UTC hour, the same order as in PointTables::instant. A change in
  // one place without the other would make lookups miss.
  KeyWalk<4>(points, {5, 2, 3, 4}).collect(instants_, mostKeys<4, UtcInstant>(), threads, monitor);
  // The function keeps `this` to reach orbits_, so the tables must stay at the address where they
  // were constructed.
  instants_.computeBy([this, o = &options, outside](const auto& key) {
    return unlessRefused([&] {
      // Declared outside the call because orbitAt returns a reference: the orbit must live until
      // utcInstantOf is done with it.
      std::optional<OrbitalElements> own;  // an orbit not in the table
      return utcInstantOf(*o, fromOrderedBits(key[1]), fromOrderedBits(key[2]),
                          fromOrderedBits(key[3]), fromOrderedBits(key[0]),
                          [&](double kyr) -> const OrbitalElements& {
                            if (const OrbitalElements* orbit = this->orbit(kyr)) return *orbit;
                            return own.emplace(orbitOf(*o, outside, kyr));
                          });
    });
  });
}

}  // namespace insol
