#include "io/temporary_files.hpp"

#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <stdexcept>

namespace insol::io {
namespace {

// Every signal whose default action ends the process and that comes from outside it (a user, a
// job's limits, a timer): each removes the temporaries first. SIGKILL cannot be caught: the next
// run in the folder removes what it leaves (output_file.hpp).
// (SIGXFSZ the tools ignore, to meet a file size limit as a failed write.)
constexpr int cleanupSignals[] = {SIGINT,  SIGTERM, SIGHUP,  SIGPIPE,  SIGQUIT,
                                  SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU,  SIGVTALRM,
                                  SIGPROF, SIGPOLL, SIGPWR,  SIGSTKFLT};

// The registry, read by the signal handler: plain storage and lock-free atomics only.
enum SlotState : int { freeSlot = 0, fillingSlot = 1, heldSlot = 2 };
struct Slot {
  std::atomic<int> state{freeSlot};
  bool folder = false;
  char path[PATH_MAX] = {};
};
constexpr int slotCount = 8;
Slot slots[slotCount];
static_assert(std::atomic<int>::is_always_lock_free);

void removeHeld() noexcept {
  // Files first, then the folders that held them.
  for (const bool folders : {false, true}) {
    for (Slot& slot : slots) {
      if (slot.state.load(std::memory_order_acquire) != heldSlot || slot.folder != folders) {
        continue;
      }
      if (folders) {
        ::rmdir(slot.path);
      } else {
        ::unlink(slot.path);
      }
    }
  }
}

extern "C" void onCleanupSignal(int signal) {
  const int savedErrno = errno;
  removeHeld();
  // End as the signal would have: its default action, raised again once this handler returns
  // (the signal is blocked until then).
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  ::sigaction(signal, &action, nullptr);
  ::raise(signal);
  errno = savedErrno;
}

sigset_t cleanupSet() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : cleanupSignals)
    sigaddset(&set, signal);
  return set;
}

}  // namespace

void removeTemporariesOnSignals() {
  struct sigaction action {};
  action.sa_handler = onCleanupSignal;
  action.sa_mask = cleanupSet();  // one cleanup at a time
  for (const int signal : cleanupSignals) {
    struct sigaction previous {};
    ::sigaction(signal, nullptr, &previous);
    // A signal that the parent set to be ignored (nohup, a background job) stays ignored.
    if (previous.sa_handler == SIG_IGN) continue;
    ::sigaction(signal, &action, nullptr);
  }
}

SignalBlock::SignalBlock() : saved_() {
  const sigset_t set = cleanupSet();
  ::pthread_sigmask(SIG_BLOCK, &set, &saved_);
}

SignalBlock::~SignalBlock() {
  ::pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
}

void TemporaryPath::hold(const std::string& path, bool folder) {
  remove();
  if (path.size() >= PATH_MAX) throw std::length_error("temporary path too long: " + path);
  for (int i = 0; i < slotCount; ++i) {
    int expected = freeSlot;
    if (!slots[i].state.compare_exchange_strong(expected, fillingSlot, std::memory_order_acq_rel)) {
      continue;
    }
    std::memcpy(slots[i].path, path.c_str(), path.size() + 1);
    slots[i].folder = folder;
    slots[i].state.store(heldSlot, std::memory_order_release);
    slot_ = i;
    path_ = path;
    folder_ = folder;
    return;
  }
  throw std::length_error("too many temporary files at once");
}

void TemporaryPath::remove() noexcept {
  if (slot_ < 0) return;
  if (folder_) {
    ::rmdir(path_.c_str());
  } else {
    ::unlink(path_.c_str());
  }
  release();
}

void TemporaryPath::release() noexcept {
  if (slot_ < 0) return;
  slots[slot_].state.store(freeSlot, std::memory_order_release);
  slot_ = -1;
}

}  // namespace insol::io
