/*
 * Counts finished points and turns them into a percentage and an estimate of the time left on
 * standard error. The constructor starts the clock and asks once whether standard error is a
 * terminal; advance adds each finished piece and decides whether to rewrite the line; the
 * destructor wipes it if one was shown.
 */
#include "tools/grid/progress.hpp"

#include <unistd.h>

#include <cmath>
#include <cstdio>

namespace insol::grid {

Progress::Progress(std::size_t epochs, std::size_t pointsPerEpoch)
    : epochs_(epochs),
      total_(static_cast<double>(epochs) * static_cast<double>(pointsPerEpoch)),
      terminal_(::isatty(STDERR_FILENO) == 1),
      start_(std::chrono::steady_clock::now()),
      lastShown_(start_) {}

Progress::~Progress() {
  if (shown_) std::fprintf(stderr, "\r\033[K");
}

std::string Progress::durationText(double seconds) {
  // Rounding comes before the split into units, so 59.6 seconds becomes 60 and reads "1 min 0 s";
  // a negative or NaN duration reads "0 s".
  const auto whole = static_cast<long long>(std::llround(std::fmax(seconds, 0.0)));
  char text[64];
  if (whole >= 86400) {
    std::snprintf(text, sizeof text, "%lld d %lld h", whole / 86400, whole % 86400 / 3600);
  } else if (whole >= 3600) {
    std::snprintf(text, sizeof text, "%lld h %lld min", whole / 3600, whole % 3600 / 60);
  } else if (whole >= 60) {
    std::snprintf(text, sizeof text, "%lld min %lld s", whole / 60, whole % 60);
  } else {
    std::snprintf(text, sizeof text, "%lld s", whole);
  }
  return text;
}

void Progress::advance(std::size_t epoch, std::size_t points) {
  done_ += static_cast<double>(points);
  if (!terminal_) return;
  const auto now = std::chrono::steady_clock::now();
  if (now - start_ < std::chrono::seconds(1)) return;
  const bool finished = done_ >= total_;
  if (shown_ && now - lastShown_ < std::chrono::milliseconds(250) && !finished) return;
  lastShown_ = now;
  shown_ = true;
  const double elapsed = std::chrono::duration<double>(now - start_).count();
  // Assumes the average pace so far: 30 s for 20 of 80 points leaves 30 * 60 / 20 = 90 s.
  const double left = total_ > done_ && done_ > 0.0 ? elapsed * (total_ - done_) / done_ : 0.0;
  std::fprintf(stderr, "\rinsol-grid: %.1f%% (epoch %zu of %zu), about %s left\033[K",
               100.0 * done_ / total_, epoch + 1, epochs_, durationText(left).c_str());
  std::fflush(stderr);
}

}  // namespace insol::grid
