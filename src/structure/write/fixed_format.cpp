/*
 * Picks a compiled put_fixed instance by precision at run time from a table covering 0 to 15. Any
 * other precision goes to to_chars, as do values the integer path cannot decide.
 */
#include "write/fixed_format.h"

#include <array>
#include <charconv>
#include <cstring>
#include <utility>

namespace durezuzir {

namespace {

using FixedWriter = char* (*)(char* p, double v, int width);

// Expands to one pointer per precision: index_sequence<0, 1, 2> gives put_fixed<0>, put_fixed<1>
// and put_fixed<2>.
template <size_t... Precisions>
constexpr std::array<FixedWriter, sizeof...(Precisions)> fixed_writers(
    std::index_sequence<Precisions...> /*precisions*/) {
  return {&put_fixed<static_cast<int>(Precisions)>...};
}

// The writer of every precision of the integer path, by precision.
constexpr std::array<FixedWriter, fixed_format_detail::kMaxFastPrecision + 1> kFixedWriters =
    fixed_writers(std::make_index_sequence<fixed_format_detail::kMaxFastPrecision + 1>());

}  // namespace

char* put_fixed_exact(char* p, double v, int width, int precision) {
  char digits[kFixedFieldRoom];
  const char* end =
      std::to_chars(digits, digits + sizeof digits, v, std::chars_format::fixed, precision).ptr;
  const int len = static_cast<int>(end - digits);
  // Left-pads up to width; a field longer than width is written whole, never cut.
  for (int k = len; k < width; k++) *p++ = ' ';
  std::memcpy(p, digits, static_cast<size_t>(len));  // NOLINT(bugprone-not-null-terminated-result)
  return p + len;
}

char* put_fixed(char* p, double v, int width, int precision) {
  // A negative precision or one above 15 fails this test and goes to put_fixed_exact.
  if (precision >= 0 && precision < static_cast<int>(kFixedWriters.size())) {
    return kFixedWriters[static_cast<size_t>(precision)](p, v, width);
  }
  return put_fixed_exact(p, v, width, precision);
}

}  // namespace durezuzir
