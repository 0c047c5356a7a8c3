#include "input_checks.h"

#include <cmath>

#include "fatal.h"

void fatal_input_not_opened(int place, const std::string& path) {
  fatal_error("fileio", place, kStatusFatal, "", "Failed to open input file \"" + path + "\"\n");
}

bool finite_xyz(const double* xyz) {
  return std::isfinite(xyz[0]) && std::isfinite(xyz[1]) && std::isfinite(xyz[2]);
}

void fatal_not_finite(int place, const std::string& what, const std::string& path) {
  fatal_error("fileio", place, kStatusFatal,
              what + " in file \"" + path + "\" is not a finite number\n");
}

void reject_cr_only_line_ends(const std::string& first_line, bool no_line_follows, int place,
                              const std::string& path) {
  const size_t cr = first_line.find('\r');
  if (!no_line_follows || cr == std::string::npos || cr + 1 >= first_line.size()) return;
  fatal_error("fileio", place, kStatusFatal,
              "Lines of file \"" + path +
                  "\" end in carriage returns alone; convert its line ends to line feeds\n");
}
