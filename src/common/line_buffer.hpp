// Lines cut out of blocks of bytes as they arrive: the buffer shared by the sources of lines.
#pragma once

#include <cstddef>
#include <string>

namespace insol {

/// The bytes of a source between its blocks and its lines. It holds the current line and no more
/// than one block beyond it, and a line of at most `maximumLine` bytes: a longer one is refused as
/// soon as it is seen, however long it goes on.
///
/// A line ends with a line feed; with `returnEndsLine`, also with a carriage return alone, and a
/// carriage return followed by a line feed is one end (otherwise carriage returns stay in the
/// line).
class LineBuffer {
 public:
  explicit LineBuffer(std::size_t maximumLine, bool returnEndsLine = false)
      : maximumLine_(maximumLine), ends_(returnEndsLine ? "\n\r" : "\n") {}

  /// Takes the next complete line into `line`, without its line end, and returns true; at the
  /// end of the input returns false, with `line` holding the text after the last line end.
  /// `read(data, size)` puts up to `size` bytes at `data` and returns how many (0 at the end);
  /// it throws its channel's errors, which pass through. A line longer than the maximum calls
  /// `tooLong()`, which throws.
  template <typename Read, typename TooLong>
  bool nextLine(std::string& line, Read&& read, TooLong&& tooLong) {
    std::size_t searchFrom = start_;
    for (;;) {
      const std::size_t end = buffer_.find_first_of(ends_, searchFrom);
      if (end != std::string::npos) {
        if (end - start_ > maximumLine_) tooLong();
        // A carriage return at the end of what has come may have its line feed in the next block;
        // once the input has ended, it ends the line alone.
        if (buffer_[end] == '\r' && end + 1 == buffer_.size() && !ended_) {
          searchFrom = end - start_;
          fill(read);  // moves the bytes not yet taken to the front
          continue;
        }
        const bool pair =
            buffer_[end] == '\r' && end + 1 < buffer_.size() && buffer_[end + 1] == '\n';
        line.assign(buffer_, start_, end - start_);
        start_ = end + (pair ? 2 : 1);
        return true;
      }
      const std::size_t scanned = buffer_.size() - start_;  // bytes already searched
      if (scanned > maximumLine_) tooLong();
      if (!fill(read)) {
        line.assign(buffer_, start_);
        start_ = buffer_.size();
        return false;
      }
      searchFrom = scanned;  // fill() moved the bytes not yet taken to the front
    }
  }

 private:
  static constexpr std::size_t block = 64 * 1024;

  template <typename Read>
  bool fill(Read& read) {
    if (ended_) return false;
    buffer_.erase(0, start_);
    start_ = 0;
    const std::size_t old = buffer_.size();
    buffer_.resize(old + block);
    std::size_t got = 0;
    try {
      got = read(buffer_.data() + old, block);
    } catch (...) {
      buffer_.resize(old);
      throw;
    }
    buffer_.resize(old + got);
    if (got == 0) ended_ = true;
    return got > 0;
  }

  std::size_t maximumLine_;
  const char* ends_;
  std::string buffer_;
  std::size_t start_ = 0;  // the first byte not yet taken
  bool ended_ = false;
};

}  // namespace insol
