#include "io/descriptors.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace insol::io {

int writeAll(int fd, const char* data, std::size_t size, std::size_t* written) noexcept {
  std::size_t done = 0;
  int code = 0;
  while (done < size) {
    const ssize_t put = ::write(fd, data + done, size - done);
    if (put >= 0) {
      done += static_cast<std::size_t>(put);
    } else if (errno != EINTR) {
      code = errno;
      break;
    }
  }
  if (written != nullptr) *written = done;
  return code;
}

long readSome(int fd, char* data, std::size_t size) noexcept {
  for (;;) {
    const ssize_t got = ::read(fd, data, size);
    if (got >= 0) return static_cast<long>(got);
    if (errno != EINTR) return -errno;
  }
}

void reserveStandardDescriptors() noexcept {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // A pipe's write end cannot be read and its read end cannot be written: both refuse with
    // EBADF. Input gets a write end, output a read end.
    int ends[2] = {-1, -1};
    if (::pipe(ends) != 0) return;
    const int standIn = fd == 0 ? ends[1] : ends[0];
    if (standIn != fd) ::dup2(standIn, fd);
    for (const int end : ends) {
      if (end != fd) ::close(end);
    }
  }
}

}  // namespace insol::io
