#include "common/text_lines.hpp"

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

bool FileLineSource::nextLine(std::string& line) {
  return buffer_.nextLine(line, [this](char* data, std::size_t size) {
    errno = 0;
    const std::size_t got = std::fread(data, 1, size, file_);
    if (got < size && std::ferror(file_) != 0) {
      throw FileError(FileError::Stage::read, path_, 0, 0, 0,
                      systemReason(errno, "the file cannot be read"), kind_);
    }
    return got;
  });
}

}  // namespace insol
