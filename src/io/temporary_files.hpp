// Temporary files and folders that a signal must not leave behind.
#pragma once

#include <signal.h>

#include <string>

namespace insol::io {

/// Makes every signal that ends the process by default and comes from outside it (SIGINT,
/// SIGTERM, SIGHUP, SIGPIPE, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGVTALRM, SIGPROF,
/// SIGPOLL, SIGPWR, SIGSTKFLT) first remove every registered temporary
/// path, then end the process as the signal would have; one that the parent set to be ignored
/// stays ignored. Call once at the start of main, before any thread.
void removeTemporariesOnSignals();

/// While the cleanup signals are blocked for the calling thread (between construction and
/// destruction), a temporary path can be created and registered, or renamed and released,
/// without a signal falling in between.
class SignalBlock {
 public:
  SignalBlock();
  ~SignalBlock();
  SignalBlock(const SignalBlock&) = delete;
  SignalBlock& operator=(const SignalBlock&) = delete;

 private:
  sigset_t saved_;  // the thread's signal mask before the block
};

/// One registered temporary path: a file, or an empty folder once its files are gone. Removed by
/// the signal handler while registered; remove() removes it now, release() keeps it (after it
/// was renamed into place). At most 8 paths are registered at a time.
class TemporaryPath {
 public:
  TemporaryPath() = default;
  ~TemporaryPath() { remove(); }
  TemporaryPath(const TemporaryPath&) = delete;
  TemporaryPath& operator=(const TemporaryPath&) = delete;

  /// Registers `path` (which the caller has just created, with the signals blocked). Throws
  /// std::length_error when the path is too long or every slot is taken.
  void hold(const std::string& path, bool folder);

  /// Removes the path now and forgets it.
  void remove() noexcept;

  /// Forgets the path without removing it.
  void release() noexcept;

  const std::string& path() const { return path_; }
  bool held() const { return slot_ >= 0; }

 private:
  std::string path_;
  bool folder_ = false;
  int slot_ = -1;
};

}  // namespace insol::io
