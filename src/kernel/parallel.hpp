// Threads that are always joined: a group of workers, and a loop spread over them.
#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <thread>
#include <vector>

namespace insol {

/// Threads running `work(t)` for t = 0, 1, ... `count` - 1. Every thread that was started is
/// joined by join() or the destructor, whatever happened, so that no exception ever leaves a
/// joinable thread behind. A thread that cannot be started stops the start: the group then runs
/// fewer threads, and startFailure() says why (an Error naming the count).
class ThreadGroup {
 public:
  ThreadGroup(unsigned count, const std::function<void(unsigned)>& work);
  ~ThreadGroup();
  ThreadGroup(const ThreadGroup&) = delete;
  ThreadGroup& operator=(const ThreadGroup&) = delete;

  /// Waits for every started thread.
  void join() noexcept;

  /// The threads that were started.
  unsigned started() const noexcept { return static_cast<unsigned>(threads_.size()); }

  /// Null, or the failure to start a thread.
  std::exception_ptr startFailure() const noexcept { return startFailure_; }

 private:
  std::vector<std::thread> threads_;
  std::exception_ptr startFailure_;
};

/// Runs `work(first, last)` over consecutive parts of [0, count) on up to `threads` threads, at
/// least `grain` elements a part (the calling thread waits). When a part throws, or a thread
/// cannot be started, the other parts are still finished or skipped, every thread is joined, and
/// then the exception of the earliest part that failed (or the failure to start) is thrown: the
/// same one whatever the thread count.
void parallelFor(std::size_t count, unsigned threads, std::size_t grain,
                 const std::function<void(std::size_t first, std::size_t last)>& work);

}  // namespace insol
