/*
 * Checks the principal-moments writer, which writes one header line followed by a single data
 * line, and which returns without output or error text when the output path cannot be opened.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fileio.h"
#include "temp_dir.h"

using namespace durezuzir;

TEST(PrincipalMoments, HeaderOfNinetyEightCharactersThenOneLine) {
  TempDir dir;
  const double eigval[3] = {1.25, 22.5, 333.123456789};
  const double eigvec[9] = {1, 0, 0, 0, -0.70710678, 0.70710678, 0, 0.70710678, 0.70710678};
  FileIO f;
  f.output_prin_moment_inertia(dir.file("pm.dat").c_str(), eigval, eigvec);
  // The header lengths add up as 10+20+10+19+10+18+10 plus the newline, which is 98. In the data
  // line, eigenvalues print with six decimals, so 333.123456789 becomes 333.123457. Each vector
  // component takes four decimals in nine columns, and each group of three vector components is
  // preceded by one extra space.
  const std::string header = std::string("#eigval[3]") + std::string(20, ' ') + "eigvec1[3]" +
                             std::string(19, ' ') + "eigvec2[3]" + std::string(18, ' ') +
                             "eigvec3[3]\n";
  ASSERT_EQ(header.size(), 98u);
  EXPECT_EQ(read_file(dir.file("pm.dat")),
            header +
                "1.250000 22.500000 333.123457    1.0000   0.0000   0.0000    0.0000  -0.7071"
                "   0.7071    0.0000   0.7071   0.7071\n");
}

TEST(PrincipalMoments, UnopenablePathWritesNothingAndReturns) {
  TempDir dir;
  const double eigval[3] = {0, 0, 0};
  const double eigvec[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
  FileIO f;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  // The missing parent folder is not created, and nothing goes to stdout or stderr.
  f.output_prin_moment_inertia(dir.file("missing/pm.dat").c_str(), eigval, eigvec);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_FALSE(std::filesystem::exists(dir.file("missing")));
}
