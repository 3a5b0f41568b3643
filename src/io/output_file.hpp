// Output files that never destroy what they replace.
#pragma once

#include <sys/types.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "io/errors.hpp"
#include "io/file_lock.hpp"
#include "io/temporary_files.hpp"

namespace insol::io {

/// How an output reaches its file.
enum class OutputKind {
  /// Text written through OutputFile::write (CSV, SVG): any path that can be written.
  stream,
  /// A file that a library creates and writes by name, seeking in it (NetCDF): only a regular
  /// file or a new name.
  named,
};

/// Why `path` cannot take an output of `kind`, in a few words ("is a folder"), or nothing when it
/// can. A request checks its outputs with it before doing any work.
std::optional<std::string> outputRefusal(const std::string& path, OutputKind kind);

/// Whether two paths name the same file: the same file on disk when both exist, otherwise the same
/// name in the same folder once symbolic links are resolved.
bool samePath(const std::string& a, const std::string& b);

/// The bytes that an unprivileged user may still write on the file system that would hold the file
/// `path` (that of the file a symbolic link leads to); nothing when that is not known (a device, a
/// FIFO, a folder that cannot be examined).
std::optional<double> availableBytes(const std::string& path);

/// One output file.
///
/// A new name or a regular file (also behind symbolic links, which are kept) is written under a
/// temporary name in the target's own folder (".NAME.insol-XXXXXXXX.part", or a private folder
/// ".NAME.insol-XXXXXXXX.dir"), created exclusively there and locked with flock(2) while it
/// lives, and commit() moves it over the target once its contents are stored on disk: until then
/// the old file is intact, and an output that fails or is interrupted by a signal leaves no file
/// behind. A run ended by SIGKILL leaves its temporaries: the next output made in that folder
/// removes those of this user that no live run holds locked. A new file gets the
/// permissions that the umask allows; a replaced file keeps its mode but for setuid and setgid
/// (and, where the system permits, its owner).
///
/// Anything else that can be written (a device, a FIFO, a terminal, /dev/stdout or another of the
/// process's descriptors) is written directly, never replaced; a named output refuses it.
class OutputFile {
 public:
  /// Prepares the output; throws OutputError when the path cannot take it.
  OutputFile(std::string path, OutputKind kind);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  /// The path as the user gave it.
  const std::string& path() const { return path_; }

  /// A named output: the name the library creates and writes, inside a private folder (mode
  /// 0700) made in the target's folder, so that nobody else can place a file or link there.
  const std::string& libraryPath() const { return libraryPath_; }

  /// A stream output: appends `text`; throws OutputError. Every few megabytes the system is
  /// asked to start storing what was written, so that commit has little left to wait for.
  void write(std::string_view text);

  /// A named output: asks the system to start storing what the library has written so far,
  /// without waiting for it (the library's writes go on meanwhile, and commit waits for less).
  void startStoring();

  /// Stores everything on disk and puts the file in place (a named output once the library has
  /// closed it); throws OutputError. The same as store() then putInPlace().
  void commit();

  /// Stores everything on disk under the temporary name (a direct output is closed): what can
  /// fail for lack of space fails here, with the old file still in place. Throws OutputError.
  void store();

  /// Moves the stored temporary file over the target; throws OutputError.
  void putInPlace();

 private:
  [[noreturn]] void fail(int code) const;
  void createTemporary();
  void createPrivateFolder();

  std::string path_;
  OutputKind kind_;
  bool direct_ = false;     // written straight into the path, not replaced
  std::string finalPath_;   // the file replaced, with symbolic links resolved
  std::string folder_;      // its folder
  bool replacing_ = false;  // an existing regular file
  mode_t keptMode_ = 0;     // its permissions
  uid_t keptOwner_ = 0;
  gid_t keptGroup_ = 0;
  int fd_ = -1;                  // the stream output's descriptor
  std::size_t unstored_ = 0;     // bytes written since the system was last asked to store them
  TemporaryPath temporary_;      // the temporary file (the library's file for a named output)
  TemporaryPath privateFolder_;  // a named output's folder
  FileLock lock_;                // held on the temporary file or folder until it is in place
  std::string libraryPath_;
  bool stored_ = false;
  bool committed_ = false;
};

/// Commits several outputs of one run together: every one is stored first, and only then is any
/// put in place, so that a run that fails for lack of space (or any failure of storing) leaves
/// every existing file as it was. Throws OutputError.
void commitTogether(std::initializer_list<OutputFile*> outputs);

}  // namespace insol::io
