// Opening of the writers' output files.
#include "open_output.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "fatal.h"
#include "text_format.h"

namespace {

[[noreturn]] void fail_to_open(const char* path, const FatalPlace& place, OpenFailure failure) {
  switch (failure) {
    case OpenFailure::kBareOnStdout:
      fatal_error(place, strprintf("Failed to open output file %s\n", path));
    case OpenFailure::kBareOnStderr:
      fatal_error(place, "", strprintf("Failed to open output file %s\n", path));
    case OpenFailure::kQuotedOnStderr:
      fatal_error(place, "", strprintf("Failed to open output file \"%s\"\n", path));
    case OpenFailure::kErrorQuotedOnStderr:
      break;
  }
  fatal_error(place, "", strprintf("ERROR: Failed to open output file \"%s\"\n", path));
}

}  // namespace

OutputFile open_output_file(const char* path, const FatalPlace& place, OpenFailure failure) {
  OutputFile file(kFileioOutputPlaces);
  if (!file.open(path)) fail_to_open(path, place, failure);
  return file;
}

void progress_line(const char* format, ...) {
  if (!bverbose_local) return;
  va_list args;
  va_start(args, format);
  std::vprintf(format, args);
  va_end(args);
  std::fflush(stdout);
}
