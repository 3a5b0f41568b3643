// A word to a user at a terminal while a run waits for the other end of a FIFO.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace insol::io {

/// Opening a FIFO waits for its other end: a writer for an input, a reader for an output, for
/// ever if none comes. While a FifoWaitNotice lives (around such an open, and a first read), a
/// run whose `path` is a FIFO and whose standard error is a terminal says, once `delay` has
/// passed, "PROGRAM: waiting for a writer on PATH" (or "a reader"), so that a run that seems
/// to hang says why. Anything else costs nothing: no thread is started.
class FifoWaitNotice {
 public:
  enum class Awaited { writer, reader };

  FifoWaitNotice(std::string_view program, const std::string& path, Awaited awaited,
                 std::chrono::milliseconds delay = std::chrono::seconds(2));
  ~FifoWaitNotice();
  FifoWaitNotice(const FifoWaitNotice&) = delete;
  FifoWaitNotice& operator=(const FifoWaitNotice&) = delete;

 private:
  std::mutex mutex_;
  std::condition_variable ended_;
  bool done_ = false;
  std::thread thread_;
};

}  // namespace insol::io
