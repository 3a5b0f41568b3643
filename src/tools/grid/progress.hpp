// A progress line on a terminal for grids that take a while.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace insol::grid {

/// Shows "insol-grid: 41.2% (epoch 3 of 8), about 2 h 5 min left" on standard error, rewritten in
/// place, once the work has taken more than a second, at most a few times a second; nothing when
/// standard error is not a terminal. The work is counted in points, piece by piece, so that one
/// huge epoch shows its progress too. The line is cleared when the work is done.
class Progress {
 public:
  /// `epochs` epochs of `pointsPerEpoch` points each.
  Progress(std::size_t epochs, std::size_t pointsPerEpoch);
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  /// `points` more points done, in the epoch `epoch` (from 0).
  void advance(std::size_t epoch, std::size_t points);

  /// "3 h 12 min", "45 s": a duration as the progress line writes it.
  static std::string durationText(double seconds);

 private:
  std::size_t epochs_;
  double total_;
  double done_ = 0.0;
  bool terminal_;
  bool shown_ = false;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point lastShown_;
};

}  // namespace insol::grid
