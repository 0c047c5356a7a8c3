#include "util/decimal_text.h"

#include <cstdlib>

namespace durezuzir {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_sign(char c) { return c == '+' || c == '-'; }
// The bytes that strtod skips before a number in the C locale.
bool is_c_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

size_t skip_digits(std::string_view text, size_t i) {
  while (i < text.size() && is_digit(text[i])) i++;
  return i;
}

// End of an exponent that starts at text[i] ("e" or "E", sign, digits), or i when none does.
size_t exponent_end(std::string_view text, size_t i) {
  if (i >= text.size() || (text[i] != 'e' && text[i] != 'E')) return i;
  size_t j = i + 1;
  if (j < text.size() && is_sign(text[j])) j++;
  if (j >= text.size() || !is_digit(text[j])) return i;
  return skip_digits(text, j);
}

}  // namespace

size_t decimal_number_end(std::string_view text, size_t pos) {
  size_t i = pos;
  if (i < text.size() && is_sign(text[i])) i++;
  const size_t integer_end = skip_digits(text, i);
  size_t digits = integer_end - i;
  i = integer_end;
  if (i < text.size() && text[i] == '.') {
    const size_t fraction_end = skip_digits(text, i + 1);
    digits += fraction_end - (i + 1);
    i = fraction_end;
  }
  if (digits == 0) return pos;
  return exponent_end(text, i);
}

double decimal_number_value(const std::string& text, size_t begin, size_t end) {
  if (end <= begin) return 0.0;
  // strtod on a copy of the range alone: it cannot read past the number (into hexadecimal digits).
  const std::string number = text.substr(begin, end - begin);
  return std::strtod(number.c_str(), nullptr);
}

double decimal_prefix(const std::string& text) {
  return decimal_number_value(text, 0, decimal_number_end(text, 0));
}

double leading_decimal(const std::string& text) {
  size_t start = 0;
  while (start < text.size() && is_c_space(text[start])) start++;
  return decimal_number_value(text, start, decimal_number_end(text, start));
}

}  // namespace durezuzir
