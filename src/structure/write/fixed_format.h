// Fast writing of printf-style fields for the per-atom lines of the writers: the bytes equal
// those of the printf conversions they stand for ("%*.*f", "%*s", "%-*s", "%d") in the C locale.
#ifndef FILEIO_FIXED_FORMAT_H
#define FILEIO_FIXED_FORMAT_H

#include <charconv>
#include <cstring>

// Room for one fixed-point field of any finite double (309 digits, sign, point, decimals).
constexpr size_t kFixedFieldRoom = 400;

// v as "%<width>.<precision>f" for finite v (to_chars rounds the exact binary value as printf
// does); blanks pad on the left. p needs room for max(width, kFixedFieldRoom). Returns the end.
inline char* put_fixed(char* p, double v, int width, int precision) {
  char digits[kFixedFieldRoom];
  const std::to_chars_result r =
      std::to_chars(digits, digits + sizeof digits, v, std::chars_format::fixed, precision);
  const int len = static_cast<int>(r.ptr - digits);
  for (int k = len; k < width; k++) *p++ = ' ';
  std::memcpy(p, digits, static_cast<size_t>(len));  // NOLINT(bugprone-not-null-terminated-result)
  return p + len;
}

// text as "%<width>s" (right-aligned) or "%-<width>s" (left-aligned); never cut.
inline char* put_text(char* p, const char* text, size_t width, bool left) {
  const size_t len = std::strlen(text);
  for (size_t k = len; !left && k < width; k++) *p++ = ' ';
  std::memcpy(p, text, len);  // NOLINT(bugprone-not-null-terminated-result): a field, not a string
  p += len;
  for (size_t k = len; left && k < width; k++) *p++ = ' ';
  return p;
}

// n as "%d"; p needs room for 11 characters.
inline char* put_int(char* p, int n) { return std::to_chars(p, p + 11, n).ptr; }

#endif
