#include "grid/output_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace insol::grid {

OutputFile::OutputFile(std::string finalPath) : finalPath_(std::move(finalPath)) {
  std::vector<char> pattern(finalPath_.begin(), finalPath_.end());
  const char suffix[] = ".partial-XXXXXX";
  pattern.insert(pattern.end(), suffix, suffix + sizeof suffix);
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) throw OutputError{std::strerror(errno)};
  ::fchmod(fd, 0644);
  ::close(fd);
  temporaryPath_ = pattern.data();
}

OutputFile::~OutputFile() {
  if (!committed_) ::unlink(temporaryPath_.c_str());
}

void OutputFile::commit() {
  if (std::rename(temporaryPath_.c_str(), finalPath_.c_str()) != 0) {
    throw OutputError{std::strerror(errno)};
  }
  committed_ = true;
}

void writeAll(int fd, const char* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t put = ::write(fd, data + done, size - done);
    if (put >= 0) {
      done += static_cast<std::size_t>(put);
    } else if (errno != EINTR) {
      throw OutputError{std::strerror(errno)};
    }
  }
}

}  // namespace insol::grid
