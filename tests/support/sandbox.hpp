// A fresh temporary directory for a test, removed with everything in it.
#pragma once

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace insol::testing {

/// A fresh temporary directory with a working directory `work` inside, removed with its contents.
class Sandbox {
 public:
  Sandbox() {
    std::string pattern = (std::filesystem::temp_directory_path() / "insol-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    root_ = pattern;
    std::filesystem::create_directory(work());
  }
  ~Sandbox() {
    std::error_code ignored;
    std::filesystem::permissions(work(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(root_, ignored);
  }
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  std::filesystem::path root() const { return root_; }
  std::filesystem::path work() const { return root_ / "work"; }

  /// Writes `bytes` to the file `name` of the working directory.
  void writeFile(const std::string& name, const std::string& bytes) const {
    std::ofstream file(work() / name, std::ios::binary | std::ios::trunc);
    file << bytes;
  }

  /// The bytes of the file `name` of the working directory.
  std::string readFile(const std::string& name) const {
    std::ifstream file(work() / name, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
  }

  /// The bytes of any file.
  static std::string readPath(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
  }

  /// Makes the character device `name` in the working directory with the numbers of /dev/full
  /// (1, 7: every write fails for lack of space) or /dev/null (1, 3), and returns its path; an
  /// empty string where the system does not let this user make devices (then the test skips).
  std::string makeDevice(const std::string& name, unsigned major, unsigned minor) const {
    const std::filesystem::path path = work() / name;
    if (::mknod(path.c_str(), S_IFCHR | 0666, makedev(major, minor)) != 0) return "";
    return path.string();
  }
  std::string makeFullDevice(const std::string& name = "full") const {
    return makeDevice(name, 1, 7);
  }

  /// Makes the FIFO `name` in the working directory and returns its path.
  std::string makeFifo(const std::string& name) const {
    const std::filesystem::path path = work() / name;
    if (::mkfifo(path.c_str(), 0644) != 0) std::abort();
    return path.string();
  }

  /// The names in the working directory, sorted, hidden ones included.
  std::vector<std::string> names() const {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(work())) {
      found.push_back(entry.path().filename().string());
    }
    std::sort(found.begin(), found.end());
    return found;
  }

  bool exists(const std::string& name) const {
    std::error_code ignored;
    return std::filesystem::exists(std::filesystem::symlink_status(work() / name, ignored));
  }

 private:
  std::filesystem::path root_;
};

}  // namespace insol::testing
