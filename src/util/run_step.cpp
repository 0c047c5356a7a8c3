// The step of a run that the calling thread is in.
#include "run_step.h"

#include <cstdio>
#include <exception>

#include "fatal.h"

namespace {

// The step named last on this thread and its file; a thread of a parallel loop names none.
thread_local const char* step_what = nullptr;
thread_local const char* step_file = nullptr;

// Room for the report: the message with a path of PATH_MAX bytes and a step's name.
constexpr size_t kReportBytes = 4096 + 256;
char report[kReportBytes];

}  // namespace

RunStep::RunStep(const char* what, const char* file)
    : outer_what_(step_what), outer_file_(step_file), exceptions_(std::uncaught_exceptions()) {
  step_what = what;
  step_file = file;
}

RunStep::~RunStep() {
  // Left by an exception: the step stays named for the report.
  if (std::uncaught_exceptions() > exceptions_) return;
  step_what = outer_what_;
  step_file = outer_file_;
}

void clear_run_steps() {
  step_what = nullptr;
  step_file = nullptr;
}

void fatal_out_of_memory() {
  const char* what = step_what != nullptr ? step_what : "the run";
  if (step_file != nullptr && *step_file != '\0') {
    std::snprintf(report, sizeof report, "Out of memory in %s of file \"%s\"\n", what, step_file);
  } else {
    std::snprintf(report, sizeof report, "Out of memory in %s\n", what);
  }
  fatal_error_without_copy(place::kOutOfMemory, "", report);
}
