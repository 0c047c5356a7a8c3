#include "fatal.h"

#include <cstdio>
#include <cstdlib>

namespace {

FatalHook g_fatal_hook = nullptr;

// Error header: blank line, product, reporting unit and the number of the fatal place.
const char* const kErrorHeaderFormat = "\nERROR  durezuzir : %s : line %i : \n";

[[noreturn]] void finish(int status, const std::string& out_text, const std::string& err_text) {
  std::fputs(out_text.c_str(), stdout);
  std::fflush(stdout);
  if (!err_text.empty()) {
    std::fputs(err_text.c_str(), stderr);
    std::fflush(stderr);
  }
  if (g_fatal_hook != nullptr) g_fatal_hook(status);
  std::exit(status);
}

}  // namespace

void fatal_error(const char* unit, int place, int status, const std::string& out_text,
                 const std::string& err_text) {
  if (unit != nullptr) std::printf(kErrorHeaderFormat, unit, place);
  finish(status, out_text, err_text);
}

void fatal_error(const FatalPlace& place, const std::string& out_text,
                 const std::string& err_text) {
  if (place.number == 0) finish(place.status, out_text, err_text);
  fatal_error(place.unit, place.number, place.status, out_text, err_text);
}

void fatal_error_plain(int status, const std::string& out_text, const std::string& err_text) {
  finish(status, out_text, err_text);
}

void set_fatal_hook(FatalHook hook) { g_fatal_hook = hook; }

