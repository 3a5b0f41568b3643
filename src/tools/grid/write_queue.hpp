// The writes of many threads to one file, made by a thread of its own.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace insol::grid {

/// Positioned writes of one file from any thread, made one after the other by a writing thread
/// of the queue's own: a thread that writes queues a copy of its bytes and goes on computing, or,
/// when the queue holds queueBytes already, sleeps until the writer has made room. The system's
/// lock of the file is never contended. Measured on the 2001 x 181 x 365 grid of doubles from 15
/// computing threads, against each thread writing its own bytes: 15 writers spun on that lock
/// (59% of the samples), for the wall-clock time of 4 at 2.3 times the processor time; the queue
/// takes half the processor time for some 10% more wall-clock time. Threads that took turns
/// asleep left the file idle between turns (20% more), a computing thread that made the writes
/// queued meanwhile was one thread less computing (15% more), and computing threads that made
/// their own write when none was queued were no faster than the queue alone.
class WriteQueue {
 public:
  /// The most bytes queued: 4 MiB, a few milliseconds of writing.
  static constexpr std::size_t queueBytes = std::size_t{4} << 20;

  /// Writes to `descriptor`, from a thread started here; failures name `path`.
  WriteQueue(int descriptor, std::string path);
  /// Stops the writing thread, leaving what is queued unwritten (after a failure).
  ~WriteQueue();
  WriteQueue(const WriteQueue&) = delete;
  WriteQueue& operator=(const WriteQueue&) = delete;

  /// Queues `size` bytes to be written at `offset` of the file (more than queueBytes: once the
  /// queue is empty). Throws OutputError, with the system's cause, once a write has failed.
  void write(const char* bytes, std::size_t size, unsigned long long offset);

  /// Once no thread writes any more: waits until every queued write is made, and stops the
  /// writing thread. Throws OutputError if a write failed.
  void finish();

 private:
  struct Queued {
    std::vector<char> bytes;
    unsigned long long offset;
  };
  // The writing thread's loop: the queued writes, oldest first, until stopped.
  void drain();
  // A copy of the bytes, in room that a write made before left (new memory costs a page fault
  // for each of its pages).
  std::vector<char> copy(const char* bytes, std::size_t size);
  void failIfFailed() const;

  int descriptor_;
  std::string path_;
  std::mutex mutex_;
  std::condition_variable queuedOrStopped_;  // the writer waits on it
  std::condition_variable room_;             // the threads that write wait on it
  std::deque<Queued> queue_;
  std::vector<std::vector<char>> spare_;  // the room of writes made, for the next ones
  std::size_t queued_ = 0;                // bytes queued or being written
  bool writing_ = false;                  // a write is being made
  bool stopping_ = false;
  std::string failure_;
  std::thread writer_;  // last: started once the rest is in place
};

}  // namespace insol::grid
