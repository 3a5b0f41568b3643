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
    if (written <= 0) return std::strerror(written < 0 ? errno : ENOSPC);
    bytes += written;
    size -= static_cast<std::size_t>(written);
    offset += static_cast<unsigned long long>(written);
  }
  return {};
}

}  // namespace

WriteQueue::WriteQueue(int descriptor, std::string path)
    : descriptor_(descriptor), path_(std::move(path)) {}

void WriteQueue::failIfFailed() const {
  if (!failure_.empty()) throw OutputError(path_, failure_);
}

void WriteQueue::write(const char* bytes, std::size_t size, unsigned long long offset) {
  std::unique_lock lock(mutex_);
  for (;;) {
    failIfFailed();
    if (!writing_) break;
    if (queued_ + size <= queueBytes) {
      queue_.push_back({copy(bytes, size), offset});
      queued_ += size;
      return;
    }
    room_.wait(lock);
  }
  writing_ = true;
  lock.unlock();
  std::string failure = writeAt(descriptor_, bytes, size, offset);
  lock.lock();
  if (failure.empty()) {
    drain(lock);
    return;
  }
  failure_ = failure;
  writing_ = false;
  room_.notify_one();
  failIfFailed();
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

void WriteQueue::drain(std::unique_lock<std::mutex>& lock) {
  while (!queue_.empty() && failure_.empty()) {
    Queued next = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    std::string failure = writeAt(descriptor_, next.bytes.data(), next.bytes.size(), next.offset);
    lock.lock();
    queued_ -= next.bytes.size();
    spare_.push_back(std::move(next.bytes));
    if (!failure.empty()) failure_ = failure;
    room_.notify_one();
  }
  writing_ = false;
  room_.notify_one();
  failIfFailed();
}

}  // namespace insol::grid
