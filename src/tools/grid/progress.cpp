#include "tools/grid/progress.hpp"

#include <unistd.h>

#include <cstdio>

namespace insol::grid {

Progress::Progress(std::size_t total)
    : total_(total),
      terminal_(::isatty(STDERR_FILENO) == 1),
      start_(std::chrono::steady_clock::now()),
      lastShown_(start_) {}

Progress::~Progress() {
  if (shown_) std::fprintf(stderr, "\r\033[K");
}

void Progress::advance(std::size_t done) {
  if (!terminal_) return;
  const auto now = std::chrono::steady_clock::now();
  if (now - start_ < std::chrono::seconds(1)) return;
  if (shown_ && now - lastShown_ < std::chrono::milliseconds(250) && done < total_) return;
  lastShown_ = now;
  shown_ = true;
  std::fprintf(stderr, "\rinsol-grid: %zu of %zu epochs (%.0f%%)", done, total_,
               100.0 * static_cast<double>(done) / static_cast<double>(total_));
  std::fflush(stderr);
}

}  // namespace insol::grid
