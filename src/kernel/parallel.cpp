#include "kernel/parallel.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <string>
#include <system_error>

#include "insol/error.hpp"

namespace insol {

ThreadGroup::ThreadGroup(unsigned count, const std::function<void(unsigned)>& work,
                         unsigned besides) {
  threads_.reserve(count);
  auto begin = [this, work](unsigned t) {
    // The C++ runtime's storage of this thread for exceptions, taken now, before any thread
    // works: where the runtime is loaded at run time (the Python module) it is allocated when
    // first used, and a thread that threw std::bad_alloc once memory had run out ended the
    // process ("cannot allocate memory for thread-local data: ABORT") instead.
    [[maybe_unused]] volatile int uncaught = std::uncaught_exceptions();  // kept: not pure
    bool failed = false;
    {
      std::unique_lock<std::mutex> lock(startMutex_);
      startCondition_.wait(lock, [this] { return released_; });
      failed = static_cast<bool>(startFailure_);
    }
    if (!failed) work(t);
  };
  for (unsigned t = 0; t < count; ++t) {
    try {
      threads_.emplace_back(begin, t);
    } catch (const std::exception& error) {  // std::system_error, or std::bad_alloc
      startFailure_ = std::make_exception_ptr(
          Error("cannot start " + std::to_string(count + besides) + " threads: " + error.what()));
      break;
    }
  }
  {
    const std::lock_guard<std::mutex> lock(startMutex_);
    released_ = true;
  }
  startCondition_.notify_all();
}

ThreadGroup::~ThreadGroup() {
  join();
}

void ThreadGroup::join() noexcept {
  for (std::thread& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
}

namespace {

// The calling thread's wait for the workers: until they have all ended, calling the monitor about
// every monitorPoll when there is one; true when it asked for a stop.
class Finish {
 public:
  void ended() {
    {
      std::lock_guard lock(mutex_);
      ++ended_;
    }
    done_.notify_one();
  }

  bool await(unsigned workers, MonitorPoll& poll, std::atomic<bool>& stop,
             const std::atomic<std::size_t>& done, std::size_t parts) {
    std::unique_lock lock(mutex_);
    while (ended_ < workers) {
      if (!poll.active()) {
        done_.wait(lock);
        continue;
      }
      done_.wait_until(lock, poll.next());
      if (stop) continue;
      lock.unlock();
      if (poll.stopAsked(static_cast<double>(done.load()) / static_cast<double>(parts)))
        stop = true;
      lock.lock();
    }
    return stop;
  }

 private:
  std::mutex mutex_;
  std::condition_variable done_;
  unsigned ended_ = 0;
};

}  // namespace

void parallelFor(std::size_t count, unsigned threads, std::size_t grain,
                 const std::function<void(std::size_t first, std::size_t last)>& work,
                 const Monitor& monitor) {
  const std::size_t most = std::max<std::size_t>(1, count / std::max<std::size_t>(1, grain));
  const auto used = static_cast<unsigned>(std::clamp<std::size_t>(threads, 1, most));
  if (used == 1 && (!monitor || most == 1)) {
    work(0, count);
    return;
  }
  // More parts than threads, so that an uneven part does not hold the others up (with four a
  // thread, the last part to end made 8 threads some 15% slower than with sixteen); each thread
  // takes the next part until none is left. A stop can come between any two parts.
  const std::size_t parts = monitor ? most : std::min<std::size_t>(most, std::size_t{16} * used);
  // The parts are taken in an order that spreads the threads over the range: claim c takes part
  // (c % used) span + c / used, so that the parts that run at once lie span parts apart, and a
  // thread's next part mostly follows its last. Threads that wrote side by side would share the
  // pages of their results, and two first touches of one huge page at once zero it twice.
  const std::size_t span = (parts + used - 1) / used;
  const std::size_t claims = span * used;
  std::vector<std::exception_ptr> failures(parts);
  std::atomic<std::size_t> next{0};
  std::atomic<bool> stop{false};
  std::atomic<std::size_t> done{0};
  // The earliest part that failed so far: later parts are skipped, earlier ones still run, so the
  // part reported is the earliest that fails at all.
  std::atomic<std::size_t> firstFailed{parts};
  Finish finish;
  ThreadGroup group(used, [&](unsigned) {
    for (std::size_t claim = next++; claim < claims && !stop; claim = next++) {
      const std::size_t part = claim % used * span + claim / used;
      if (part >= parts || part > firstFailed.load(std::memory_order_relaxed)) continue;
      try {
        work(count * part / parts, count * (part + 1) / parts);
        done.fetch_add(1, std::memory_order_relaxed);
      } catch (...) {
        failures[part] = std::current_exception();
        for (std::size_t seen = firstFailed.load();
             part < seen && !firstFailed.compare_exchange_weak(seen, part);) {
        }
      }
    }
    finish.ended();
  });
  if (group.startFailure()) {
    group.join();  // the threads end without working
    std::rethrow_exception(group.startFailure());
  }
  MonitorPoll poll(monitor);
  const bool stopped = finish.await(group.started(), poll, stop, done, parts);
  group.join();
  if (stopped) throw Interrupted();
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
}

}  // namespace insol
