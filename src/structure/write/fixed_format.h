// Fast writing of printf-style fields for the per-atom lines of the writers: the bytes equal
// those of the printf conversions they stand for ("%*.*f", "%*s", "%-*s", "%d") in the C locale.
#ifndef FILEIO_FIXED_FORMAT_H
#define FILEIO_FIXED_FORMAT_H

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

// Room for one fixed-point field of any finite double (309 digits, sign, point, decimals).
constexpr size_t kFixedFieldRoom = 400;

namespace fixed_format_detail {

// Powers of ten that a double holds exactly, by number of decimals.
constexpr double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                             1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
constexpr uint64_t kPow10Int[] = {1ULL,
                                  10ULL,
                                  100ULL,
                                  1000ULL,
                                  10000ULL,
                                  100000ULL,
                                  1000000ULL,
                                  10000000ULL,
                                  100000000ULL,
                                  1000000000ULL,
                                  10000000000ULL,
                                  100000000000ULL,
                                  1000000000000ULL,
                                  10000000000000ULL,
                                  100000000000000ULL,
                                  1000000000000000ULL};
constexpr int kMaxFastPrecision = 15;
// Scaled magnitudes below 2^52 keep a unit in their last place of at most 1/2, so their distance
// to the integer below is exact.
constexpr double kFastScaledLimit = 4503599627370496.0;

// |v| * 10^precision rounded to the nearest integer as printf rounds the exact binary value;
// false when the integer path cannot decide (too large, or the rounded product on a tie).
// The product's rounding error is at most half a unit in its last place, while a fraction other
// than 1/2 is at least a whole unit away from 1/2: so only a fraction of exactly 1/2 is in doubt.
inline bool scaled_integer(double magnitude, int precision, uint64_t* n) {
  const double p = magnitude * kPow10[precision];
  if (!(p < kFastScaledLimit)) return false;
  const double whole = std::floor(p);
  const double fraction = p - whole;
  if (fraction == 0.5) return false;
  *n = static_cast<uint64_t>(whole) + (fraction > 0.5 ? 1U : 0U);
  return true;
}

// Digits of n as "<integer part>.<precision decimals>" (no point for precision 0); returns the end.
inline char* put_scaled_digits(char* p, uint64_t n, int precision) {
  const uint64_t unit = kPow10Int[precision];
  p = std::to_chars(p, p + 20, n / unit).ptr;
  if (precision == 0) return p;
  *p++ = '.';
  uint64_t decimals = n % unit;
  for (int k = precision; k > 0; k--) {
    p[k - 1] = static_cast<char>('0' + decimals % 10);
    decimals /= 10;
  }
  return p + precision;
}

}  // namespace fixed_format_detail

// v as "%<width>.<precision>f" for finite v (both paths round the exact binary value as printf
// does); blanks pad on the left. p needs room for max(width, kFixedFieldRoom). Returns the end.
inline char* put_fixed(char* p, double v, int width, int precision) {
  namespace d = fixed_format_detail;
  char digits[kFixedFieldRoom];
  char* end = digits;
  uint64_t n = 0;
  if (precision >= 0 && precision <= d::kMaxFastPrecision &&
      d::scaled_integer(std::fabs(v), precision, &n)) {
    if (std::signbit(v)) *end++ = '-';
    end = d::put_scaled_digits(end, n, precision);
  } else {
    end = std::to_chars(digits, digits + sizeof digits, v, std::chars_format::fixed, precision).ptr;
  }
  const int len = static_cast<int>(end - digits);
  for (int k = len; k < width; k++) *p++ = ' ';
  std::memcpy(p, digits, static_cast<size_t>(len));  // NOLINT(bugprone-not-null-terminated-result)
  return p + len;
}

// text of length len as "%<width>s" (right-aligned) or "%-<width>s" (left-aligned); never cut.
inline char* put_text(char* p, const char* text, size_t len, size_t width, bool left) {
  for (size_t k = len; !left && k < width; k++) *p++ = ' ';
  std::memcpy(p, text, len);  // NOLINT(bugprone-not-null-terminated-result): a field, not a string
  p += len;
  for (size_t k = len; left && k < width; k++) *p++ = ' ';
  return p;
}

// text as "%<width>s" (right-aligned) or "%-<width>s" (left-aligned); never cut.
inline char* put_text(char* p, const char* text, size_t width, bool left) {
  return put_text(p, text, std::strlen(text), width, left);
}

// n as "%d"; p needs room for 11 characters.
inline char* put_int(char* p, int n) { return std::to_chars(p, p + 11, n).ptr; }

#endif
