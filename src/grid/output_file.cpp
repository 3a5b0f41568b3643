/*
 * Collects output in a uniquely named file beside the final path, then renames it into place on
 * commit; destruction without a commit deletes it. The descriptor opens at the first write, so a
 * library can fill the temporary path instead. Writes must precede commit.
 */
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
  // The size includes the terminating NUL, which mkstemp needs and the vector would not add.
  pattern.insert(pattern.end(), suffix, suffix + sizeof suffix);
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) throw OutputError{std::strerror(errno)};
  ::fchmod(fd, 0644);
  ::close(fd);
  temporaryPath_ = pattern.data();
}

OutputFile::~OutputFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!committed_) ::unlink(temporaryPath_.c_str());
}

void OutputFile::write(std::string_view text) {
  if (fd_ < 0) {
    fd_ = ::open(temporaryPath_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd_ < 0) throw OutputError{std::strerror(errno)};
  }
  writeAll(fd_, text.data(), text.size());
}

void OutputFile::commit() {
  if (fd_ >= 0) {
    const int fd = fd_;
    // Cleared first, so the destructor cannot close the same number again after a throw.
    fd_ = -1;
    if (::fsync(fd) != 0 && errno != EINVAL) {
      // Saved because close may overwrite errno.
      const int code = errno;
      ::close(fd);
      throw OutputError{std::strerror(code)};
    }
    if (::close(fd) != 0) throw OutputError{std::strerror(errno)};
  }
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
      // A short write resumes where it stopped: 4 of 10 bytes taken leaves 6 from offset 4.
      done += static_cast<std::size_t>(put);
    } else if (errno != EINTR) {
      throw OutputError{std::strerror(errno)};
    }
  }
}

}  // namespace insol::grid
