// The points' caches: a value computed once per distinct key among neighbouring points.
#include "kernel/value_cache.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <utility>

namespace insol {
namespace {

// Round values of every kind, in turn, are each computed once. Round epochs in turn showed the
// fault (0 and 1 kyr, whose bits differ only at the top): sharing one slot of the orbits' cache,
// 200,000 points alternating between them compute each orbit again and take hundreds of times as
// long as 200,000 of one epoch.
TEST(ValueCache, RoundValuesInTurnShareNoSlot) {
  const struct {
    const char* what;
    double a, b;
  } rows[] = {
      {"whole epochs", 0.0, 1.0}, {"whole epochs", -1.0, 1.0}, {"thousands", 1000.0, -1000.0},
      {"degrees", 90.0, 270.0},   {"signed zeros", 0.0, -0.0}, {"halves", 0.5, 1.5},
  };
  for (const auto& row : rows) {
    Cache<double, 256> cache;
    std::size_t computed = 0;
    for (int i = 0; i < 1000; ++i) {
      const double key = i % 2 == 0 ? row.a : row.b;
      const double value = cache.get(bitsOf(key), 0, [&] {
        ++computed;
        return 2.0 * key;
      });
      ASSERT_EQ(2.0 * key, value) << row.what;
    }
    EXPECT_EQ(2u, computed) << row.what << ": " << row.a << " and " << row.b;
  }
}

// Keys of two values: a pair and its swap are different entries, each found again.
TEST(ValueCache, APairAndItsSwapAreTwoEntries) {
  Cache<double, 8192> cache;
  std::size_t computed = 0;
  for (int round = 0; round < 3; ++round) {
    for (const std::pair<double, double>& keys : {std::pair{0.0, 90.0}, std::pair{90.0, 0.0}}) {
      const double a = keys.first, b = keys.second;  // named for the lambda (clang 14)
      EXPECT_EQ(a - b, cache.get(bitsOf(a), bitsOf(b), [&] {
        ++computed;
        return a - b;
      }));
    }
  }
  EXPECT_EQ(2u, computed);
}

}  // namespace
}  // namespace insol
