/*
 * Carries lines to and from file descriptors through buffers, turning system errors and failed
 * allocations into IoFailure with the statement and unit concerned. Output gathers in memory until
 * a block is full, a flush is asked for or, if so set, a line ends. Console input flushes the
 * console output before it reads, so a prompt is out before the program waits; it holds that
 * output by reference, so the output must outlive it.
 */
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
    : fd_(fd), unit_(unit), ownsFd_(ownsFd), buffer_(maximumRecord) {}

FdLineSource::~FdLineSource() {
  if (ownsFd_) ::close(fd_);
}

bool FdLineSource::nextLine(std::string& line) {
  try {
    return buffer_.nextLine(
        line,
        [this](char* data, std::size_t size) {
          // A negative result is an error code with its sign turned; zero or more is passed on as
          // the number of bytes read.
          const long got = io::readSome(fd_, data, size);
          if (got < 0) failSystem(Statement::read, unit_, static_cast<int>(-got));
          return static_cast<std::size_t>(got);
        },
        [this] {
          throw IoFailure{Statement::read, unit_, ProgramFailure::bufferAllocation};
        });
  } catch (const std::bad_alloc&) {
    throw IoFailure{Statement::read, unit_, ProgramFailure::bufferAllocation};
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

// A destructor must not throw, so an output still open takes the closing path that ignores errors.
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

// Drops what a replaced file still holds beyond the new text: if the first store ends at offset
// 1200 in a file of 5000 bytes, the file is cut to 1200. It must run after the store, since the
// cut is made at the current offset. Pipes and terminals have no length to cut and are passed
// over.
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
  // Cleared after the flush, so if that throws, closeAfterFailure still closes the descriptor;
  // cleared before ::close, so a failed close is not repeated.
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

// The returned view points into the buffer that the next call overwrites, so it holds only until
// then. An empty view means the input has ended.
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
