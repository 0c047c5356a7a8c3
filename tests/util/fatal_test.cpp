#include "util/fatal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

#include "death.h"
#include "util/parallel.h"

using namespace durezuzir;

TEST(FatalErrorDeathTest, PrintsHeaderMessageAndEndsWithStatus) {
  EXPECT_FATAL(fatal_error("cvutil", 592, 255, "Determinant of matrix is zero.\n"), 255,
               "\nERROR  durezuzir : cvutil : line 592 : \nDeterminant of matrix is zero.\n");
  EXPECT_FATAL(fatal_error("fileio", 2670, 1, "x\n"), 1, "ERROR  durezuzir : fileio : line 2670 : ");
}

TEST(FatalErrorDeathTest, MessageIsNeverAFormat) {
  EXPECT_FATAL(fatal_error("fileio", 1, 255, "%s%n%d\n"), 255, "%s%n%d");
}

TEST(FatalErrorDeathTest, PlainErrorHasNoHeader) {
  EXPECT_EXIT(
      {
        CV_STDOUT_TO_STDERR();
        fatal_error_plain(255, "ERROR: Failed to open input file x\n");
      },
      ::testing::ExitedWithCode(255), "^ERROR: Failed to open input file x\n$");
}

// Chunk work hands its failures to the loop's calling thread. A fatal error on a helper thread
// aborts, naming the place, instead of ending the process under the loop's other threads.
TEST(FatalErrorDeathTest, OnAHelperThreadOfALoopAborts) {
  struct Case {
    const char* what;
    void (*fail)();
    const char* expect;  // regex
  };
  const Case cases[] = {
      {"a place of the registry",
       [] { fatal_error(place::kElementIndex, "Element index 200 is outside\n"); },
       "Fatal error fileio 5000 on a helper thread of a parallel loop: Element index 200 is "
       "outside\n"},
      {"a unit and a number", [] { fatal_error("cvutil", 592, 255, "", "on stderr\n"); },
       "Fatal error cvutil 592 on a helper thread of a parallel loop: on stderr\n"},
      {"no header", [] { fatal_error_plain(255, "plain\n"); },
       "Fatal error \\(no unit\\) 0 on a helper thread of a parallel loop: plain\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto fail = c.fail;
    EXPECT_EXIT(
        {
          CV_STDOUT_TO_STDERR();
          limit_worker_threads(4);
          const std::thread::id caller = std::this_thread::get_id();
          for_each_chunk(64, [caller, fail](size_t) {
            if (std::this_thread::get_id() != caller) fail();
            // Leaves chunks to the helpers.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
          });
        },
        ::testing::KilledBySignal(SIGABRT), c.expect);
  }
}

// On the calling thread, inside a loop's chunk too, a fatal error ends the process as usual.
TEST(FatalErrorDeathTest, InAChunkOnTheCallingThreadExits) {
  EXPECT_FATAL(
      {
        limit_worker_threads(4);
        const std::thread::id caller = std::this_thread::get_id();
        for_each_chunk(64, [caller](size_t) {
          if (std::this_thread::get_id() == caller) fatal_error(place::kElementIndex, "here\n");
          std::this_thread::sleep_for(std::chrono::milliseconds(2));
        });
      },
      255, "line 5000 : \nhere\n$");
}
