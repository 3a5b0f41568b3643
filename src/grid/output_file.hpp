// Files that appear under their final name only once complete.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace insol::grid {

/// An output that could not be written: the system's or the library's description.
struct OutputError {
  std::string message;
  /// The NetCDF library failed and its files are left open: the process must end without the
  /// library's exit handlers (std::_Exit), which would crash on them.
  bool libraryLeftOpen = false;
};

/// A file written under a temporary name in the folder of `finalPath`, renamed to it by commit().
/// Destroyed without commit (after a failure), the temporary file is removed, so no partial file
/// is ever left under the final name.
class OutputFile {
 public:
  /// Creates the temporary file; throws OutputError when the folder refuses it.
  explicit OutputFile(std::string finalPath);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  /// The temporary file's path, for a library that writes the file itself.
  const std::string& temporaryPath() const { return temporaryPath_; }

  /// Appends `text` to the temporary file; throws OutputError when that fails.
  void write(std::string_view text);

  /// Stores what was written, closes it and moves the temporary file to the final name; throws
  /// OutputError when any of that fails.
  void commit();

 private:
  std::string finalPath_;
  std::string temporaryPath_;
  int fd_ = -1;  // the temporary file, once written to
  bool committed_ = false;
};

/// Writes `size` bytes to `fd`, all of them; throws OutputError on failure.
void writeAll(int fd, const char* data, std::size_t size);

}  // namespace insol::grid
