// The step of a run that the calling thread is in, named when memory runs out in it.
#ifndef CVUTIL_RUN_STEP_H
#define CVUTIL_RUN_STEP_H

#include <new>
#include <stdexcept>

namespace durezuzir {

// Names the step that the calling thread runs while the object lives: what it does ("the
// symmetry expansion", a text that lasts) and the file it works on (null or empty for none; a
// text that outlives the object). Steps nest. The innermost step that an exception leaves is
// kept (its file text copied), so that the report of run_reporting_memory names the step that
// memory ran out in. Only the thread that runs the steps names them: the parallel loops hand a
// failure of their helper threads back to it (see parallel.h).
class RunStep {
 public:
  RunStep(const char* what, const char* file);
  ~RunStep();
  RunStep(const RunStep&) = delete;
  RunStep& operator=(const RunStep&) = delete;

 private:
  const char* what_;
  const char* file_;
  const char* outer_what_;
  const char* outer_file_;
  int exceptions_;  // exceptions in flight when the step began
};

// Fatal error 5640: "Out of memory in <step> of file "<file>"" for the innermost step that an
// exception left on this thread since clear_run_steps, else the step named now ("the run" when
// none is). Prints from fixed buffers: memory has run out.
[[noreturn]] void fatal_out_of_memory();
// Forgets the steps named on this thread, and a step kept as left by an exception (a run that
// begins).
void clear_run_steps();

// Calls run(); when memory runs out in it (std::bad_alloc, or std::length_error from a container
// asked for more than it can address), wherever the allocation failed, ends the run with fatal
// error 5640 naming the step. The one handler of the programs: steps name themselves, none
// catches.
template <class Run>
void run_reporting_memory(Run run) {
  clear_run_steps();
  try {
    run();
  } catch (const std::bad_alloc&) {
    fatal_out_of_memory();
  } catch (const std::length_error&) {
    fatal_out_of_memory();
  }
}

}  // namespace durezuzir

#endif
