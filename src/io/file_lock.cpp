/*
 * Ties a flock lock to the life of an open descriptor, with fd_ at -1 whenever opening,
 * duplicating or locking failed.
 */
#include "io/file_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <utility>

namespace insol::io {

FileLock::FileLock(const std::string& path, int flags, int operation)
    : fd_(::open(path.c_str(), flags | O_RDONLY | O_NOFOLLOW | O_CLOEXEC)) {
  lock(operation);
}

FileLock::FileLock(int folder, const char* entry, int flags, int operation)
    : fd_(::openat(folder, entry, flags | O_RDONLY | O_NOFOLLOW | O_CLOEXEC)) {
  lock(operation);
}

FileLock FileLock::onDescriptor(int fd, int operation) {
  FileLock lock;
  // The duplicate shares fd's open file description, which owns the flock lock, so closing just
  // one of the two keeps it.
  lock.fd_ = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  lock.lock(operation);
  return lock;
}

FileLock::~FileLock() {
  close();
}

FileLock::FileLock(FileLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

void FileLock::lock(int operation) {
  // With LOCK_NB, a lock held elsewhere fails at once; closing here makes held() report false.
  if (fd_ >= 0 && ::flock(fd_, operation) != 0) close();
}

void FileLock::close() noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace insol::io
