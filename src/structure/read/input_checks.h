// Checks that the readers share on what a file holds, before it reaches geometry or output.
#ifndef FILEIO_INPUT_CHECKS_H
#define FILEIO_INPUT_CHECKS_H

#include <string>
#include <string_view>

#include "util/fatal_places.h"
#include "util/vector_matrix.h"  // all_finite, the readers' check of each position

namespace durezuzir {

// Fatal (status 255, message on standard error): "Failed to open input file "<path>"".
[[noreturn]] void fatal_input_not_opened(const FatalPlace& place, const std::string& path);

// Fatal (status 255): "<what> in file "<path>" is not a finite number".
[[noreturn]] void fatal_not_finite(const FatalPlace& place, const std::string& what,
                                   const std::string& path);

// Fatal "A coordinate at line <n> in file "<path>" is not a finite number" unless the three
// numbers read from that line are finite.
void check_coordinate_line(const double* xyz, const FatalPlace& place, long line_number,
                           const std::string& path);

// Whether a carriage return stands before the last character of line (one before a line feed
// stays part of its line).
bool has_stray_carriage_return(std::string_view line);
// Fatal (status 255) when a line that a reader interprets (line feed removed) holds a carriage
// return before its last character: read by line feeds, lines joined by carriage returns alone
// are one line, which no reader could take for what it holds. A CR of CR LF ends is accepted.
void reject_stray_carriage_return(std::string_view line, const FatalPlace& place,
                                  const std::string& path);

}  // namespace durezuzir

#endif
