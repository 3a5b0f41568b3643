// Where the readers take their text from: one complete line at a time.
#pragma once

#include <string>
#include <string_view>

namespace insol {

/// A source of text lines: the console, the coefficient file, or text held in memory.
class LineSource {
 public:
  virtual ~LineSource() = default;

  /// Takes the next complete line into `line`, without its line feed (carriage returns are left
  /// in). Returns false when the input has ended; text after the last line feed is not a line.
  /// A failure of the underlying channel throws IoFailure.
  virtual bool nextLine(std::string& line) = 0;
};

/// Lines of a text held in memory (tests, tools and benchmarks that feed the readers directly).
class TextLineSource final : public LineSource {
 public:
  explicit TextLineSource(std::string_view text) : text_(text) {}

  bool nextLine(std::string& line) override {
    const std::size_t end = text_.find('\n', position_);
    if (end == std::string_view::npos) return false;
    line.assign(text_.substr(position_, end - position_));
    position_ = end + 1;
    return true;
  }

 private:
  std::string_view text_;
  std::size_t position_ = 0;
};

}  // namespace insol
