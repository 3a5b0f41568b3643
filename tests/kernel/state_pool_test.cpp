// The states kept for the computing threads: made when none is free, given back at the end of
// a lease, dropped when the part that held it failed.
#include "kernel/state_pool.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace insol {
namespace {

struct State {
  int made;  // the how-manieth state made
  int uses = 0;
};

TEST(StatePool, AStateIsMadeOnlyWhenNoneIsFree) {
  int made = 0;
  StatePool<State> pool([&] { return std::make_unique<State>(State{++made}); });
  {
    const auto first = pool.lease();
    const auto second = pool.lease();  // the first is leased: a second is made
    EXPECT_EQ(1, first->made);
    EXPECT_EQ(2, second->made);
  }
  for (int part = 0; part < 3; ++part) {
    const auto state = pool.lease();
    ++state->uses;
  }
  EXPECT_EQ(2, made);
}

// A part that throws may have left its state half updated: it is not leased again.
TEST(StatePool, TheStateOfAFailedPartIsDropped) {
  int made = 0;
  StatePool<State> pool([&] { return std::make_unique<State>(State{++made}); });
  EXPECT_THROW(
      {
        const auto state = pool.lease();
        throw std::runtime_error("the part failed");
      },
      std::runtime_error);
  EXPECT_EQ(2, pool.lease()->made);
}

}  // namespace
}  // namespace insol
