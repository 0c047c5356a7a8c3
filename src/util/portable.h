// What GCC-compatible compilers offer beyond standard C++17, with a plain fallback for any other:
// the results are the same, only the compiler's checks or the speed may differ.
#ifndef CVUTIL_PORTABLE_H
#define CVUTIL_PORTABLE_H

#include <cstdint>

namespace durezuzir {

#if defined(__GNUC__)
// The function's argument format_arg is a printf format for the arguments from first_arg on.
#define CV_PRINTF_FORMAT(format_arg, first_arg) \
  __attribute__((format(printf, format_arg, first_arg)))
// Kept out of line: a rare step called from a hot loop.
#define CV_NOINLINE __attribute__((noinline))
// A condition that is almost always false.
#define CV_UNLIKELY(condition) __builtin_expect(!!(condition), 0)
#else
#define CV_PRINTF_FORMAT(format_arg, first_arg)
#define CV_NOINLINE
#define CV_UNLIKELY(condition) (condition)
#endif

// Place of the lowest set bit of a word that is not 0: the fallback's plain scan, and the one
// instruction where the compiler offers it.
inline int lowest_set_bit_scan(uint64_t word) {
  int bit = 0;
  for (; (word & 1U) == 0; word >>= 1) bit++;
  return bit;
}

inline int lowest_set_bit(uint64_t word) {
#if defined(__GNUC__)
  return __builtin_ctzll(word);
#else
  return lowest_set_bit_scan(word);
#endif
}

}  // namespace durezuzir

#endif
