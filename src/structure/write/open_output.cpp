// Opening of the writers' output files.
#include "open_output.h"

#include <cstdio>
#include <string>

#include "fatal.h"
#include "text_format.h"

OutputFile open_output_file(const char* path, int place, const char* failure_format,
                            FailureStream stream, const char* progress_format) {
  OutputFile file(kFileioOutputPlaces);
  if (!file.open(path)) {
    const std::string message = strprintf(failure_format, path);
    if (stream == FailureStream::kStdout) fatal_error("fileio", place, kStatusFatal, message);
    fatal_error("fileio", place, kStatusFatal, "", message);
  }
  if (bverbose_local && progress_format != nullptr) {
    std::printf(progress_format, path);
    std::fflush(stdout);
  }
  return file;
}
