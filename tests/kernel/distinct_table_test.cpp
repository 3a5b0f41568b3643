// The table of a call's distinct values: each computed once, whatever the order of the points.
#include "kernel/distinct_table.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <optional>
#include <thread>
#include <vector>

namespace insol {
namespace {

using Key = std::array<std::uint64_t, 2>;

// Keys in a scrambled order, many times each, of round values whose low bits are zeros (whole
// epochs: a hash of the middle bits put them all in one run of slots, which showed the fault,
// shuffled points as slow as without a table, and is held by the steps that finding them takes):
// each key is computed once, a run of them at a time in the keys' order, found by one thread or
// several at once; each is found with its own value, a key that breaks a rule with none, a key
// never added with none, and those beyond the most kept with none.
TEST(DistinctTable, EachKeyIsComputedOnceInTheKeysOrderAndFoundWithItsOwnValue) {
  // Few keys and many: sorted together, and set by set on several threads.
  for (const std::pair<unsigned, unsigned>& counts : {std::pair{3000u, 25u}, {70000u, 2u}}) {
    // Named, not bound, so that the lambdas below may take them (clang 14).
    const unsigned distinct = counts.first, repeats = counts.second;
    std::vector<Key> points;
    for (std::uint64_t i = 0; i < repeats * distinct; ++i) {
      const std::uint64_t k = (i * 7919) % distinct;  // each key `repeats` times, scrambled
      points.push_back({orderedBits(static_cast<double>(k % 1000) - 500.0), k / 1000});
    }
    for (const unsigned threads : {1u, 4u}) {
      for (const std::size_t most : {std::size_t{100000}, std::size_t{1000}}) {
        SCOPED_TRACE(std::to_string(distinct) + " keys, " + std::to_string(threads) +
                     " threads, most " + std::to_string(most));
        DistinctTable<2, double> table;
        table.collect(most, points.size(), threads, {}, [&](auto add) {
          for (const Key& key : points)
            add(key);
        });
        ASSERT_EQ(std::min<std::size_t>(most, distinct), table.size());
        EXPECT_LT(table.steps(), table.size()) << "the keys crowd in a few slots";
        std::atomic<std::size_t> computed{0};
        std::atomic<bool> refusedKept{false};
        std::vector<Key> order(table.size());
        table.computeBy([&](const Key& key) -> std::optional<double> {
          order[computed++] = key;
          if (key[0] == orderedBits(13.0) && key[1] == 1) {
            refusedKept = true;
            return std::nullopt;  // breaks a rule
          }
          return fromOrderedBits(key[0]) + 1000.0 * static_cast<double>(key[1]);
        });
        // Every key found by each of `threads` threads, each from its own start.
        std::atomic<std::size_t> found{0};
        const auto findAll = [&](std::uint64_t start) {
          for (std::uint64_t i = 0; i < distinct; ++i) {
            const std::uint64_t k = (start + i) % distinct;
            const double value = static_cast<double>(k % 1000) - 500.0;
            const double* got = table.find({orderedBits(value), k / 1000});
            if (value == 13.0 && k / 1000 == 1) {
              EXPECT_EQ(nullptr, got);
            } else if (got != nullptr) {
              EXPECT_EQ(value + 1000.0 * static_cast<double>(k / 1000), *got) << k;
              ++found;
            }
          }
        };
        std::vector<std::thread> finders;
        for (unsigned t = 0; t < threads; ++t)
          finders.emplace_back(findAll, t * distinct / threads);
        for (std::thread& finder : finders)
          finder.join();
        EXPECT_EQ(table.size(), computed.load());
        EXPECT_EQ(threads * (table.size() - (refusedKept ? 1 : 0)), found.load());
        if (threads == 1) {  // a run at a time, each in the keys' order
          for (std::size_t k = 0; k < order.size(); k += table.run) {
            const auto end =
                order.begin() + static_cast<std::ptrdiff_t>(std::min(order.size(), k + table.run));
            EXPECT_TRUE(std::is_sorted(order.begin() + static_cast<std::ptrdiff_t>(k), end)) << k;
          }
        }
        EXPECT_EQ(nullptr, table.find({orderedBits(0.25), 0}));
      }
    }
  }
}

// orderedBits orders the numbers as their values, -0 just before 0, and fromOrderedBits undoes
// it.
TEST(DistinctTable, OrderedBitsFollowTheValuesAndComeBack) {
  const double values[] = {-1e308, -1000.0, -1.0, -0x1p-1074, -0.0, 0.0, 0x1p-1074, 1.0, 1e308};
  for (std::size_t k = 0; k < std::size(values); ++k) {
    EXPECT_EQ(bitsOf(values[k]), bitsOf(fromOrderedBits(orderedBits(values[k])))) << values[k];
    if (k > 0) {
      EXPECT_LT(orderedBits(values[k - 1]), orderedBits(values[k])) << values[k];
    }
  }
}

}  // namespace
}  // namespace insol
