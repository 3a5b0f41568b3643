// The distinct values of some inputs of one call's points, and what derives from each, computed
// once per call however the points are ordered: the orbit of each epoch, say.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "kernel/parallel.hpp"
#include "kernel/value_cache.hpp"

namespace insol {

// The distinct keys of a call (K integers a point, such as the orderedBits of some of its
// inputs: equal keys, equal bits), each with the value computed
// from it once, or none where the key breaks a rule (its points compute it again, and throw).
// At most `most` keys are kept: the points of the others find nothing, and compute their own.
// Made in three steps: add() every point's key, compute() the values, then find() from any
// number of threads (the table no longer changes).
template <std::size_t K, typename Value>
class DistinctTable {
 public:
  using Key = std::array<std::uint64_t, K>;

  explicit DistinctTable(std::size_t most = 0) : most_(most) {}

  // The key of a point: kept when new (the key of the point before is found at once).
  void add(const Key& key) {
    if (!keys_.empty() && key == lastAdded_) return;
    lastAdded_ = key;
    if (keys_.size() >= most_ || slotOf(key) != noSlot) return;
    if (2 * (keys_.size() + 1) > slots_.size()) grow();
    keys_.push_back(key);
    place(keys_.size() - 1);
  }

  // The value of each key, computed by `compute(key)` (a std::optional<Value>, empty where the
  // key breaks a rule) in the order of the keys (as integers, the first part first: of the
  // inputs' values, for keys of orderedBits), in parts of `grain` keys on up to `threads`
  // threads. A part writes the values of its own keys.
  template <typename Compute>
  void compute(unsigned threads, std::size_t grain, const Monitor& monitor, Compute compute) {
    std::sort(keys_.begin(), keys_.end());
    std::fill(slots_.begin(), slots_.end(), none);
    for (std::size_t k = 0; k < keys_.size(); ++k)
      place(k);
    values_.assign(keys_.size(), std::nullopt);
    parallelFor(
        keys_.size(), threads, grain,
        [&](std::size_t first, std::size_t last) {
          for (std::size_t k = first; k < last; ++k)
            values_[k] = compute(keys_[k]);
        },
        monitor);
  }

  // The value of `key`, or null: a key not kept, or one that breaks a rule.
  const Value* find(const Key& key) const {
    const std::size_t slot = slotOf(key);
    if (slot == noSlot) return nullptr;
    const std::optional<Value>& value = values_[slots_[slot]];
    return value ? &*value : nullptr;
  }

  // The keys kept.
  std::size_t size() const { return keys_.size(); }

  // The steps from the slot of each key's hash to its own, over all keys: what finding every
  // key once takes beyond one look each (a few tenths of the keys, the slots being at most half
  // full, when the hash spreads them).
  std::size_t steps() const {
    std::size_t steps = 0;
    for (std::size_t slot = 0; slot < slots_.size(); ++slot) {
      if (slots_[slot] != none)
        steps += (slot - homeSlot(keys_[slots_[slot]])) & (slots_.size() - 1);
    }
    return steps;
  }

 private:
  static constexpr std::uint32_t none = ~std::uint32_t{0};
  static constexpr std::size_t noSlot = ~std::size_t{0};

  // The slot of the key's hash: its top bits (the low bits of round numbers are zeros, as slotOf
  // says).
  std::size_t homeSlot(const Key& key) const {
    std::uint64_t mixed = 0;
    for (const std::uint64_t part : key)
      mixed = (mixed ^ part) * 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(mixed >> shift_);
  }

  // From the slot of the key's hash, the first slot that is empty or holds `key`, cyclically.
  std::size_t firstSlot(const Key& key) const {
    const std::size_t mask = slots_.size() - 1;
    std::size_t slot = homeSlot(key);
    while (slots_[slot] != none && keys_[slots_[slot]] != key)
      slot = (slot + 1) & mask;
    return slot;
  }

  // The slot that holds `key`, or noSlot.
  std::size_t slotOf(const Key& key) const {
    if (slots_.empty()) return noSlot;
    const std::size_t slot = firstSlot(key);
    return slots_[slot] == none ? noSlot : slot;
  }

  void place(std::size_t k) { slots_[firstSlot(keys_[k])] = static_cast<std::uint32_t>(k); }

  void grow() {
    slots_.assign(std::max<std::size_t>(64, 2 * slots_.size()), none);
    shift_ = 64 - std::countr_zero(slots_.size());
    for (std::size_t k = 0; k < keys_.size(); ++k)
      place(k);
  }

  std::size_t most_;
  Key lastAdded_{};
  std::vector<Key> keys_;
  std::vector<std::uint32_t> slots_;  // the index in keys_ of the key of each slot, or none
  int shift_ = 64;                    // 64 - log2 of the slots
  std::vector<std::optional<Value>> values_;
};

}  // namespace insol
