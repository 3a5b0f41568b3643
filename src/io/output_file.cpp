#include "io/output_file.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "io/descriptors.hpp"
#include "io/file_lock.hpp"

namespace insol::io {
namespace {

// What a path names, for an output.
struct Target {
  enum Kind { newName, regularFile, otherFile, folder, missingLinkTarget, unreachable } kind;
  int error = 0;            // unreachable: why
  bool descriptor = false;  // one of the process's descriptors (/dev/stdout, /proc/self/fd/1)
  struct stat status {};    // regularFile, otherFile
};

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// Whether a name stands for a descriptor of the process rather than for a file of its own.
bool namesDescriptor(std::string_view path) {
  if (startsWith(path, "/dev/fd/") || path == "/dev/stdout" || path == "/dev/stderr" ||
      startsWith(path, "/proc/self/fd/") || startsWith(path, "/proc/thread-self/fd/")) {
    return true;
  }
  if (!startsWith(path, "/proc/")) return false;
  std::size_t i = 6;
  while (i < path.size() && path[i] >= '0' && path[i] <= '9')
    ++i;
  return i > 6 && path.substr(i, 4) == "/fd/";
}

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Follows the symbolic links of the last component and says whether any of them, or the path
// itself, names a descriptor.
bool leadsToDescriptor(const std::string& path) {
  std::string current = path;
  for (int hop = 0; hop < 40; ++hop) {
    if (namesDescriptor(current)) return true;
    std::array<char, PATH_MAX> target{};
    const ssize_t length = ::readlink(current.c_str(), target.data(), target.size() - 1);
    if (length < 0) return false;
    const std::string next(target.data(), static_cast<std::size_t>(length));
    current = !next.empty() && next.front() == '/' ? next : folderOf(current) + "/" + next;
  }
  return false;
}

Target examine(const std::string& path) {
  Target target{Target::newName};
  if (!path.empty() && path.back() == '/') return Target{Target::folder};
  struct stat link {};
  if (::lstat(path.c_str(), &link) != 0) {
    if (errno == ENOENT) return target;
    return Target{Target::unreachable, errno};
  }
  if (::stat(path.c_str(), &target.status) != 0) {
    if (errno == ENOENT && S_ISLNK(link.st_mode)) return Target{Target::missingLinkTarget};
    return Target{Target::unreachable, errno};
  }
  target.descriptor = leadsToDescriptor(path);
  if (S_ISDIR(target.status.st_mode)) {
    target.kind = Target::folder;
  } else if (S_ISREG(target.status.st_mode) && !target.descriptor) {
    target.kind = Target::regularFile;
  } else {
    target.kind = Target::otherFile;
  }
  return target;
}

// Eight random letters and digits for a temporary name.
std::string randomSuffix() {
  static constexpr char letters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  thread_local std::mt19937_64 generator{std::random_device{}()};
  std::string suffix(8, 'x');
  for (char& c : suffix)
    c = letters[generator() % (sizeof letters - 1)];
  return suffix;
}

// The mark of this program's temporary names: ".NAME.insol-XXXXXXXX.part" (a stream output's
// file) and ".NAME.insol-XXXXXXXX.dir" (a named output's private folder).
constexpr std::string_view temporaryMark = ".insol-";
constexpr std::size_t suffixLength = 8;
constexpr std::string_view fileEnding = ".part";
constexpr std::string_view folderEnding = ".dir";

// A hidden name beside `name` in `folder`, within NAME_MAX whatever the length of `name`.
std::string temporaryName(const std::string& folder, const std::string& name,
                          std::string_view ending) {
  constexpr std::size_t keptName = NAME_MAX - 32;
  return folder + "/." + name.substr(0, keptName) + std::string(temporaryMark) + randomSuffix() +
         std::string(ending);
}

// Whether `entry` is named as this program names its temporary files and folders.
bool temporaryNamed(std::string_view entry, std::string_view ending) {
  const std::size_t tail = temporaryMark.size() + suffixLength + ending.size();
  if (entry.size() < tail + 2 || entry.front() != '.' ||
      entry.substr(entry.size() - ending.size()) != ending) {
    return false;
  }
  const std::string_view marked = entry.substr(entry.size() - tail, tail - ending.size());
  if (marked.substr(0, temporaryMark.size()) != temporaryMark) return false;
  const std::string_view suffix = marked.substr(temporaryMark.size());
  return std::all_of(suffix.begin(), suffix.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  });
}

// Removes the temporary files and folders of this program in `folder` that belong to this user
// and that no live run holds locked: a run ended by SIGKILL, or by a power cut, leaves them
// behind. The folder's own lock, exclusive here and shared while a run creates and locks a
// temporary path, keeps a sweep from taking a path that its run has made but not yet locked.
// Nothing is removed where the folder cannot be locked (a file system without flock).
void removeStaleTemporaries(const std::string& folder) {
  const FileLock sweeping(folder, O_DIRECTORY, LOCK_EX);
  if (!sweeping.held()) return;
  const int listed = ::dup(sweeping.fd());
  DIR* entries = listed >= 0 ? ::fdopendir(listed) : nullptr;
  if (entries == nullptr) {
    if (listed >= 0) ::close(listed);
    return;
  }
  while (const dirent* entry = ::readdir(entries)) {
    const bool file = temporaryNamed(entry->d_name, fileEnding);
    const bool privateFolder = temporaryNamed(entry->d_name, folderEnding);
    if (!file && !privateFolder) continue;
    // Only this user's regular files and folders are opened: a FIFO or a device of that name
    // (which anyone can make in a shared folder) would block the open or act on it.
    const auto ours = [&](const struct stat& status) {
      return status.st_uid == ::geteuid() &&
             (privateFolder ? S_ISDIR(status.st_mode) : S_ISREG(status.st_mode));
    };
    struct stat named {};
    if (::fstatat(sweeping.fd(), entry->d_name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !ours(named)) {
      continue;
    }
    const FileLock stale(sweeping.fd(), entry->d_name,
                         (privateFolder ? O_DIRECTORY : 0) | O_NONBLOCK, LOCK_EX | LOCK_NB);
    struct stat status {};
    if (!stale.held() || ::fstat(stale.fd(), &status) != 0 || !ours(status) ||
        status.st_ino != named.st_ino || status.st_dev != named.st_dev) {
      continue;  // held by a live run, or no longer the entry examined
    }
    if (privateFolder) {
      // The library's file inside, then the folder (a private one: nobody else writes there).
      const int inner = ::dup(stale.fd());
      if (DIR* files = inner >= 0 ? ::fdopendir(inner) : nullptr) {
        while (const dirent* inside = ::readdir(files)) {
          if (std::strcmp(inside->d_name, ".") != 0 && std::strcmp(inside->d_name, "..") != 0)
            (void)::unlinkat(stale.fd(), inside->d_name, 0);
        }
        ::closedir(files);
      } else if (inner >= 0) {
        ::close(inner);
      }
      (void)::unlinkat(sweeping.fd(), entry->d_name, AT_REMOVEDIR);
    } else {
      (void)::unlinkat(sweeping.fd(), entry->d_name, 0);
    }
  }
  ::closedir(entries);
}
}  // namespace

std::optional<std::string> outputRefusal(const std::string& path, OutputKind kind) {
  if (path.empty()) return "expected a file name";
  const Target target = examine(path);
  switch (target.kind) {
    case Target::folder:
      return "is a folder";
    case Target::missingLinkTarget:
      return "is a symbolic link to a file that does not exist";
    case Target::otherFile:
      if (kind == OutputKind::named) {
        return "is not a regular file (a device, a FIFO or a descriptor), and this format must "
               "be written to a file";
      }
      return std::nullopt;
    case Target::unreachable:
      return std::string(std::strerror(target.error));
    case Target::newName:
    case Target::regularFile:
      return std::nullopt;
  }
  return std::nullopt;
}

bool samePath(const std::string& a, const std::string& b) {
  struct stat first {};
  struct stat second {};
  if (::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0) {
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
  }
  auto canonical = [](const std::string& path) {
    std::array<char, PATH_MAX> folder{};
    if (::realpath(folderOf(path).c_str(), folder.data()) == nullptr) return path;
    return std::string(folder.data()) + "/" + nameOf(path);
  };
  return canonical(a) == canonical(b);
}

std::optional<double> availableBytes(const std::string& path) {
  const Target target = examine(path);
  if (target.kind != Target::newName && target.kind != Target::regularFile) return std::nullopt;
  // The folder that will hold the file: that of the file a symbolic link leads to.
  std::string folder = folderOf(path);
  if (target.kind == Target::regularFile) {
    std::array<char, PATH_MAX> resolved{};
    if (::realpath(path.c_str(), resolved.data()) == nullptr) return std::nullopt;
    folder = folderOf(resolved.data());
  }
  struct statvfs space {};
  if (::statvfs(folder.c_str(), &space) != 0) return std::nullopt;
  // A replaced file keeps its space until the new one is complete.
  return static_cast<double>(space.f_bavail) * static_cast<double>(space.f_frsize);
}

OutputFile::OutputFile(std::string path, OutputKind kind) : path_(std::move(path)), kind_(kind) {
  if (const std::optional<std::string> refusal = outputRefusal(path_, kind_)) {
    throw OutputError(path_, *refusal);
  }
  const Target target = examine(path_);
  if (target.kind == Target::otherFile) {
    direct_ = true;
    const int flags = O_WRONLY | O_NOCTTY | O_CLOEXEC | (target.descriptor ? O_APPEND : 0);
    fd_ = ::open(path_.c_str(), flags);
    if (fd_ < 0) fail(errno);
    return;
  }
  finalPath_ = path_;
  if (target.kind == Target::regularFile) {
    std::array<char, PATH_MAX> resolved{};
    if (::realpath(path_.c_str(), resolved.data()) == nullptr) fail(errno);
    finalPath_ = resolved.data();
    replacing_ = true;
    // Its permissions but setuid and setgid, which were granted to other contents.
    keptMode_ = target.status.st_mode & 07777 & ~mode_t{S_ISUID | S_ISGID};
    keptOwner_ = target.status.st_uid;
    keptGroup_ = target.status.st_gid;
  }
  folder_ = folderOf(finalPath_);
  removeStaleTemporaries(folder_);
  if (kind_ == OutputKind::stream) {
    createTemporary();
  } else {
    createPrivateFolder();
  }
}

OutputFile::~OutputFile() {
  if (fd_ >= 0) ::close(fd_);
  // Not committed: the temporary file and folder go; an existing file is untouched.
  temporary_.remove();
  privateFolder_.remove();
}

void OutputFile::fail(int code) const {
  throw OutputError(path_, std::strerror(code));
}

void OutputFile::createTemporary() {
  // A new file is created with mode 0666 less the umask; a replaced one takes its old mode.
  const mode_t mode = replacing_ ? 0600 : 0666;
  // Created and locked while the folder is locked shared, so that no sweep falls in between.
  const FileLock creating(folder_, O_DIRECTORY, LOCK_SH);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = temporaryName(folder_, nameOf(finalPath_), fileEnding);
    SignalBlock block;
    temporary_.hold(name, false);
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) {
      const int code = errno;
      temporary_.release();  // not ours: never removed
      if (code == EEXIST) continue;
      fail(code);
    }
    fd_ = fd;
    lock_ = FileLock::onDescriptor(fd_, LOCK_EX | LOCK_NB);
    if (replacing_) {
      (void)::fchown(fd_, keptOwner_, keptGroup_);  // kept where permitted
      if (::fchmod(fd_, keptMode_) != 0) fail(errno);
    }
    return;
  }
  fail(EEXIST);
}

void OutputFile::createPrivateFolder() {
  const FileLock creating(folder_, O_DIRECTORY, LOCK_SH);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = temporaryName(folder_, nameOf(finalPath_), folderEnding);
    SignalBlock block;
    privateFolder_.hold(name, true);
    if (::mkdir(name.c_str(), 0700) != 0) {
      const int code = errno;
      privateFolder_.release();
      if (code == EEXIST) continue;
      fail(code);
    }
    lock_ = FileLock(name, O_DIRECTORY, LOCK_EX | LOCK_NB);
    libraryPath_ = name + "/" + nameOf(finalPath_);
    temporary_.hold(libraryPath_, false);
    return;
  }
  fail(EEXIST);
}

namespace {

// Every this many bytes, storing what was written is started.
constexpr std::size_t storeEvery = std::size_t{16} << 20;

// Starts writing the file's dirty pages to disk, without waiting; a system that cannot is
// simply left to store them at commit.
void startWriteback(int fd) {
  (void)::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
}

}  // namespace

void OutputFile::write(std::string_view text) {
  if (const int code = writeAll(fd_, text.data(), text.size())) fail(code);
  unstored_ += text.size();
  if (unstored_ >= storeEvery && !direct_) {
    startWriteback(fd_);
    unstored_ = 0;
  }
}

void OutputFile::startStoring() {
  if (kind_ != OutputKind::named) return;
  if (fd_ < 0) {
    fd_ = ::open(libraryPath_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd_ < 0) return;  // not there yet: nothing to store
  }
  startWriteback(fd_);
}

void OutputFile::commit() {
  store();
  putInPlace();
}

void OutputFile::store() {
  if (stored_) return;
  if (direct_) {
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) fail(errno);
    stored_ = true;
    return;
  }
  if (kind_ == OutputKind::named) {
    // The library has closed its file: store it and give it its mode.
    if (fd_ < 0) fd_ = ::open(libraryPath_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd_ < 0) fail(errno);
    if (replacing_) {
      (void)::fchown(fd_, keptOwner_, keptGroup_);
      if (::fchmod(fd_, keptMode_) != 0) fail(errno);
    }
  }
  if (::fsync(fd_) != 0 && errno != EINVAL) fail(errno);
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) fail(errno);
  stored_ = true;
}

void OutputFile::putInPlace() {
  store();
  if (committed_) return;
  if (direct_) {
    committed_ = true;
    return;
  }
  {
    SignalBlock block;
    if (std::rename(temporary_.path().c_str(), finalPath_.c_str()) != 0) fail(errno);
    temporary_.release();
    privateFolder_.remove();
    lock_.close();
  }
  committed_ = true;
  // The new name itself reaches the disk with its folder.
  const int folder = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    (void)::fsync(folder);
    ::close(folder);
  }
}

void commitTogether(std::initializer_list<OutputFile*> outputs) {
  for (OutputFile* output : outputs) {
    if (output != nullptr) output->store();
  }
  for (OutputFile* output : outputs) {
    if (output != nullptr) output->putInPlace();
  }
}

}  // namespace insol::io
