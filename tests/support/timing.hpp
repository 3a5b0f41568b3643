// What the tests that involve time share: a stopwatch, and the reading of a child's output until
// what is awaited appears. No test's outcome depends on the machine's speed: a test waits for an
// event (with a ceiling far beyond what it takes, there only so that a fault cannot hang the
// suite), and a latency is bounded by a ceiling that states its reason and is printed with the
// figure measured.
#pragma once

#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

namespace insol::testing {

/// The seconds since it was made, on the steady clock.
class Stopwatch {
 public:
  double seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

/// Holds the latency `seconds` of `what` to `ceiling`, and prints the figure measured beside it
/// (the log of a run under load keeps it).
inline void expectWithinCeiling(double seconds, double ceiling, const std::string& what) {
  std::printf("[ MEASURED ] %s: %.3f s (ceiling %.3g s)\n", what.c_str(), seconds, ceiling);
  EXPECT_LT(seconds, ceiling) << what << ": " << seconds << " s, beyond the ceiling";
}

/// Reads `fd` until `found(everything read)` is true, the end of the stream (or an error, as a
/// terminal whose program has ended gives), or `ceiling` has passed; what was read.
inline std::string readUntil(int fd, const std::function<bool(const std::string&)>& found,
                             std::chrono::steady_clock::duration ceiling) {
  const auto deadline = std::chrono::steady_clock::now() + ceiling;
  std::string text;
  char buffer[4096];
  while (!found(text)) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd ready{fd, POLLIN, 0};
    const int polled = ::poll(&ready, 1, static_cast<int>(left.count()));
    if (polled < 0 && errno != EINTR) break;
    if (polled <= 0) continue;
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got <= 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  return text;
}

}  // namespace insol::testing
