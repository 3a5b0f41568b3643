// The program's channels on the operating system's file descriptors: buffered line input and
// buffered line output, each named by its unit number for the failure report.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "common/line_buffer.hpp"
#include "common/text_lines.hpp"
#include "run/io_failure.hpp"
#include "run/line_sink.hpp"
#include "run/text_stream.hpp"

namespace insol {

/// Lines read from a file descriptor (LineSource). A line is complete only once its line feed has
/// arrived; text after the last line feed is not a line. A refused read throws IoFailure (READ,
/// unit, the system's code), a failed allocation IoFailure (READ, unit, "Buffer allocation
/// failed"). A line may be up to maximumRecord bytes long: a longer one is a buffer that cannot
/// be held, and fails in the same way as soon as it is seen, so that an endless line (a device)
/// ends. Reading is linear in the bytes read.
class FdLineSource final : public LineSource {
 public:
  /// The longest line held: 1 MiB, far beyond the columns any record of the program's files uses.
  static constexpr std::size_t maximumRecord = std::size_t{1} << 20;

  /// Reads from `fd`; closes it on destruction when `ownsFd`.
  FdLineSource(int fd, Unit unit, bool ownsFd);
  ~FdLineSource() override;
  FdLineSource(const FdLineSource&) = delete;
  FdLineSource& operator=(const FdLineSource&) = delete;

  bool nextLine(std::string& line) override;

 private:
  int fd_;
  Unit unit_;
  bool ownsFd_;
  LineBuffer buffer_;
};

/// Lines written to a file descriptor in blocks, each line followed by `lineEnd`.
///
/// Output is held until a block is full, `flush` is called, or the output is closed, so a failure
/// such as a full disk is met by the write or the close that has to store the block:
/// IoFailure (WRITE or CLOSE, unit, the system's code).
///
/// With `cutAtFirstStore`, the first time stored lines reach a regular file, the file is cut at
/// the end of what has been written, so the earlier content of a replaced file disappears only
/// once new lines are in place (a file that receives no line keeps its content; a device is never
/// cut).
class FdTextOutput final : public LineSink {
 public:
  FdTextOutput(int fd, Unit unit, std::string_view lineEnd, bool ownsFd, bool cutAtFirstStore,
               bool storeEachLine);
  ~FdTextOutput() override;
  FdTextOutput(const FdTextOutput&) = delete;
  FdTextOutput& operator=(const FdTextOutput&) = delete;

  void writeLine(std::string_view text) override;

  /// Stores the pending output; a failure is reported with `statement`.
  void flush(Statement statement = Statement::write);

  /// Stores the pending output and closes the descriptor (when owned): failures are CLOSE.
  void close();

  /// The last resort of the failure report: stores what it can, cuts a replaced file at what
  /// was written, closes, and reports nothing.
  void closeAfterFailure() noexcept;

  bool isOpen() const { return open_; }

 private:
  // Writes buffer_ fully; returns 0 or the system's code.
  int store();
  int cutIfFirstStore();

  int fd_;
  Unit unit_;
  std::string lineEnd_;
  bool ownsFd_;
  bool cutPending_;
  bool storeEachLine_;
  bool open_ = true;
  std::string buffer_;
};

/// The console's input (unit 5), as it arrives: at the start of every read, and before every
/// block it takes, the console's output is stored, so each prompt is shown in full before its
/// answer is read. A refused read throws IoFailure (READ, unit 5, the system's code).
class ConsoleInput final : public TextStream {
 public:
  ConsoleInput(int fd, FdTextOutput& consoleOutput);

  void startRead() override;

 protected:
  std::string_view nextBlock() override;

 private:
  int fd_;
  FdTextOutput& consoleOutput_;
  std::string buffer_;
};

}  // namespace insol
