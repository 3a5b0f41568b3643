// Where the report's lines go: the console, the results file, or memory.
#pragma once

#include <string>
#include <string_view>

namespace insol {

/// A destination of whole text lines. The sink adds its own line end.
class LineSink {
 public:
  virtual ~LineSink() = default;

  /// Writes one line (`text` holds no line end). A failure of the underlying channel throws
  /// IoFailure.
  virtual void writeLine(std::string_view text) = 0;
};

/// Lines collected in memory, each followed by a chosen line end (tests and in-process runs).
class MemoryLineSink final : public LineSink {
 public:
  explicit MemoryLineSink(std::string_view lineEnd = "\n") : lineEnd_(lineEnd) {}

  void writeLine(std::string_view text) override {
    text_ += text;
    text_ += lineEnd_;
  }

  const std::string& text() const { return text_; }
  void clear() { text_.clear(); }

 private:
  std::string lineEnd_;
  std::string text_;
};

}  // namespace insol
