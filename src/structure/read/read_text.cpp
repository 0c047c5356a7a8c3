#include "read_text.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "verbose_switch.h"

namespace {

// Reading file "<path>"...
const char* const kReadingFileFormat = "Reading file \"%s\"... \n";

// Cell lines, each value in the shortest form of six significant digits.
const char* const kCellLineFormats[6] = {
    "  Cell lattice a = %g\n",     "  Cell lattice b = %g\n",     "  Cell lattice c = %g\n",
    "  Cell lattice alpha = %g\n", "  Cell lattice beta  = %g\n", "  Cell lattice gamma = %g\n"};

}  // namespace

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

void print_cell_lines(const double* cell) {
  for (int i = 0; i < 6; i++) std::printf(kCellLineFormats[i], cell[i]);
}

void print_reading_file(const char* path) {
  if (!bverbose_local) return;
  std::printf(kReadingFileFormat, path);
  std::fflush(stdout);
}
