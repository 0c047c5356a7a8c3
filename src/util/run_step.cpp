// The step of a run that the calling thread is in.
#include "util/run_step.h"

#include <cstdio>
#include <exception>

#include "util/fatal.h"

namespace durezuzir {

namespace {

// The step named last on this thread and its file; a thread of a parallel loop names none.
thread_local const char* step_what = nullptr;
thread_local const char* step_file = nullptr;

// The innermost step that an exception left, kept for the report: its file text may end with
// the step (a local name), so it is copied.
constexpr size_t kFileBytes = 4096;
thread_local bool failure_kept = false;
thread_local const char* failed_what = nullptr;
thread_local char failed_file[kFileBytes];

// Room for the report: the message with the file and the step's name.
constexpr size_t kReportBytes = kFileBytes + 256;
char report[kReportBytes];

}  // namespace

RunStep::RunStep(const char* what, const char* file)
    : what_(what),
      file_(file),
      outer_what_(step_what),
      outer_file_(step_file),
      exceptions_(std::uncaught_exceptions()) {
  step_what = what;
  step_file = file;
}

RunStep::~RunStep() {
  if (std::uncaught_exceptions() > exceptions_ && !failure_kept) {
    failure_kept = true;
    failed_what = what_;
    std::snprintf(failed_file, sizeof failed_file, "%s", file_ != nullptr ? file_ : "");
  }
  step_what = outer_what_;
  step_file = outer_file_;
}

void clear_run_steps() {
  step_what = nullptr;
  step_file = nullptr;
  failure_kept = false;
}

void fatal_out_of_memory() {
  const char* what = failure_kept ? failed_what : step_what;
  const char* file = failure_kept ? failed_file : step_file;
  if (what == nullptr) what = "the run";
  if (file != nullptr && *file != '\0') {
    std::snprintf(report, sizeof report, "Out of memory in %s of file \"%s\"\n", what, file);
  } else {
    std::snprintf(report, sizeof report, "Out of memory in %s\n", what);
  }
  fatal_error_without_copy(place::kOutOfMemory, "", report);
}

}  // namespace durezuzir
