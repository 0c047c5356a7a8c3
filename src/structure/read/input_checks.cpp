/*
 * Fatal checks that the readers share: an input that failed to open, values that are not finite,
 * and lines holding a carriage return before their last character.
 */
#include "read/input_checks.h"

#include "util/fatal.h"

namespace durezuzir {

void fatal_input_not_opened(const FatalPlace& place, const std::string& path) {
  fatal_error(place, "", "Failed to open input file \"" + path + "\"\n");
}

void fatal_not_finite(const FatalPlace& place, const std::string& what, const std::string& path) {
  fatal_error(place, what + " in file \"" + path + "\" is not a finite number\n");
}

void check_coordinate_line(const double* xyz, const FatalPlace& place, long line_number,
                           const std::string& path) {
  // The message names the caller's line number as given.
  if (!all_finite(xyz, 3))
    fatal_not_finite(place, "A coordinate at line " + std::to_string(line_number), path);
}

bool has_stray_carriage_return(std::string_view line) {
  const size_t cr = line.find('\r');
  // Only the first CR matters: in "a\rb" cr=1 and 2<3 is stray, while in "ab\r" (a CR LF end, LF
  // removed) cr=2 and 3<3 passes.
  return cr != std::string_view::npos && cr + 1 < line.size();
}

void reject_stray_carriage_return(std::string_view line, const FatalPlace& place,
                                  const std::string& path) {
  if (!has_stray_carriage_return(line)) return;
  fatal_error(place, "Lines of file \"" + path +
                         "\" end in carriage returns alone; convert its line ends to line feeds\n");
}

}  // namespace durezuzir
