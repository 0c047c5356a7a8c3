// Death-test helpers: fatal errors print on standard output, which gtest does not capture, so the
// child sends its standard output into standard error before it runs the statement.
#ifndef TESTS_SUPPORT_DEATH_H
#define TESTS_SUPPORT_DEATH_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#define CV_STDOUT_TO_STDERR() (std::fflush(stdout), ::dup2(2, 1))

// Expects statement to end the process with status, printing text matching regex on either stream.
#define EXPECT_FATAL(statement, status, regex) \
  EXPECT_EXIT({ CV_STDOUT_TO_STDERR(); statement; }, ::testing::ExitedWithCode(status), regex)

// A fatal hook that throws, as a fuzz harness sets one, so that a test goes on after the error.
struct FatalStopped {};
[[noreturn]] inline void throw_fatal_stopped(int) { throw FatalStopped{}; }

#endif
