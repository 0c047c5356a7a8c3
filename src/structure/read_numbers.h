// Number fields shared by the readers.
#ifndef FILEIO_READ_NUMBERS_H
#define FILEIO_READ_NUMBERS_H

#include <string>

// Leading base-10 whole number of a text by strtol's rules (blanks skipped, 0 without digits),
// clamped to the int range.
int clamped_int(const std::string& text);

#endif
