// Where the answer reader takes its text from: blocks of bytes as they arrive.
#pragma once

#include <algorithm>
#include <string_view>

namespace insol {

/// Text that arrives in blocks, such as the console's input. A reader takes what is available,
/// as much as it needs, and the rest stays for the next reader; so it need hold no more than it
/// chooses of a line, however long the line is.
class TextStream {
 public:
  virtual ~TextStream() = default;

  /// Called at the start of each read of the answers (the console stores its output then, so
  /// that the prompt is shown in full before its answer is read).
  virtual void startRead() {}

  /// The bytes not yet taken, at least one; refilled from the source once all were taken; empty
  /// once the input has ended. A failure of the underlying channel throws IoFailure.
  std::string_view available() {
    if (pending_.empty()) pending_ = nextBlock();
    return pending_;
  }

  /// Takes the first `count` bytes of available().
  void take(std::size_t count) { pending_.remove_prefix(count); }

 protected:
  /// The next block of the source: at least one byte, or an empty view at its end. The view
  /// lasts until the next call.
  virtual std::string_view nextBlock() = 0;

 private:
  std::string_view pending_;
};

/// A text held in memory, given in blocks of `blockSize` bytes (tests split it to exercise the
/// reader's block boundaries).
class TextBlocks final : public TextStream {
 public:
  explicit TextBlocks(std::string_view text, std::size_t blockSize = 1 << 16)
      : text_(text), blockSize_(std::max<std::size_t>(1, blockSize)) {}

 protected:
  std::string_view nextBlock() override {
    const std::string_view block = text_.substr(0, blockSize_);
    text_.remove_prefix(block.size());
    return block;
  }

 private:
  std::string_view text_;
  std::size_t blockSize_;
};

}  // namespace insol
