// printf-style formatting into a standard string (C locale; formats are fixed texts of the code).
#ifndef CVUTIL_TEXT_FORMAT_H
#define CVUTIL_TEXT_FORMAT_H

#include <string>

std::string strprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

#endif
