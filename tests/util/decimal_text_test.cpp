#include "util/decimal_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

using namespace durezuzir;

namespace {

struct PrefixCase {
  const char* text;
  size_t length;  // of the decimal number at the start
  double value;
};

const double kInf = std::numeric_limits<double>::infinity();

const PrefixCase kPrefixCases[] = {
    {"", 0, 0.0},
    {"+", 0, 0.0},
    {"-", 0, 0.0},
    {".", 0, 0.0},
    {"-.", 0, 0.0},
    {"--1", 0, 0.0},
    {"+-1", 0, 0.0},
    {"e5", 0, 0.0},
    {".e5", 0, 0.0},
    {" 1", 0, 0.0},  // no blank is skipped here
    {"1", 1, 1.0},
    {"00012", 5, 12.0},
    {"12abc", 2, 12.0},
    {"-3.25", 5, -3.25},
    {".5", 2, 0.5},
    {"5.", 2, 5.0},
    {"+7.E-1", 6, 0.7},
    {"1.5e2", 5, 150.0},
    {"1e", 1, 1.0},
    {"1e+", 1, 1.0},
    {"1E-x", 1, 1.0},
    {"1e-1", 4, 0.1},
    {"1e-1,y,z", 4, 0.1},
    {"1e5.5", 3, 1e5},
    {"1..2", 2, 1.0},
    {"1.2.3", 3, 1.2},
    {"1/2", 1, 1.0},
    // strtod would read these as 26, 255, infinity and not-a-number; no decimal digits follow "0".
    {"0x1A", 1, 0.0},
    {"0XFF", 1, 0.0},
    {"inf", 0, 0.0},
    {"-infinity", 0, 0.0},
    {"nan", 0, 0.0},
    {"NAN(1)", 0, 0.0},
    // Beyond the double range both ways, converted as strtod converts them.
    {"1e999", 5, kInf},
    {"-1e999", 6, -kInf},
    {"1e-400", 6, 0.0},
    {"4.9e-324", 8, 4.9e-324},
    {"0.1000000000000000055511151231257827", 36, 0.1},
};

TEST(DecimalText, PrefixLengthAndValueTable) {
  for (const PrefixCase& c : kPrefixCases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    const std::string text = c.text;
    EXPECT_EQ(decimal_number_end(text, 0), c.length);
    EXPECT_EQ(decimal_prefix(text), c.value);
    if (c.length > 0) {
      // Exactly what strtod makes of the same characters.
      EXPECT_EQ(decimal_prefix(text), std::strtod(text.substr(0, c.length).c_str(), nullptr));
    }
  }
}

TEST(DecimalText, NumbersInsideATextAndOutsideIt) {
  const std::string text = "x+1e-1,y+.25-z,3";
  EXPECT_EQ(decimal_number_end(text, 2), 6u);
  EXPECT_EQ(decimal_number_value(text, 2, 6), 0.1);
  EXPECT_EQ(decimal_number_end(text, 9), 12u);
  EXPECT_EQ(decimal_number_value(text, 9, 12), 0.25);
  EXPECT_EQ(decimal_number_end(text, 0), 0u);  // "x" starts no number
  EXPECT_EQ(decimal_number_end(text, 15), 16u);
  EXPECT_EQ(decimal_number_end(text, 16), 16u);  // at the end
  EXPECT_EQ(decimal_number_end(text, 99), 99u);  // past the end
  EXPECT_EQ(decimal_number_value(text, 5, 5), 0.0);
  // A NUL byte ends the number as it ends any other.
  std::string with_nul = "12";
  with_nul += '\0';
  with_nul += "34";
  EXPECT_EQ(decimal_number_end(with_nul, 0), 2u);
  EXPECT_EQ(decimal_prefix(with_nul), 12.0);
}

TEST(DecimalText, LeadingDecimalSkipsTheWhiteSpaceStrtodSkips) {
  struct Case {
    const char* text;
    double value;
  };
  const Case cases[] = {
      {"  -2.5", -2.5},    {"\t\n\v\f\r 3e1", 30.0},
      {"    1.2000", 1.2}, {"   0x1A", 0.0},
      {" inf", 0.0},       {"nan", 0.0},
      {"", 0.0},           {"   ", 0.0},
      {"\b1", 0.0},  // a backspace is no white space
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    EXPECT_EQ(leading_decimal(c.text), c.value);
  }
}

// For every ordinary number the scanner gives the bits strtod gives for the whole text.
TEST(DecimalText, OrdinaryNumbersReadAsStrtodReadsThem) {
  std::mt19937_64 random(20261217);
  std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
  std::uniform_int_distribution<int> exponent(-30, 30);
  char text[64];
  // Six spellings of a number, each a literal format.
  const auto spell = [&text](int k, double x) {
    switch (k) {
      case 0: return std::snprintf(text, sizeof text, "%.17g", x);
      case 1: return std::snprintf(text, sizeof text, "%.3f", x);
      case 2: return std::snprintf(text, sizeof text, "%.6e", x);
      case 3: return std::snprintf(text, sizeof text, "%.0f", x);
      case 4: return std::snprintf(text, sizeof text, "%g", x);
      default: return std::snprintf(text, sizeof text, "%.15E", x);
    }
  };
  for (int i = 0; i < 3000; i++) {
    const double x = mantissa(random) * std::pow(10.0, exponent(random));
    spell(i % 6, x);
    SCOPED_TRACE(text);
    const double expected = std::strtod(text, nullptr);
    ASSERT_EQ(decimal_number_end(text, 0), std::strlen(text));
    const double got = decimal_prefix(text);
    ASSERT_EQ(std::memcmp(&got, &expected, sizeof got), 0);
    ASSERT_EQ(leading_decimal(std::string("  ") + text + " C"), expected);
  }
}

}  // namespace
