// printf-style formatting into a standard string (C locale; formats are fixed texts of the code).
#ifndef CVUTIL_TEXT_FORMAT_H
#define CVUTIL_TEXT_FORMAT_H

#include <string>

#include "util/portable.h"

namespace durezuzir {

std::string strprintf(const char* format, ...) CV_PRINTF_FORMAT(1, 2);

}  // namespace durezuzir

#endif
