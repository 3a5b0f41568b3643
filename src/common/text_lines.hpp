// Text lines for the parsers of the coefficient file and the orbit tables: from memory, or from a
// file read in blocks.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

#include "common/line_buffer.hpp"
#include "insol/error.hpp"

namespace insol {

/// A source of text lines: a file, a channel of the interactive program, or text held in memory.
class LineSource {
 public:
  virtual ~LineSource() = default;

  /// Takes the next complete line into `line`, without its line feed (carriage returns are left
  /// in), and returns true. At the end of the input returns false, with `line` holding the text
  /// after the last line feed (empty when the input ends with one), which is not a line. A source
  /// may throw its own errors when its channel fails.
  virtual bool nextLine(std::string& line) = 0;
};

/// Lines of a text held in memory; with `returnEndsLine`, carriage returns end lines as in
/// LineBuffer.
class TextLineSource final : public LineSource {
 public:
  explicit TextLineSource(std::string_view text, bool returnEndsLine = false)
      : text_(text), buffer_(text.size(), returnEndsLine) {}

  bool nextLine(std::string& line) override;

 private:
  std::string_view text_;
  std::size_t position_ = 0;  // the first byte not yet given to the buffer
  LineBuffer buffer_;
};

/// The lines of the file at `path`, read in blocks with the C library, each of at most
/// `maximumLine` bytes; with `returnEndsLine`, carriage returns end lines as in LineBuffer. The
/// constructor throws FileError (stage open) when the file cannot be opened or is a folder, and
/// nextLine FileError (stage read) when reading fails, each with the system's reason, and FileError
/// (stage text, with the line) for a line longer than the maximum, as soon as it is seen; `kind`
/// names the file's kind in them ("coefficient file").
class FileLineSource final : public LineSource {
 public:
  FileLineSource(const std::string& path, std::string_view kind, std::size_t maximumLine,
                 bool returnEndsLine = false);
  ~FileLineSource() override;
  FileLineSource(const FileLineSource&) = delete;
  FileLineSource& operator=(const FileLineSource&) = delete;

  bool nextLine(std::string& line) override;

 private:
  std::FILE* file_ = nullptr;
  std::string path_;
  std::string kind_;
  LineBuffer buffer_;
  std::size_t maximumLine_;
  std::size_t lines_ = 0;  // the lines taken so far
};

/// The reason of a line longer than `maximumLine` bytes in a `kind` ("coefficient file"): "longer
/// than any line of a coefficient file can be (1048576 bytes)".
std::string lineTooLongReason(std::string_view kind, std::size_t maximumLine);

}  // namespace insol
