#include "run/fd_channels.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>

#include "io/descriptors.hpp"

namespace insol {
namespace {

constexpr std::size_t inputBlock = 64 * 1024;
constexpr std::size_t outputBlock = 8 * 1024;

[[noreturn]] void failSystem(Statement statement, Unit unit, int code) {
  throw IoFailure{statement, unit, SystemError{code}};
}

}  // namespace

FdLineSource::FdLineSource(int fd, Unit unit, bool ownsFd)
    : fd_(fd), unit_(unit), ownsFd_(ownsFd) {}

FdLineSource::~FdLineSource() {
  if (ownsFd_) ::close(fd_);
}

bool FdLineSource::fill() {
  if (ended_) return false;
  // Drop what has been consumed, so the buffer holds at most the current partial line.
  buffer_.erase(0, start_);
  start_ = 0;
  const std::size_t old = buffer_.size();
  try {
    buffer_.resize(old + inputBlock);
  } catch (const std::bad_alloc&) {
    throw IoFailure{Statement::read, unit_, ProgramFailure::bufferAllocation};
  }
  const long got = io::readSome(fd_, buffer_.data() + old, inputBlock);
  buffer_.resize(old + static_cast<std::size_t>(std::max(got, 0L)));
  if (got < 0) failSystem(Statement::read, unit_, static_cast<int>(-got));
  if (got == 0) ended_ = true;
  return got > 0;
}

bool FdLineSource::nextLine(std::string& line) {
  std::size_t searchFrom = start_;
  for (;;) {
    const std::size_t end = buffer_.find('\n', searchFrom);
    if (end != std::string::npos) {
      try {
        line.assign(buffer_, start_, end - start_);
      } catch (const std::bad_alloc&) {
        throw IoFailure{Statement::read, unit_, ProgramFailure::bufferAllocation};
      }
      start_ = end + 1;
      return true;
    }
    const std::size_t scanned = buffer_.size() - start_;  // bytes already searched
    if (!fill()) {
      try {
        line.assign(buffer_, start_);
      } catch (const std::bad_alloc&) {
        throw IoFailure{Statement::read, unit_, ProgramFailure::bufferAllocation};
      }
      start_ = buffer_.size();
      return false;
    }
    searchFrom = scanned;  // fill() moved the unread bytes to the front
  }
}

FdTextOutput::FdTextOutput(int fd, Unit unit, std::string_view lineEnd, bool ownsFd,
                           bool cutAtFirstStore, bool storeEachLine)
    : fd_(fd),
      unit_(unit),
      lineEnd_(lineEnd),
      ownsFd_(ownsFd),
      cutPending_(cutAtFirstStore),
      storeEachLine_(storeEachLine) {
  buffer_.reserve(outputBlock);
}

FdTextOutput::~FdTextOutput() {
  if (open_) closeAfterFailure();
}

void FdTextOutput::writeLine(std::string_view text) {
  try {
    buffer_ += text;
    buffer_ += lineEnd_;
  } catch (const std::bad_alloc&) {
    throw IoFailure{Statement::write, unit_, ProgramFailure::bufferAllocation};
  }
  if (storeEachLine_ || buffer_.size() >= outputBlock) flush(Statement::write);
}

int FdTextOutput::store() {
  std::size_t written = 0;
  const int code = io::writeAll(fd_, buffer_.data(), buffer_.size(), &written);
  buffer_.erase(0, written);  // after a failure, what was not written is still pending
  return code;
}

int FdTextOutput::cutIfFirstStore() {
  if (!cutPending_) return 0;
  cutPending_ = false;
  struct stat status {};
  if (::fstat(fd_, &status) != 0) return errno;
  if (!S_ISREG(status.st_mode)) return 0;
  const off_t end = ::lseek(fd_, 0, SEEK_CUR);
  if (end < 0) return errno;
  return ::ftruncate(fd_, end) == 0 ? 0 : errno;
}

void FdTextOutput::flush(Statement statement) {
  if (buffer_.empty()) return;
  if (const int code = store()) failSystem(statement, unit_, code);
  if (const int code = cutIfFirstStore()) failSystem(statement, unit_, code);
}

void FdTextOutput::close() {
  flush(Statement::close);
  open_ = false;
  if (ownsFd_ && ::close(fd_) != 0) failSystem(Statement::close, unit_, errno);
}

void FdTextOutput::closeAfterFailure() noexcept {
  if (!open_) return;
  open_ = false;
  (void)store();
  // Lines that reached the file before the failure are kept; a replaced file's earlier tail
  // beyond them goes, as it would have at the first store.
  if (cutPending_ && ::lseek(fd_, 0, SEEK_CUR) > 0) (void)cutIfFirstStore();
  if (ownsFd_) ::close(fd_);
}

ConsoleInput::ConsoleInput(int fd, FdTextOutput& consoleOutput)
    : fd_(fd), consoleOutput_(consoleOutput) {}

void ConsoleInput::startRead() {
  consoleOutput_.flush(Statement::write);
}

std::string_view ConsoleInput::nextBlock() {
  consoleOutput_.flush(Statement::write);
  try {
    buffer_.resize(inputBlock);
  } catch (const std::bad_alloc&) {
    throw IoFailure{Statement::read, Unit::consoleInput, ProgramFailure::bufferAllocation};
  }
  const long got = io::readSome(fd_, buffer_.data(), buffer_.size());
  if (got < 0) failSystem(Statement::read, Unit::consoleInput, static_cast<int>(-got));
  return std::string_view(buffer_.data(), static_cast<std::size_t>(got));
}

}  // namespace insol
