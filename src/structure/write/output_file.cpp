// Opening of the writers' output files.
#include "output_file.h"

#include <cstdio>
#include <string>

#include "fatal.h"
#include "text_format.h"

FILE* open_output_file(const char* path, int place, const char* failure_format,
                       FailureStream stream, const char* progress_format) {
  FILE* fp = std::fopen(path, "w");
  if (fp == nullptr) {
    const std::string message = strprintf(failure_format, path);
    // kStdout passes the message alone; any other stream passes an empty string before it.
    if (stream == FailureStream::kStdout) fatal_error("fileio", place, kStatusFatal, message);
    fatal_error("fileio", place, kStatusFatal, "", message);
  }
  // Progress is printed only in verbose mode and only when a format is given; the format takes the
  // path as its one argument.
  if (bverbose_local && progress_format != nullptr) {
    std::printf(progress_format, path);
    std::fflush(stdout);
  }
  return fp;
}
