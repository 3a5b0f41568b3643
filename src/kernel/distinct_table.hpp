// The distinct values of some inputs of one call's points, and what derives from each, computed
// once per call however the points are ordered: the orbit of each epoch, say.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "kernel/parallel.hpp"
#include "kernel/value_cache.hpp"

namespace insol {

// The hash of a key of K integers; its top bits spread round numbers too (the low bits of their
// bits are zeros, as slotOf says).
template <std::size_t K>
std::uint64_t keyHash(const std::array<std::uint64_t, K>& key) {
  std::uint64_t mixed = 0;
  for (const std::uint64_t part : key)
    mixed = (mixed ^ part) * 0x9E3779B97F4A7C15ull;
  return mixed;
}

// A set of keys of K integers, each with its index, in an open-addressing table at most half
// full: one of `sets` sets, among which a key's set is chosen by the top 32 bits of its hash
// brought to the count (setOf), and its first slot in the set by what that leaves of them (the
// fraction), then the lower bits.
template <std::size_t K>
class KeySet {
 public:
  using Key = std::array<std::uint64_t, K>;
  static constexpr std::size_t none = ~std::size_t{0};

  explicit KeySet(unsigned sets = 1) : sets_(sets) {}

  // The set among `sets` of the key of hash `hash`.
  static std::size_t setOf(std::uint64_t hash, unsigned sets) {
    return static_cast<std::size_t>(((hash >> 32) * sets) >> 32);
  }

  // The index of `key`, whose hash is `hash` (keyHash), or none.
  std::size_t find(const Key& key, std::uint64_t hash) const {
    if (slots_.empty()) return none;
    const std::uint32_t k = slots_[slotFor(key, hash)].index;
    return k == empty ? none : k;
  }

  // `key`, whose hash is `hash`, kept when new, if fewer than `most` are.
  void add(const Key& key, std::uint64_t hash, std::size_t most) {
    if (keys_.size() >= most || find(key, hash) != none) return;
    if (2 * (keys_.size() + 1) > slots_.size()) grow();
    keys_.push_back(key);
    slots_[slotFor(key, hash)] = {key, static_cast<std::uint32_t>(keys_.size() - 1)};
  }

  // The keys sorted (as integers, the first part first), each index then its place among them.
  void sort() {
    std::sort(keys_.begin(), keys_.end());
    place();
  }

  const std::vector<Key>& keys() const { return keys_; }

  // The steps from the slot of each key's hash to its own, over all keys: what finding every
  // key once takes beyond one look each (a few tenths of the keys when the hash spreads them).
  std::size_t steps() const {
    std::size_t steps = 0;
    for (std::size_t slot = 0; slot < slots_.size(); ++slot) {
      if (slots_[slot].index != empty) {
        const std::size_t home = homeSlot(keyHash(slots_[slot].key));
        steps += (slot - home) & (slots_.size() - 1);
      }
    }
    return steps;
  }

 private:
  static constexpr std::uint32_t empty = ~std::uint32_t{0};

  std::size_t homeSlot(std::uint64_t hash) const {
    const std::uint64_t fraction = ((hash >> 32) * sets_) << 32;
    return static_cast<std::size_t>((fraction | (hash & 0xFFFFFFFFull)) >> shift_);
  }

  // From the slot of the key's hash, the first that is empty or holds `key`, cyclically.
  std::size_t slotFor(const Key& key, std::uint64_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    std::size_t slot = homeSlot(hash);
    while (slots_[slot].index != empty && slots_[slot].key != key)
      slot = (slot + 1) & mask;
    return slot;
  }

  void place() {
    std::fill(slots_.begin(), slots_.end(), Slot{});
    for (std::size_t k = 0; k < keys_.size(); ++k)
      slots_[slotFor(keys_[k], keyHash(keys_[k]))] = {keys_[k], static_cast<std::uint32_t>(k)};
  }

  void grow() {
    slots_.resize(std::max<std::size_t>(64, 2 * slots_.size()));
    shift_ = 64 - std::countr_zero(slots_.size());
    place();
  }

  unsigned sets_;
  int shift_ = 64;  // 64 - log2 of the slots
  std::vector<Key> keys_;
  // A key and its index in keys_, or an empty slot.
  struct Slot {
    Key key{};
    std::uint32_t index = empty;
  };
  std::vector<Slot> slots_;
};

// The distinct keys of a call (K integers a point, such as the orderedBits of some of its
// inputs: equal keys, equal bits), each with the value computed from it once, or none where the
// key breaks a rule (its points compute it again, and throw). At most `most` keys are kept: the
// points of the others find nothing, and compute their own. Made in two steps, collect() on the
// call's threads and computeBy(); then find() from any number of threads, which computes each
// run of values once.
//
// The keys of many points are held in as many sets as the threads (by the top bits of their
// hash), each found by one thread going through every point and then sorted: no set is written
// by two threads, and the points are read once per thread, a small part of what their
// computation costs. Those of fewer points, in one set found by one thread.
template <std::size_t K, typename Value>
class DistinctTable {
  static_assert(std::is_trivially_destructible_v<Value>);

 public:
  using Key = std::array<std::uint64_t, K>;

  // The distinct keys of the `points` points that `forEachKey(add)` gives to `add`, at most
  // `most`, on up to `threads` threads.
  template <typename ForEachKey>
  void collect(std::size_t most, std::size_t points, unsigned threads, const Monitor& monitor,
               ForEachKey forEachKey) {
    const unsigned count = points < pointsPerSet ? 1u : std::clamp(threads, 1u, maxSets);
    sets_.assign(count, KeySet<K>(count));
    parallelFor(
        count, threads, 1,
        [&](std::size_t first, std::size_t last) {
          for (std::size_t s = first; s < last; ++s) {
            bool any = false;
            Key before{};  // the point before's: found at once
            forEachKey([&](const Key& key) {
              if (any && key == before) return;
              any = true;
              before = key;
              const std::uint64_t hash = keyHash(key);
              if (setOf(hash) == s) sets_[s].add(key, hash, most / count);
            });
            sets_[s].sort();
          }
        },
        monitor);
    firsts_.clear();
    size_ = 0;
    for (const KeySet<K>& set : sets_) {
      firsts_.push_back(size_);
      size_ += set.keys().size();
    }
  }

  // The value of each key, from now on computed by `compute(key)` (a std::optional<Value>,
  // empty where the key breaks a rule) when a point first finds it: the run of `run` keys about
  // it at once, in the order of the keys (as integers, the first part first: of the inputs'
  // values, for keys of orderedBits), by the first thread that finds one of them, while any other
  // waits for it.
  void computeBy(std::function<std::optional<Value>(const Key&)> compute) {
    computeRunsBy([compute = std::move(compute)](std::span<const Key> keys,
                                                 std::span<std::optional<Value>> values) {
      for (std::size_t k = 0; k < keys.size(); ++k)
        values[k] = compute(keys[k]);
    });
  }

  // The same, the values of each run computed together by `compute(keys, values)` (keys in that
  // order, up to `run` of them; values of as many, each empty where its key breaks a rule).
  void computeRunsBy(
      std::function<void(std::span<const Key>, std::span<std::optional<Value>>)> compute) {
    computeRun_ = std::move(compute);
    values_.reset(new Entry[size_]);  // left unwritten here: written by the runs
    runs_ = std::make_unique<std::atomic<std::uint8_t>[]>((size_ + run - 1) / run);
  }

  // The value of `key`, or null: a key not kept, or one that breaks a rule.
  const Value* find(const Key& key) const {
    if (sets_.empty() || !runs_) return nullptr;
    const std::uint64_t hash = keyHash(key);
    const std::size_t s = setOf(hash);
    const std::size_t k = sets_[s].find(key, hash);
    if (k == KeySet<K>::none) return nullptr;
    const std::size_t j = firsts_[s] + k;
    computed(j / run);
    const Entry& entry = values_[j];
    return entry.found ? std::launder(reinterpret_cast<const Value*>(entry.storage)) : nullptr;
  }

  // The keys computed at once.
  static constexpr std::size_t run = 32;

  // The keys kept.
  std::size_t size() const { return size_; }

  // The steps from the slot of each key's hash to its own (KeySet::steps), over all keys.
  std::size_t steps() const {
    std::size_t steps = 0;
    for (const KeySet<K>& set : sets_)
      steps += set.steps();
    return steps;
  }

 private:
  static constexpr unsigned maxSets = 64;
  static constexpr std::uint8_t notBegun = 0, begun = 1, done = 2;
  // The fewest points whose keys are found by several threads: below, starting the threads
  // costs more than it saves.
  static constexpr std::size_t pointsPerSet = 65536;

  // A key's value, or none: written in place by the part that computes it.
  struct Entry {
    alignas(Value) unsigned char storage[sizeof(Value)];
    bool found;
  };

  // Run r of the keys computed, by this thread if no other has begun it, else by the other: a
  // run that throws (no memory) is left to the next thread that finds one of its keys.
  void computed(std::size_t r) const {
    std::atomic<std::uint8_t>& state = runs_[r];
    while (state.load(std::memory_order_acquire) != done) {
      std::uint8_t expected = notBegun;
      if (!state.compare_exchange_strong(expected, begun, std::memory_order_acquire)) {
        std::this_thread::yield();  // another thread computes it
        continue;
      }
      try {
        computeRun(r);
      } catch (...) {
        state.store(notBegun, std::memory_order_release);
        throw;
      }
      state.store(done, std::memory_order_release);
    }
  }

  // The values of the keys of run r, in order.
  void computeRun(std::size_t r) const {
    const std::size_t first = r * run, last = std::min(size_, first + run);
    std::size_t s = static_cast<std::size_t>(
        std::upper_bound(firsts_.begin(), firsts_.end(), first) - firsts_.begin() - 1);
    std::array<Key, run> keys;
    for (std::size_t j = first; j < last; ++j) {
      while (j >= firsts_[s] + sets_[s].keys().size())
        ++s;
      keys[j - first] = sets_[s].keys()[j - firsts_[s]];
    }
    std::array<std::optional<Value>, run> values;
    computeRun_(std::span<const Key>(keys.data(), last - first),
                std::span<std::optional<Value>>(values.data(), last - first));
    for (std::size_t j = first; j < last; ++j) {
      Entry& entry = values_[j];
      entry.found = values[j - first].has_value();
      if (entry.found) new (entry.storage) Value(*values[j - first]);
    }
  }

  std::size_t setOf(std::uint64_t hash) const {
    return sets_.size() == 1 ? 0 : KeySet<K>::setOf(hash, static_cast<unsigned>(sets_.size()));
  }

  std::vector<KeySet<K>> sets_;
  std::vector<std::size_t> firsts_;  // the index of the first value of each set
  std::size_t size_ = 0;
  std::function<void(std::span<const Key>, std::span<std::optional<Value>>)> computeRun_;
  // The values, and the state of each run of them: written by the run's thread alone, once.
  std::unique_ptr<Entry[]> values_;
  std::unique_ptr<std::atomic<std::uint8_t>[]> runs_;
};

}  // namespace insol
