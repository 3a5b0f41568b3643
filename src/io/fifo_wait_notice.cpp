#include "io/fifo_wait_notice.hpp"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <system_error>

#include "io/tool_failure.hpp"

namespace insol::io {

FifoWaitNotice::FifoWaitNotice(std::string_view program, const std::string& path, Awaited awaited,
                               std::chrono::milliseconds delay) {
  // A FIFO of the file system, also behind symbolic links; not a pipe that the process holds
  // (/dev/stdin, /dev/fd/63 of a shell's <(...)), whose writer is there already.
  std::array<char, PATH_MAX> resolved{};
  struct stat status {};
  if (::isatty(STDERR_FILENO) != 1 || ::realpath(path.c_str(), resolved.data()) == nullptr ||
      ::lstat(resolved.data(), &status) != 0 || !S_ISFIFO(status.st_mode)) {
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
