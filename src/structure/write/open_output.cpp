// Opening of the writers' output files.
#include "write/open_output.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "util/fatal.h"
#include "util/text_format.h"

namespace durezuzir {

namespace {

// Chooses the wording by failure kind: bare path, quoted path, or quoted with an ERROR prefix.
// kErrorQuotedOnStderr breaks out of the switch to reach the final return.
std::string open_failure_message(const char* path, OpenFailure failure) {
  switch (failure) {
    case OpenFailure::kBareOnStdout:
    case OpenFailure::kBareOnStderr:
      return strprintf("Failed to open output file %s\n", path);
    case OpenFailure::kQuotedOnStderr:
      return strprintf("Failed to open output file \"%s\"\n", path);
    case OpenFailure::kErrorQuotedOnStderr:
      break;
  }
  return strprintf("ERROR: Failed to open output file \"%s\"\n", path);
}

[[noreturn]] void report_open_failure(const char* path, const FatalPlace& place,
                                      OpenFailure failure) {
  const std::string message = open_failure_message(path, failure);
  // Only kBareOnStdout calls the two-argument fatal_error; every other kind passes an empty text
  // first and the message third.
  if (failure == OpenFailure::kBareOnStdout) fatal_error(place, message);
  fatal_error(place, "", message);
}

}  // namespace

OutputFile open_output_file(const char* path, const FatalPlace& place, OpenFailure failure) {
  OutputFile file(kFileioOutputPlaces);
  // report_open_failure is noreturn, so a returned file is always open.
  if (!file.open(path)) report_open_failure(path, place, failure);
  return file;
}

void refuse_empty_output_name(const char* path, const FatalPlace& place, OpenFailure failure) {
  // Only an empty name is refused here, and its message then shows an empty path.
  if (*path == '\0') report_open_failure(path, place, failure);
}

void progress_line(const char* format, ...) {
  // bverbose_local is constexpr false, so this returns at once and the format and arguments are
  // never read.
  if (!bverbose_local) return;
  va_list args;
  va_start(args, format);
  std::vprintf(format, args);
  va_end(args);
  std::fflush(stdout);
}

}  // namespace durezuzir
