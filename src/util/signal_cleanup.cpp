#include "util/signal_cleanup.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>

namespace durezuzir {

namespace {

// A slot goes free -> filling (its path being copied) -> armed -> free; the handler takes an
// armed slot to removing and leaves it so, since the process then ends.
enum SlotState : int { kFree, kFilling, kArmed, kRemoving };

// The handler reads the table while the program may be changing it, on its own thread or another.
static_assert(std::atomic<int>::is_always_lock_free, "slot states must be safe in a handler");

struct TemporarySlot {
  std::atomic<int> state{kFree};
  char path[PATH_MAX];
};

TemporarySlot g_slots[kCleanupSlots];

sigset_t cleanup_signal_set() {
  sigset_t set;
  sigemptyset(&set);
  for (const int sig : kCleanupSignals) sigaddset(&set, sig);
  return set;
}

// Only async-signal-safe calls: unlink, sigaction, raise.
extern "C" void remove_temporaries_and_end(int sig) {
  const int saved_errno = errno;
  for (TemporarySlot& slot : g_slots) {
    int armed = kArmed;
    if (slot.state.compare_exchange_strong(armed, kRemoving)) ::unlink(slot.path);
  }
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  ::sigaction(sig, &default_action, nullptr);
  errno = saved_errno;
  // Held back until the handler returns; then the default action ends the process.
  ::raise(sig);
}

}  // namespace

void install_output_signal_cleanup() {
  struct sigaction action {};
  action.sa_handler = remove_temporaries_and_end;
  action.sa_mask = cleanup_signal_set();  // one cleanup at a time
  action.sa_flags = SA_RESTART;
  for (const int sig : kCleanupSignals) {
    struct sigaction current {};
    if (::sigaction(sig, nullptr, &current) != 0) continue;
    if ((current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_DFL) continue;
    ::sigaction(sig, &action, nullptr);
  }
}

int register_temporary(const char* path) {
  const size_t length = std::strlen(path);
  if (length >= sizeof g_slots[0].path) return -1;
  for (int i = 0; i < kCleanupSlots; i++) {
    int free_state = kFree;
    if (!g_slots[i].state.compare_exchange_strong(free_state, kFilling)) continue;
    std::memcpy(g_slots[i].path, path, length + 1);
    g_slots[i].state.store(kArmed, std::memory_order_release);
    return i;
  }
  return -1;
}

void release_temporary(int slot) {
  if (slot < 0 || slot >= kCleanupSlots) return;
  // A slot that the handler took stays taken: its path is being removed.
  int armed = kArmed;
  g_slots[slot].state.compare_exchange_strong(armed, kFree);
}

CleanupSignalsHeld::CleanupSignalsHeld() {
  const sigset_t set = cleanup_signal_set();
  ::pthread_sigmask(SIG_BLOCK, &set, &old_);
}

CleanupSignalsHeld::~CleanupSignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &old_, nullptr); }

}  // namespace durezuzir
