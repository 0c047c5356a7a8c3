// Temporary files removed when a signal ends the process. An output file is written to a hidden
// temporary file beside its target (output_file.h); a Ctrl-C, a kill, a closed pipe or a file-size
// limit would leave it behind. Each temporary is registered here from just before it is created
// until it has been renamed or removed, and the handler removes the registered ones, then lets the
// signal end the process as it would have (the status a shell reports stays the signal's).
// SIGKILL cannot be caught: a temporary may then remain.
#ifndef CVUTIL_SIGNAL_CLEANUP_H
#define CVUTIL_SIGNAL_CLEANUP_H

#include <signal.h>

namespace durezuzir {

// The signals whose default action ends the process and that a run meets in practice: Ctrl-C,
// kill, a closed terminal, a reader of standard output gone, `ulimit -f`.
inline constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ};

// Temporaries registered at once, at most; the programs hold one. A temporary beyond them is
// still removed by a fatal error or an unwinding OutputFile, but not by a signal.
constexpr int kCleanupSlots = 32;

// Installs the handler for each of kCleanupSignals whose action is the default. A signal that the
// process ignores stays ignored (nohup, a background job): the write then fails and the fatal
// error removes the temporary; one with a handler of its owner's keeps it. The programs call this
// first thing; a library leaves the signals to the program that holds it.
void install_output_signal_cleanup();

// Registers path for removal by the handler; the slot to release, or -1 when the table is full
// or the path is longer than any path that can be opened. Register before creating the file, so
// that no signal finds it unregistered.
int register_temporary(const char* path);

// Ends a registration (slot -1: none). Call it after the rename or the removal: a signal in
// between then removes a name that no longer exists, never the finished target.
void release_temporary(int slot);

// Holds back kCleanupSignals on the calling thread while it lives; a signal that arrives meanwhile
// is delivered when it ends. Around the creation of a temporary it keeps a signal from removing a
// file of the same name that another process made first.
class CleanupSignalsHeld {
 public:
  CleanupSignalsHeld();
  ~CleanupSignalsHeld();
  CleanupSignalsHeld(const CleanupSignalsHeld&) = delete;
  CleanupSignalsHeld& operator=(const CleanupSignalsHeld&) = delete;

 private:
  sigset_t old_;
};

}  // namespace durezuzir

#endif
