// How many threads write one file at once.
#pragma once

#include <condition_variable>
#include <mutex>

namespace insol::grid {

/// Lets at most `writers` threads write at once; the others sleep, on a condition variable, until
/// one is done. Threads that write one file at once queue on the file's lock in the system and
/// spin there while they wait: 15 writers of the 2001 x 181 x 365 grid of doubles spent 59% of
/// their time spinning, for the wall-clock time of 4. Measured against them, side by side (7
/// rounds, medians): 2 writers at once take the same wall-clock time for 0.58 of the processor
/// time (3 and 4: the same time, 0.68 and 0.73); one at a time left the file idle between turns
/// (15% more wall-clock time), and one writing thread of its own, fed by the others through a
/// queue, made each copy twice, the second from another core's cache (11% more). Of the two that
/// write, one may still wait on the system's lock for the other.
class WriteGate {
 public:
  /// How many write at once.
  static constexpr unsigned writers = 2;

  WriteGate() = default;
  WriteGate(const WriteGate&) = delete;
  WriteGate& operator=(const WriteGate&) = delete;

  /// One write's passage: waits, asleep, for room at construction, and gives it back at the end.
  class Pass {
   public:
    explicit Pass(WriteGate& gate);
    ~Pass();
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;

   private:
    WriteGate& gate_;
  };

 private:
  std::mutex mutex_;
  std::condition_variable room_;
  unsigned inside_ = 0;
};

}  // namespace insol::grid
