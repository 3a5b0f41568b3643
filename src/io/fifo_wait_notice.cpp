#include "io/fifo_wait_notice.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <system_error>

#include "io/tool_failure.hpp"

namespace insol::io {

FifoWaitNotice::FifoWaitNotice(std::string_view program, const std::string& path, Awaited awaited,
                               std::chrono::milliseconds delay) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0 || !S_ISFIFO(status.st_mode) ||
      ::isatty(STDERR_FILENO) != 1) {
    return;
  }
  std::string text = std::string("waiting for a ") +
                     (awaited == Awaited::writer ? "writer" : "reader") + " on " + path;
  try {
    thread_ = std::thread([this, program = std::string(program), text = std::move(text), delay] {
      std::unique_lock<std::mutex> lock(mutex_);
      if (!ended_.wait_for(lock, delay, [this] { return done_; })) complain(program, text);
    });
  } catch (const std::system_error&) {
    // No thread to spare: the run goes on without the notice.
  }
}

FifoWaitNotice::~FifoWaitNotice() {
  if (!thread_.joinable()) return;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    done_ = true;
  }
  ended_.notify_one();
  thread_.join();
}

}  // namespace insol::io
