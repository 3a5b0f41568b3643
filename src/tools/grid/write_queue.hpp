// The writes of many threads to one file, made by one thread at a time.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace insol::grid {

/// Positioned writes of one file from any thread, made one at a time and back to back. A thread
/// that writes while no other does writes its bytes, then every write queued meanwhile, oldest
/// first, until none is left; a thread that writes while another does queues a copy of its
/// bytes and goes on, or, when the queue holds queueBytes already, sleeps until there is room.
/// So the file's own lock in the system is never contended. Measured on the 2001 x 181 x 365
/// grid of doubles from 15 threads, against each thread writing its own: half the processor
/// time (that many writers spin on the file's lock in the system), 6 to 9% more wall-clock
/// time; threads that take turns asleep left the file idle between turns (20% more), and
/// writers that made a share of the queue each as much (one thread writing is the disk's pace).
class WriteQueue {
 public:
  /// The most bytes queued: 4 MiB, some milliseconds of writing.
  static constexpr std::size_t queueBytes = std::size_t{4} << 20;

  /// Writes to `descriptor`; failures name `path`.
  WriteQueue(int descriptor, std::string path);
  WriteQueue(const WriteQueue&) = delete;
  WriteQueue& operator=(const WriteQueue&) = delete;

  /// Writes `size` bytes at `offset` of the file, now or soon. Throws OutputError (the system's
  /// cause) if the write fails, or if a write that this thread took from the queue fails, and
  /// for every write after a failure.
  void write(const char* bytes, std::size_t size, unsigned long long offset);

  struct Queued {
    std::vector<char> bytes;
    unsigned long long offset;
  };

 private:
  // The writes queued, oldest first, until none is left; then the file is free for the next
  // writer.
  void drain(std::unique_lock<std::mutex>& lock);
  // A copy of the bytes, in room that a write made before left (new memory costs a page fault
  // for each of its pages).
  std::vector<char> copy(const char* bytes, std::size_t size);
  void failIfFailed() const;

  int descriptor_;
  std::string path_;
  std::mutex mutex_;
  std::condition_variable room_;
  std::deque<Queued> queue_;
  std::vector<std::vector<char>> spare_;  // the room of writes made, for the next ones
  std::size_t queued_ = 0;
  bool writing_ = false;
  std::string failure_;
};

}  // namespace insol::grid
