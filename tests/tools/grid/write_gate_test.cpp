#include "tools/grid/write_gate.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <thread>
#include <vector>

namespace insol::grid {
namespace {

// Of 15 threads that start together and each pass the gate 20 times, never more than
// WriteGate::writers are inside at once, and every passage is made; a gate that let every thread
// in showed the fault (15 at once), and one that lost a wake-up would hang here.
TEST(WriteGate, AtMostItsWritersAreInsideAtOnce) {
  WriteGate gate;
  constexpr unsigned threads = 15;
  constexpr int passages = 20;
  std::atomic<unsigned> inside{0};
  std::atomic<unsigned> most{0};
  std::atomic<int> made{0};
  std::latch start(threads);
  std::vector<std::thread> writers;
  for (unsigned t = 0; t < threads; ++t) {
    writers.emplace_back([&] {
      start.arrive_and_wait();
      for (int p = 0; p < passages; ++p) {
        const WriteGate::Pass pass(gate);
        const unsigned now = inside.fetch_add(1) + 1;
        for (unsigned seen = most.load(); now > seen && !most.compare_exchange_weak(seen, now);) {
        }
        // Long enough for the others to try to come in meanwhile, on any machine.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        inside.fetch_sub(1);
        made.fetch_add(1);
      }
    });
  }
  for (std::thread& writer : writers)
    writer.join();
  EXPECT_LE(most.load(), WriteGate::writers);
  EXPECT_EQ(made.load(), static_cast<int>(threads) * passages);
}

}  // namespace
}  // namespace insol::grid
