/*
 * Checks the title banner that print_CIRVO_title writes to standard output. Each test captures the
 * output, splits it into lines and checks either the frame (four lines of 67 columns, star rows
 * above and below) or the wording of the product line.
 */
#include "util/banner.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace durezuzir;

namespace {

// Capture must start before the call and end after it; the text is also required to end in a line
// end, so the last line getline returns is a complete one.
std::vector<std::string> banner_lines() {
  testing::internal::CaptureStdout();
  print_CIRVO_title();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.back(), '\n');
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(Banner, FourFramedLinesOfEqualWidth) {
  const std::vector<std::string> lines = banner_lines();
  ASSERT_EQ(lines.size(), 4u);
  for (size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i]);
    EXPECT_EQ(lines[i].size(), 67u);
  }
  EXPECT_EQ(lines[0], std::string(67, '*'));
  EXPECT_EQ(lines[3], std::string(67, '*'));
  for (int i : {1, 2}) {
    EXPECT_EQ(lines[i].substr(0, 4), "*   ");
    EXPECT_EQ(lines[i].back(), '*');
    EXPECT_NE(lines[i][4], ' ');  // text starts right after the three blanks
  }
}

TEST(Banner, ProductLineNamesTheUtilityAndItsVersion) {
  const std::vector<std::string> lines = banner_lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_NE(lines[1].find("durezuzir-calculation utility"), std::string::npos);
  EXPECT_NE(lines[1].find("version"), std::string::npos);
}

}  // namespace
