// Fast writing of printf-style fields for the per-atom lines of the writers: the bytes equal
// those of the printf conversions they stand for ("%*.*f", "%*s", "%-*s", "%d") in the C locale.
#ifndef FILEIO_FIXED_FORMAT_H
#define FILEIO_FIXED_FORMAT_H

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace durezuzir {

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
  // p is not negative and below 2^52: the conversion truncates to its floor, exactly.
  const uint64_t whole = static_cast<uint64_t>(static_cast<int64_t>(p));
  const double fraction = p - static_cast<double>(whole);
  if (fraction == 0.5) return false;
  *n = whole + (fraction > 0.5 ? 1U : 0U);
  return true;
}

// "00" to "99": the two digits of every value below 100, one lookup per pair.
constexpr char kDigitPairs[] =
    "0001020304050607080910111213141516171819202122232425262728293031323334353637383940414243444546"
    "4748495051525354555657585960616263646566676869707172737475767778798081828384858687888990919293"
    "949596979899";

// Blanks written at once before a field's digits; the room of a field holds them.
constexpr int kBlankRun = 16;
constexpr char kBlanks[] = "                ";
static_assert(sizeof kBlanks == kBlankRun + 1, "one blank run");

// Number of decimal digits of n (1 for 0).
inline int decimal_length(uint64_t n) {
  int length = 1;
  for (; n >= 100; n /= 100) length += 2;
  return n >= 10 ? length + 1 : length;
}

// The `count` lowest decimal digits of n, leading zeros kept, written backwards to end at end.
inline void put_digits_backwards(char* end, uint64_t n, int count) {
  for (; count >= 2; count -= 2) {
    end -= 2;
    std::memcpy(end, kDigitPairs + 2 * (n % 100), 2);
    n /= 100;
  }
  if (count == 1) end[-1] = static_cast<char>('0' + n % 10);
}

// Digits K .. Count-1 (counted from the right, leading zeros kept) of f, written backwards to
// end at end. Each pair is taken from f by its own constant division, so the pairs do not wait
// on one another.
template <int Count, int K = 0>
inline void put_decimals(char* end, uint64_t f) {
  constexpr uint64_t kScale = kPow10Int[K];
  if constexpr (K + 2 <= Count) {
    std::memcpy(end - K - 2, kDigitPairs + 2 * (f / kScale % 100), 2);
    put_decimals<Count, K + 2>(end, f);
  } else if constexpr (K < Count) {
    end[-K - 1] = static_cast<char>('0' + f / kScale % 10);
  }
}

}  // namespace fixed_format_detail

// v by to_chars (any finite v, any precision): the path for what the integer path cannot decide.
char* put_fixed_exact(char* p, double v, int width, int precision);

// v as "%<width>.<Precision>f" for finite v (both paths round the exact binary value as printf
// does); blanks pad on the left. p needs room for max(width, kFixedFieldRoom). Returns the end.
template <int Precision>
inline char* put_fixed(char* p, double v, int width) {
  namespace d = fixed_format_detail;
  static_assert(Precision >= 0 && Precision <= d::kMaxFastPrecision, "a precision of the table");
  uint64_t n = 0;
  if (!d::scaled_integer(std::fabs(v), Precision, &n)) {
    return put_fixed_exact(p, v, width, Precision);
  }
  constexpr uint64_t kUnit = d::kPow10Int[Precision];
  const bool negative = std::signbit(v);
  const uint64_t whole = n / kUnit;
  const int whole_length = whole < 10 ? 1 : d::decimal_length(whole);
  const int sign_length = negative ? 1 : 0;
  const int length = sign_length + whole_length + (Precision > 0 ? Precision + 1 : 0);
  const int blanks = width > length ? width - length : 0;
  // A fixed run of blanks is one store; the sign and digits then overwrite its end.
  if (blanks <= d::kBlankRun) {
    std::memcpy(p, d::kBlanks, d::kBlankRun);
  } else {
    std::memset(p, ' ', static_cast<size_t>(blanks));
  }
  char* const start = p + blanks;
  *start = negative ? '-' : ' ';  // without a sign, the first digit overwrites it
  char* const digits = start + sign_length;
  if (whole < 10) {
    digits[0] = static_cast<char>('0' + whole);
  } else {
    d::put_digits_backwards(digits + whole_length, whole, whole_length);
  }
  if constexpr (Precision > 0) {
    char* const point = digits + whole_length;
    *point = '.';
    d::put_decimals<Precision>(point + 1 + Precision, n - whole * kUnit);
  }
  return start + length;
}

// The same with the precision given at run time.
char* put_fixed(char* p, double v, int width, int precision);

// Characters that finite v takes as "%.<Precision>f" (sign, digits, point and decimals), rounded
// as printf rounds: 9999.99996 takes ten with four decimals, as it prints 10000.0000.
template <int Precision>
inline int fixed_length(double v) {
  char field[kFixedFieldRoom];
  return static_cast<int>(put_fixed<Precision>(field, v, 0) - field);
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

}  // namespace durezuzir

#endif
