// Decimal numbers at the start of a text, read the same way by every reader of numeric fields.
#ifndef CVUTIL_DECIMAL_TEXT_H
#define CVUTIL_DECIMAL_TEXT_H

#include <cstddef>
#include <string>
#include <string_view>

namespace durezuzir {

// End of the longest decimal number that starts at text[pos]: an optional sign, digits with an
// optional point (at least one digit in all), then an optional exponent (e or E, an optional sign,
// digits). pos itself when no number starts there; hexadecimal, "inf" and "nan" are no numbers.
size_t decimal_number_end(std::string_view text, size_t pos);

// text[begin, end) converted exactly as strtod converts these characters (C locale); meant for a
// range found by decimal_number_end. 0 for an empty range.
double decimal_number_value(const std::string& text, size_t begin, size_t end);

// The decimal number at the very start of text (no blank skipped); 0 when none starts there.
double decimal_prefix(const std::string& text);

// The decimal number after the white space that strtod skips (space, tab to carriage return);
// 0 when none follows.
double leading_decimal(const std::string& text);

}  // namespace durezuzir

#endif
