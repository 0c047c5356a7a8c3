// The one place that ends the process on a fatal condition. Only the thread that runs a parallel
// loop reports: on one of the loop's helper threads every call here aborts, naming the place (a
// fault of the program: chunk work hands its failures to the calling thread, see parallel.h).
#ifndef CVUTIL_FATAL_H
#define CVUTIL_FATAL_H

#include <string>

#include "util/fatal_places.h"

namespace durezuzir {

// Exit statuses of the suite.
constexpr int kStatusArguments = 1;  // arguments missing, molecule that cannot be made whole
constexpr int kStatusFatal = 255;    // every other fatal error

// Prints "\nERROR  durezuzir : <unit> : line <place> : \n" on standard output (skipped when unit is
// null), then out_text on standard output and err_text on standard error, flushes both and ends the
// process with status. The texts are printed as they are, never used as a format.
[[noreturn]] void fatal_error(const char* unit, int place, int status, const std::string& out_text,
                              const std::string& err_text = std::string());

// The same for a place of the registry: its unit, number and status; no header for number 0.
[[noreturn]] void fatal_error(const FatalPlace& place, const std::string& out_text,
                              const std::string& err_text = std::string());

// The same without a copy of the texts, for a report that must not allocate (memory has run
// out).
[[noreturn]] void fatal_error_without_copy(const FatalPlace& place, const char* out_text,
                                           const char* err_text);

// A fatal error without the error header (a few places print only their own message).
[[noreturn]] void fatal_error_plain(int status, const std::string& out_text,
                                    const std::string& err_text = std::string());

// Called with the status instead of ending the process, when set; a harness that must survive a
// fatal error (a fuzzer) sets one that does not return (it throws or jumps). If it returns, the
// process ends as usual.
using FatalHook = void (*)(int status);
void set_fatal_hook(FatalHook hook);

// Called by every fatal error, in the order added, after the messages and before the hook or the
// end of the process: removes what an unfinished run must not leave behind. Adding one twice
// keeps one; each stays for later fatal errors (a hook may let the process go on).
using FatalCleanup = void (*)();
void add_fatal_cleanup(FatalCleanup cleanup);

}  // namespace durezuzir

#endif
