// Fixed-point fields are formatted through an integer path that must round the exact binary value
// as printf does, and hand the cases it cannot decide (ties, huge values) to the slow path.
#include "write/fixed_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

using namespace durezuzir;

namespace {

std::string printf_field(double v, int width, int precision) {
  char buf[kFixedFieldRoom + 64];
  std::snprintf(buf, sizeof buf, "%*.*f", width, precision, v);
  return buf;
}

std::string fast_field(double v, int width, int precision) {
  char buf[kFixedFieldRoom + 64];
  return std::string(buf, put_fixed(buf, v, width, precision));
}

// Values at the edges of the integer path for one precision: decimal halves (never exact in
// binary, so only just above or below a tie), exact binary ties and their neighbours, carries,
// the magnitude where the integer path gives way, tiny values, and both signs of each.
std::vector<double> edge_values(int precision) {
  const double unit = std::pow(10.0, -precision);
  std::vector<double> base = {0.0, 0.5 * unit, 1.5 * unit, 2.5 * unit, 0.25 * unit,
                              1.0 - 0.5 * unit, 9.5 * unit, 99.5 + 0.5 * unit,
                              123.456789012345678, 1e-300, 5e-324, 1e300};
  for (int k = 1; k <= 60; k++) base.push_back(std::ldexp(3.0, -k));
  for (int k = 1; k <= 60; k++) base.push_back(std::ldexp(1.0, -k));
  const double limit = std::ldexp(1.0, 52) * unit;
  for (double m : {0.5, 0.999999, 1.0, 1.000001, 2.0}) base.push_back(m * limit);
  std::vector<double> values;
  for (double v : base) {
    for (double w : {v, std::nextafter(v, 0.0), std::nextafter(v, 1e308)}) {
      values.push_back(w);
      values.push_back(-w);
    }
  }
  std::mt19937_64 rng(precision + 1);
  std::uniform_real_distribution<double> mantissa(1.0, 10.0);
  for (int i = 0; i < 4000; i++) {
    const int exponent = static_cast<int>(rng() % 40) - 20;
    values.push_back(mantissa(rng) * std::pow(10.0, exponent) * (rng() % 2 ? 1 : -1));
  }
  // Decimal strings one digit past the precision ending in 5: the nearest double lies on either
  // side of the tie.
  for (int i = 0; i < 2000; i++) {
    const long long digits = static_cast<long long>(rng() % 100000000) * 10 + 5;
    values.push_back(static_cast<double>(digits) * unit / 10.0);
  }
  return values;
}

TEST(FixedFormat, FieldsEqualPrintfAtEveryPrecisionAndWidth) {
  const int widths[] = {0, 9, 10, 14, 30};
  for (int precision = 0; precision <= 17; precision++) {
    SCOPED_TRACE("precision " + std::to_string(precision));
    for (double v : edge_values(precision)) {
      for (int width : widths) {
        ASSERT_EQ(fast_field(v, width, precision), printf_field(v, width, precision))
            << "value " << v << " width " << width;
      }
    }
  }
}

TEST(FixedFormat, ExactTiesRoundToEven) {
  // 2^-7 = 0.0078125 and 2^-3 = 0.125 are exact ties one decimal past the precision.
  EXPECT_EQ(fast_field(0.0078125, 0, 6), "0.007812");
  EXPECT_EQ(fast_field(-0.0078125, 0, 6), "-0.007812");
  EXPECT_EQ(fast_field(0.125, 0, 2), "0.12");
  EXPECT_EQ(fast_field(0.375, 0, 2), "0.38");
  EXPECT_EQ(fast_field(2.5, 0, 0), "2");
  EXPECT_EQ(fast_field(-1e-9, 10, 6), " -0.000000");
}

}  // namespace
