// Lines, number fields and summary lines shared by the readers.
#ifndef FILEIO_READ_TEXT_H
#define FILEIO_READ_TEXT_H

#include <istream>
#include <string>
#include <vector>

// Every line of the stream, split at line feeds and without them; a carriage return before one
// stays part of its line, and a final line feed adds no empty line.
std::vector<std::string> read_lines(std::istream& in);

// Leading base-10 whole number of a text by strtol's rules (blanks skipped, 0 without digits),
// clamped to the int range.
int clamped_int(const std::string& text);

// Prints "Reading file "<path>"... " and flushes when the readers' progress switch is on (it is
// off, and no code turns it on).
void print_reading_file(const char* path);

// Prints the six cell lines of a reader's summary (a, b, c, alpha, beta, gamma) on standard output.
void print_cell_lines(const double* cell);

#endif
