// Memory that runs out in a run, on the calling thread or on a helper thread of a parallel loop,
// ends it with fatal error 5640 naming the innermost step that memory ran out in.
#include "util/run_step.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "death.h"
#include "util/fatal.h"
#include "util/parallel.h"

using namespace durezuzir;

namespace {

[[noreturn]] void run_out() { throw std::bad_alloc(); }

struct StepCase {
  const char* what;
  void (*run)();
  const char* expect;  // regex
};

TEST(RunStepDeathTest, NamesTheInnermostStepThatMemoryRanOutIn) {
  const StepCase cases[] = {
      {"no step", [] { run_out(); }, "line 5640 : \nOut of memory in the run\n$"},
      {"one step",
       [] {
         const RunStep step("the expansion", "a.cif");
         run_out();
       },
       "line 5640 : \nOut of memory in the expansion of file \"a.cif\"\n$"},
      {"nested steps",
       [] {
         const RunStep outer("the reading", "a.cif");
         const RunStep inner("the writing", "b.cif");
         run_out();
       },
       "Out of memory in the writing of file \"b.cif\"\n$"},
      {"an inner step that has ended",
       [] {
         const RunStep outer("the reading", "a.cif");
         { const RunStep inner("the writing", "b.cif"); }
         run_out();
       },
       "Out of memory in the reading of file \"a.cif\"\n$"},
      {"a step whose file name ends with it",
       [] {
         const std::string name = std::string(40, 'm') + "_01.xyz";
         const RunStep step("the writing", name.c_str());
         run_out();
       },
       "Out of memory in the writing of file \"m{40}_01.xyz\"\n$"},
      {"a step without a file",
       [] {
         const RunStep step("the sorting", "");
         run_out();
       },
       "Out of memory in the sorting\n$"},
      {"a container asked for more than it can address",
       [] {
         const RunStep step("the copies", "c.cif");
         std::vector<double> v;
         v.reserve(v.max_size() + 1);
       },
       "Out of memory in the copies of file \"c.cif\"\n$"},
  };
  for (const StepCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FATAL(run_reporting_memory(c.run), 255, c.expect);
  }
}

// The report comes from the calling thread: a fatal error off it would race the loop's threads.
std::thread::id calling_thread;
void stop_unless_calling_thread(int) {
  if (std::this_thread::get_id() != calling_thread) std::abort();
}

TEST(RunStepDeathTest, MemoryRunningOutOnAHelperThreadIsReportedByTheCallingThread) {
  EXPECT_FATAL(
      {
        limit_worker_threads(4);
        calling_thread = std::this_thread::get_id();
        set_fatal_hook(stop_unless_calling_thread);
        run_reporting_memory([] {
          const RunStep step("the separation into molecules", "d.cif");
          for_each_chunk(64, [](size_t) {
            if (std::this_thread::get_id() != calling_thread) run_out();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
          });
        });
      },
      255, "line 5640 : \nOut of memory in the separation into molecules of file \"d.cif\"\n$");
}

}  // namespace
