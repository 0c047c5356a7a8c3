#include "fatal.h"

#include <gtest/gtest.h>

#include "death.h"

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
