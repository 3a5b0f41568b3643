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

/// Lines of a text held in memory.
class TextLineSource final : public LineSource {
 public:
  explicit TextLineSource(std::string_view text) : text_(text) {}

  bool nextLine(std::string& line) override;

 private:
  std::string_view text_;
  std::size_t position_ = 0;
};

/// The lines of the file at `path`, read in blocks with the C library. The constructor throws
/// FileError (stage open) when the file cannot be opened or is a folder, and nextLine FileError
/// (stage read) when reading fails, each with the system's reason; `kind` names the file's kind
/// in them ("coefficient file").
class FileLineSource final : public LineSource {
 public:
  FileLineSource(const std::string& path, std::string_view kind);
  ~FileLineSource() override;
  FileLineSource(const FileLineSource&) = delete;
  FileLineSource& operator=(const FileLineSource&) = delete;

  bool nextLine(std::string& line) override;

 private:
  std::FILE* file_ = nullptr;
  std::string path_;
  std::string kind_;
  LineBuffer buffer_;
};

}  // namespace insol
