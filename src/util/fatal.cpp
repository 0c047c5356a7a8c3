#include "util/fatal.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "util/parallel.h"

namespace durezuzir {

namespace {

FatalHook g_fatal_hook = nullptr;

// Local static: cleanups are added from other units' first use, whatever the order of statics.
std::vector<FatalCleanup>& fatal_cleanups() {
  static std::vector<FatalCleanup> cleanups;
  return cleanups;
}

// Error header: blank line, product, reporting unit and the number of the fatal place.
const char* const kErrorHeaderFormat = "\nERROR  durezuzir : %s : line %i : \n";

// Chunk work hands its failures to the loop's calling thread. A fatal error on a helper thread is
// a fault of the program, not of the input: an exit there would run the cleanups and the static
// destructors while the loop's other threads still work, so it aborts, naming the place.
void refuse_loop_helper(const char* unit, int number, const char* out_text, const char* err_text) {
  if (!on_loop_helper_thread()) return;
  std::fprintf(stderr, "Fatal error %s %d on a helper thread of a parallel loop: %s%s",
               unit != nullptr ? unit : "(no unit)", number, out_text, err_text);
  std::abort();
}

[[noreturn]] void finish(int status, const char* out_text, const char* err_text) {
  std::fputs(out_text, stdout);
  std::fflush(stdout);
  if (*err_text != '\0') {
    std::fputs(err_text, stderr);
    std::fflush(stderr);
  }
  for (const FatalCleanup cleanup : fatal_cleanups()) cleanup();
  if (g_fatal_hook != nullptr) g_fatal_hook(status);
  std::exit(status);
}

}  // namespace

void fatal_error(const char* unit, int place, int status, const std::string& out_text,
                 const std::string& err_text) {
  refuse_loop_helper(unit, place, out_text.c_str(), err_text.c_str());
  if (unit != nullptr) std::printf(kErrorHeaderFormat, unit, place);
  finish(status, out_text.c_str(), err_text.c_str());
}

void fatal_error(const FatalPlace& place, const std::string& out_text,
                 const std::string& err_text) {
  fatal_error_without_copy(place, out_text.c_str(), err_text.c_str());
}

void fatal_error_without_copy(const FatalPlace& place, const char* out_text,
                              const char* err_text) {
  refuse_loop_helper(place.unit, place.number, out_text, err_text);
  if (place.number != 0) std::printf(kErrorHeaderFormat, place.unit, place.number);
  finish(place.status, out_text, err_text);
}

void fatal_error_plain(int status, const std::string& out_text, const std::string& err_text) {
  refuse_loop_helper(nullptr, 0, out_text.c_str(), err_text.c_str());
  finish(status, out_text.c_str(), err_text.c_str());
}

void set_fatal_hook(FatalHook hook) { g_fatal_hook = hook; }

void add_fatal_cleanup(FatalCleanup cleanup) {
  std::vector<FatalCleanup>& cleanups = fatal_cleanups();
  for (const FatalCleanup known : cleanups) {
    if (known == cleanup) return;
  }
  cleanups.push_back(cleanup);
}

}  // namespace durezuzir
