/*
 * Callers copy their bytes into a bounded queue, and one thread takes them out in order and writes
 * them with the mutex released, so queueing goes on during a write. The first failure is kept:
 * later entries are dropped, and write() and finish() throw it. Call finish() once to learn the
 * outcome, since the destructor alone discards the queue and reports nothing.
 */
#include "tools/grid/write_queue.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "io/errors.hpp"

namespace insol::grid {
namespace {

// Writes all of `size` bytes at `offset`; the system's cause of a failure, or empty.
std::string writeAt(int descriptor, const char* bytes, std::size_t size,
                    unsigned long long offset) {
  while (size > 0) {
    const ssize_t written = ::pwrite(descriptor, bytes, size, static_cast<off_t>(offset));
    if (written < 0 && errno == EINTR) continue;
    // A return of 0 sets no errno, so it is reported as a full disk instead of being retried
    // forever.
    if (written <= 0) return std::strerror(written < 0 ? errno : ENOSPC);
    bytes += written;
    size -= static_cast<std::size_t>(written);
    offset += static_cast<unsigned long long>(written);
  }
  return {};
}

}  // namespace

WriteQueue::WriteQueue(int descriptor, std::string path)
    : descriptor_(descriptor), path_(std::move(path)), writer_([this] { drain(); }) {}

WriteQueue::~WriteQueue() {
  if (!writer_.joinable()) return;
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
    queue_.clear();
  }
  queuedOrStopped_.notify_one();
  writer_.join();
}

void WriteQueue::failIfFailed() const {
  if (!failure_.empty()) throw OutputError(path_, failure_);
}

std::vector<char> WriteQueue::copy(const char* bytes, std::size_t size) {
  std::vector<char> room;
  if (!spare_.empty()) {
    room = std::move(spare_.back());
    spare_.pop_back();
  }
  room.assign(bytes, bytes + size);
  return room;
}

void WriteQueue::write(const char* bytes, std::size_t size, unsigned long long offset) {
  std::unique_lock lock(mutex_);
  // With 3 MiB queued, 2 MiB more waits until at most 2 MiB remain; 5 MiB waits for 0, as it could
  // never fit.
  room_.wait(lock,
             [&] { return !failure_.empty() || queued_ == 0 || queued_ + size <= queueBytes; });
  failIfFailed();
  queue_.push_back({copy(bytes, size), offset});
  queued_ += size;
  lock.unlock();
  queuedOrStopped_.notify_one();
}

void WriteQueue::drain() {
  std::unique_lock lock(mutex_);
  for (;;) {
    queuedOrStopped_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
    if (queue_.empty()) return;  // stopping, every write made
    Queued next = std::move(queue_.front());
    queue_.pop_front();
    const bool failed = !failure_.empty();  // then what is left is dropped
    lock.unlock();
    std::string failure =
        failed ? std::string()
               : writeAt(descriptor_, next.bytes.data(), next.bytes.size(), next.offset);
    lock.lock();
    // Subtracted only after the write, so bytes in flight count towards queueBytes too.
    queued_ -= next.bytes.size();
    spare_.push_back(std::move(next.bytes));
    if (failure.empty()) {
      room_.notify_one();
    } else {
      failure_ = std::move(failure);
      room_.notify_all();
    }
  }
}

void WriteQueue::finish() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  queuedOrStopped_.notify_one();
  // After the join the writer can no longer set failure_, so it is read without the mutex.
  writer_.join();
  failIfFailed();
}

}  // namespace insol::grid
