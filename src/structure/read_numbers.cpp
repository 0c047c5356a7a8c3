/*
 * Parses a text's leading decimal number with strtol and clamps it to int, so 5000000000 gives
 * INT_MAX.
 */
#include "read_numbers.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

int clamped_int(const std::string& text) {
  const long value = std::strtol(text.c_str(), nullptr, 10);
  return static_cast<int>(std::min<long>(std::max<long>(value, INT_MIN), INT_MAX));
}
