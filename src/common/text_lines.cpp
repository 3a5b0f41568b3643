/*
 * Supplies lines from memory or from a file by giving LineBuffer a callback that fetches bytes and
 * another for a line that is too long. The file source opens its file in the constructor, holds it
 * until destruction, and turns failures into FileError. It counts completed lines so that the
 * error for an overlong line can say where it is.
 */
#include "common/text_lines.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace insol {
namespace {

std::string systemReason(int code, const char* otherwise) {
  return code != 0 ? std::strerror(code) : otherwise;
}

}  // namespace

bool TextLineSource::nextLine(std::string& line) {
  return buffer_.nextLine(
      line,
      [this](char* data, std::size_t size) {
        // Once the text is used up this is 0, which the buffer takes as the end of input.
        const std::size_t got = std::min(size, text_.size() - position_);
        text_.copy(data, got, position_);
        position_ += got;
        return got;
      },
      [] {});  // no line is longer than the whole text
}

std::string lineTooLongReason(std::string_view kind, std::size_t maximumLine) {
  // Gives "an orbit table" but "a coefficient file"; the test for an empty kind comes first to
  // protect kind[0].
  return "the line is longer than any line of " +
         std::string(kind.empty() || kind[0] == 'o' ? "an " : "a ") + std::string(kind) +
         " can be (" + std::to_string(maximumLine) + " bytes)";
}

FileLineSource::FileLineSource(const std::string& path, std::string_view kind,
                               std::size_t maximumLine, bool returnEndsLine)
    : path_(path), kind_(kind), buffer_(maximumLine, returnEndsLine), maximumLine_(maximumLine) {
  // The overload with an error code does not throw when the path cannot be examined; fopen then
  // reports the problem.
  std::error_code ignored;
  if (std::filesystem::is_directory(path, ignored)) {
    throw FileError(FileError::Stage::open, path_, 0, 0, 0, "it is a folder, not a file", kind_);
  }
  // Cleared so that a stale code is not reported if fopen fails without setting errno.
  errno = 0;
  file_ = std::fopen(path.c_str(), "rb");
  if (file_ == nullptr) {
    throw FileError(FileError::Stage::open, path_, 0, 0, 0,
                    systemReason(errno, "the file cannot be opened"), kind_);
  }
}

FileLineSource::~FileLineSource() {
  if (file_ != nullptr) std::fclose(file_);
}

bool FileLineSource::nextLine(std::string& line) {
  const bool complete = buffer_.nextLine(
      line,
      [this](char* data, std::size_t size) {
        errno = 0;
        const std::size_t got = std::fread(data, 1, size, file_);
        // A short read is normal at the end of the file, so ferror decides whether it was a
        // failure.
        if (got < size && std::ferror(file_) != 0) {
          throw FileError(FileError::Stage::read, path_, 0, 0, 0,
                          systemReason(errno, "the file cannot be read"), kind_);
        }
        return got;
      },
      [this] {
        throw FileError(FileError::Stage::text, path_, lines_ + 1, 0, 0,
                        lineTooLongReason(kind_, maximumLine_), kind_);
      });
  if (complete) ++lines_;
  return complete;
}

}  // namespace insol
