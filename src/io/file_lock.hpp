// Locks of flock(2), held by an open file or folder.
#pragma once

#include <string>

namespace insol::io {

/// A lock of flock(2) on a file or folder opened for it, released when it is closed or
/// destroyed. Every temporary path of a run is locked so from its creation until it is removed
/// or put in place, so that a later run can tell one that no live run holds (left by SIGKILL or a
/// power cut) from one being written: the lock belongs to the open file, not to a process id,
/// which other namespaces and NFS reuse.
class FileLock {
 public:
  FileLock() = default;
  /// Opens `path` (read-only, not through a final symbolic link; with O_DIRECTORY among `flags`
  /// for a folder) and applies `operation` (LOCK_SH or LOCK_EX, with LOCK_NB not to wait); not
  /// held when either fails.
  FileLock(const std::string& path, int flags, int operation);
  /// The same for `entry` of the open folder `folder`.
  FileLock(int folder, const char* entry, int flags, int operation);
  /// The lock on the file that the descriptor `fd` has open, held through a duplicate of it (so
  /// that it stays held when `fd` is closed).
  static FileLock onDescriptor(int fd, int operation);
  ~FileLock();
  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  bool held() const { return fd_ >= 0; }
  /// The open file or folder that holds the lock.
  int fd() const { return fd_; }
  /// Releases the lock.
  void close() noexcept;

 private:
  void lock(int operation);
  int fd_ = -1;
};

}  // namespace insol::io
