// A progress line on a terminal for grids that take a while.
#pragma once

#include <chrono>
#include <cstddef>

namespace insol::grid {

/// Shows "insol-grid: N of M epochs (P%)" on standard error, rewritten in place, once the work has
/// taken more than a second, at most a few times a second; nothing when standard error is not a
/// terminal. The line is cleared when the work is done.
class Progress {
 public:
  explicit Progress(std::size_t total);
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  void advance(std::size_t done);

 private:
  std::size_t total_;
  bool terminal_;
  bool shown_ = false;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point lastShown_;
};

}  // namespace insol::grid
