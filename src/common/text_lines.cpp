#include "common/text_lines.hpp"

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace insol {
namespace {

constexpr std::size_t block = 64 * 1024;

std::string systemReason(int code, const char* otherwise) {
  return code != 0 ? std::strerror(code) : otherwise;
}

}  // namespace

bool TextLineSource::nextLine(std::string& line) {
  const std::size_t end = text_.find('\n', position_);
  if (end == std::string_view::npos) {
    line.assign(text_.substr(std::min(position_, text_.size())));
    position_ = text_.size();
    return false;
  }
  line.assign(text_.substr(position_, end - position_));
  position_ = end + 1;
  return true;
}

FileLineSource::FileLineSource(const std::string& path, std::string_view kind)
    : path_(path), kind_(kind) {
  std::error_code ignored;
  if (std::filesystem::is_directory(path, ignored)) {
    throw FileError(FileError::Stage::open, path_, 0, 0, 0, "it is a folder, not a file", kind_);
  }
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

bool FileLineSource::fill() {
  if (ended_) return false;
  buffer_.erase(0, start_);
  start_ = 0;
  const std::size_t old = buffer_.size();
  buffer_.resize(old + block);
  errno = 0;
  const std::size_t got = std::fread(buffer_.data() + old, 1, block, file_);
  buffer_.resize(old + got);
  if (got < block) {
    if (std::ferror(file_) != 0) {
      throw FileError(FileError::Stage::read, path_, 0, 0, 0,
                      systemReason(errno, "the file cannot be read"), kind_);
    }
    ended_ = true;
  }
  return got > 0;
}

bool FileLineSource::nextLine(std::string& line) {
  std::size_t searchFrom = start_;
  for (;;) {
    const std::size_t end = buffer_.find('\n', searchFrom);
    if (end != std::string::npos) {
      line.assign(buffer_, start_, end - start_);
      start_ = end + 1;
      return true;
    }
    const std::size_t scanned = buffer_.size() - start_;
    if (!fill()) {
      line.assign(buffer_, start_);
      start_ = buffer_.size();
      return false;
    }
    searchFrom = scanned;
  }
}

}  // namespace insol
