// Lines cut out of blocks of bytes as they arrive: the buffer shared by the sources of lines.
#pragma once

#include <cstddef>
#include <string>

namespace insol {

/// The bytes of a source between its blocks and its lines. It holds the current line and no more
/// than one block beyond it.
class LineBuffer {
 public:
  /// Takes the next complete line into `line`, without its line feed, and returns true; at the
  /// end of the input returns false, with `line` holding the text after the last line feed.
  /// `read(data, size)` puts up to `size` bytes at `data` and returns how many (0 at the end);
  /// it throws its channel's errors, which pass through.
  template <typename Read>
  bool nextLine(std::string& line, Read&& read) {
    std::size_t searchFrom = start_;
    for (;;) {
      const std::size_t end = buffer_.find('\n', searchFrom);
      if (end != std::string::npos) {
        line.assign(buffer_, start_, end - start_);
        start_ = end + 1;
        return true;
      }
      const std::size_t scanned = buffer_.size() - start_;  // bytes already searched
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

  std::string buffer_;
  std::size_t start_ = 0;  // the first byte not yet taken
  bool ended_ = false;
};

}  // namespace insol
