// A fresh temporary directory for a test, removed with everything in it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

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

  bool exists(const std::string& name) const {
    std::error_code ignored;
    return std::filesystem::exists(std::filesystem::symlink_status(work() / name, ignored));
  }

 private:
  std::filesystem::path root_;
};

}  // namespace insol::testing
