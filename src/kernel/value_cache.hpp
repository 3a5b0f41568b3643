// A small direct-mapped cache of a pure function of one or two doubles, keyed by their bits, for
// the computations over points: each part of a formula is computed once per distinct input among
// neighbouring points.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace insol {

// The bits of a double, for the caches: equal bits, equal results. (By memcpy, which compilers
// make one move: the WebAssembly build's standard library has no std::bit_cast.)
inline std::uint64_t bitsOf(double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// The bits of a number that is not NaN, as an integer in the order of the numbers' values (-0
// just before 0).
inline std::uint64_t orderedBits(double value) {
  const std::uint64_t bits = bitsOf(value);
  constexpr std::uint64_t sign = std::uint64_t{1} << 63;
  return (bits & sign) != 0 ? ~bits : bits | sign;
}

// The number of orderedBits `ordered`.
inline double fromOrderedBits(std::uint64_t ordered) {
  constexpr std::uint64_t sign = std::uint64_t{1} << 63;
  const std::uint64_t bits = (ordered & sign) != 0 ? ordered & ~sign : ~ordered;
  double value = 0.0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// The slot of `key` among 2^bits: the top bits of its Fibonacci hash. The low bits of round
// numbers (whole epochs, degrees) are zeros, and a slot taken from the middle of the product put
// 0 and 1 kyr in the same one, so that points alternating between such values found nothing
// again.
template <int bits>
std::size_t slotOf(std::uint64_t key) {
  static_assert(bits > 0 && bits < 64);
  return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> (64 - bits));
}

// A small direct-mapped cache of a pure function of one or two doubles, by their bits.
template <typename Value, std::size_t size>
class Cache {
  static_assert(std::has_single_bit(size));

 public:
  template <typename Compute>
  const Value& get(std::uint64_t a, std::uint64_t b, Compute compute) {
    const std::uint64_t key = a ^ (b * 0xC2B2AE3D27D4EB4Full);
    Entry& entry = entries_[slotOf<std::countr_zero(size)>(key)];
    if (!entry.value || entry.a != a || entry.b != b) {
      entry.value.emplace(compute());
      entry.a = a;
      entry.b = b;
    }
    return *entry.value;
  }

 private:
  struct Entry {
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    std::optional<Value> value;
  };
  std::vector<Entry> entries_ = std::vector<Entry>(size);
};

}  // namespace insol
