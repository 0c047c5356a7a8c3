/*
 * Clamps strtol's leading decimal number of a text to int, and reads a stream into its lines in
 * order, each kept by getline without its newline.
 */
#include "read_text.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

int clamped_int(const std::string& text) {
  const long value = std::strtol(text.c_str(), nullptr, 10);
  return static_cast<int>(std::min<long>(std::max<long>(value, INT_MIN), INT_MAX));
}

std::vector<std::string> read_lines(std::istream& in) {
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}
