// Threads that are always joined: a group of workers, and a loop spread over them.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace insol {

/// Threads running `work(t)` for t = 0, 1, ... `count` - 1. Every thread that was started is
/// joined by join() or the destructor, whatever happened, so that no exception ever leaves a
/// joinable thread behind. A thread that cannot be started stops the start: the group then runs
/// fewer threads, and startFailure() says why (an Error naming the count, with the `besides`
/// threads that work beside the group, such as the caller). The threads begin their work once
/// all have started; after a failure to start one, they end without beginning it, so that none
/// takes memory (thread-local storage, allocations) from an address space that the starts may
/// have used up: an allocation that fails there can end the process.
class ThreadGroup {
 public:
  ThreadGroup(unsigned count, const std::function<void(unsigned)>& work, unsigned besides = 0);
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
  std::mutex startMutex_;
  std::condition_variable startCondition_;
  bool released_ = false;  // every thread has started, or one could not
};

/// How often the calling thread tells a monitor how far the work is, and asks whether to stop.
inline constexpr std::chrono::milliseconds monitorPoll{20};

/// A monitor of long work: called with the share of the work done (0 to 1); returns true to
/// stop it.
using Monitor = std::function<bool(double done)>;

/// The calling thread's calls to a monitor: at most one each monitorPoll.
class MonitorPoll {
 public:
  using Clock = std::chrono::steady_clock;

  explicit MonitorPoll(const Monitor& monitor)
      : monitor_(monitor), next_(Clock::now() + monitorPoll) {}

  /// Whether there is a monitor to call.
  bool active() const noexcept { return static_cast<bool>(monitor_); }
  /// When the next call is due.
  Clock::time_point next() const noexcept { return next_; }
  /// Calls the monitor with `done` if a call is due; true when it asks for a stop.
  bool stopAsked(double done) {
    if (!monitor_ || Clock::now() < next_) return false;
    const bool stop = monitor_(done);
    next_ = Clock::now() + monitorPoll;
    return stop;
  }

 private:
  const Monitor& monitor_;
  Clock::time_point next_;
};

/// Runs `work(first, last)` over consecutive parts of [0, count) on up to `threads` threads, at
/// least `grain` elements a part (the calling thread waits). When a part throws, or a thread
/// cannot be started, the other parts are still finished or skipped, every thread is joined, and
/// then the exception of the earliest part that failed (or the failure to start) is thrown: the
/// same one whatever the thread count.
///
/// With `monitor`, the work of more than one part runs on worker threads (one at least) in parts
/// of `grain` elements, while the calling thread calls `monitor(share of the parts done)` about
/// every monitorPoll; once it returns true no part starts, and Interrupted is thrown when every
/// thread has ended. The grain then bounds how long a stop takes: one part's time.
void parallelFor(std::size_t count, unsigned threads, std::size_t grain,
                 const std::function<void(std::size_t first, std::size_t last)>& work,
                 const Monitor& monitor = {});

}  // namespace insol
