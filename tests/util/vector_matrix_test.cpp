/*
 * Tests the small matrix helpers: det and invert with its two fatal errors, all_finite, magnitude
 * and dot, matrix-vector products in place, both transposes, the n×n product and anint rounding.
 * Most checks use exact equality, so they fix the order of the arithmetic and not only the result
 * to within rounding. Fatal cases run in death-test children and must exit with 255 and the report
 * shown.
 */
#include "util/vector_matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "death.h"

using namespace durezuzir;

namespace {

using Mat3 = double[3][3];

// Exact equality for every element, with the element named in any failure.
void expect_mat_eq(const double a[3][3], const double b[3][3]) {
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      SCOPED_TRACE(testing::Message() << "element " << i << "," << j);
      EXPECT_EQ(a[i][j], b[i][j]);
    }
  }
}

TEST(Det, ExpandsAlongTheFirstRow) {
  const Mat3 m = {{2, -3, 1}, {2, 0, -1}, {1, 4, 5}};
  // First row: 2*(0*5 - (-1)*4) + 3*(2*5 - (-1)*1) + 1*(2*4 - 0*1) = 8 + 33 + 8 = 49.
  EXPECT_EQ(det(m), 49.0);
  const Mat3 lower = {{1, 0, 0}, {7, 2, 0}, {8, 9, 3}};
  // Only the diagonal counts for a triangular matrix: 1*2*3 = 6.
  EXPECT_EQ(det(lower), 6.0);
}

TEST(Invert, GivesTheInverse) {
  const Mat3 id = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  Mat3 out;
  invert(id, out);
  expect_mat_eq(out, id);

  const Mat3 m = {{2, -3, 1}, {2, 0, -1}, {1, 4, 5}};
  invert(m, out);
  // Products with the original give the identity to rounding.
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      // The sum is grouped left to right explicitly so the tolerance applies to one fixed
      // rounding.
      const double p = (m[i][0] * out[0][j] + m[i][1] * out[1][j]) + m[i][2] * out[2][j];
      EXPECT_NEAR(p, i == j ? 1.0 : 0.0, 1e-15) << i << "," << j;
    }
  }
  // Adjugate element (0,1) = m21*m02 - m22*m01 = 4*1 - 5*(-3) = 19, times 1/49.
  EXPECT_EQ(out[0][1], 19.0 * (1.0 / 49.0));
}

TEST(Invert, ThresholdIsStrictlyLessThan) {
  const Mat3 at_threshold = {{1e-30, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  Mat3 out;
  invert(at_threshold, out);
  EXPECT_EQ(out[1][1], 1.0);
  // A determinant of exactly 1e-30 is accepted; the element is its adjugate entry 1 times the
  // reciprocal of the determinant.
  EXPECT_EQ(out[0][0], 1.0 * (1.0 / 1e-30));
}

TEST(Invert, NanDeterminantPassesAndYieldsNan) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The determinant is NaN, and every comparison with NaN is false, so the singular check does not
  // stop it.
  const Mat3 m = {{nan, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  Mat3 out;
  invert(m, out);
  EXPECT_TRUE(std::isnan(out[1][1]));
}

TEST(InvertDeathTest, SingularMatrixIsFatalAt592) {
  // Product of the diagonal: 1e-10 * 1e-10 * 1e-11 = 1e-31, below the accepted 1e-30.
  const Mat3 tiny = {{1e-10, 0, 0}, {0, 1e-10, 0}, {0, 0, 1e-11}};  // det about 1e-31
  Mat3 out;
  EXPECT_FATAL(invert(tiny, out), 255,
               "\nERROR  durezuzir : cvutil : line 592 : \nDeterminant of matrix is zero.\n");
  const Mat3 zero = {};
  EXPECT_FATAL(invert(zero, out), 255, "cvutil : line 592 : ");
}

TEST(InvertDeathTest, SameMatrixAsOutputIsFatalAt585) {
  Mat3 m = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  // The same array is passed as input and output.
  EXPECT_FATAL(invert(m, m), 255,
               "\nERROR  durezuzir : cvutil : line 585 : \ninvert - Result matrix overlaps input\n");
  // Overlap is found before the determinant: a singular matrix still reports 585.
  Mat3 zero = {};
  EXPECT_FATAL(invert(zero, zero), 255, "line 585 : ");
}

TEST(AllFinite, EveryNonFiniteKindInEveryPlaceFails) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double max = std::numeric_limits<double>::max();
  // The largest doubles and the smallest denormal are still finite; a count of zero checks nothing
  // and gives true.
  const double finite[4] = {-max, 0.0, std::numeric_limits<double>::denorm_min(), max};
  EXPECT_TRUE(all_finite(finite, 4));
  EXPECT_TRUE(all_finite(finite, 0));
  for (const double bad : {inf, -inf, nan, -nan}) {
    for (int k = 0; k < 3; k++) {
      SCOPED_TRACE(testing::Message() << bad << " at " << k);
      double v[4] = {1, 2, 3, bad};  // the value past n is never looked at
      EXPECT_TRUE(all_finite(v, 3));
      v[k] = bad;
      // Each kind of non-finite value is tried at each of the three positions counted.
      EXPECT_FALSE(all_finite(v, 3));
    }
  }
}

TEST(VectorProducts, MagnitudeAndDot) {
  const double v[3] = {3, 4, 12};
  // 9 + 16 + 144 = 169, whose root 13 is exact.
  EXPECT_EQ(get_magnitude(v), 13.0);
  const double a[3] = {1, 2, 3};
  const double b[3] = {-4, 5, 0.5};
  // -4 + 10 + 1.5 = 7.5.
  EXPECT_EQ(get_dot(a, b), 7.5);
}

TEST(VectorProducts, SumOrderIsFixed) {
  // (1e16 - 1e16) + 1 is 1, where 1e16 + (-1e16 + 1) would round to 0: sums run left to right.
  const double a[3] = {1e16, -1e16, 1};
  const double ones[3] = {1, 1, 1};
  EXPECT_EQ(get_dot(a, ones), 1.0);
  const Mat3 m = {{1e16, -1e16, 1}, {0, 0, 0}, {0, 0, 0}};
  double out[3];
  mat_vec_mul(m, ones, out);
  EXPECT_EQ(out[0], 1.0);
}

TEST(MatVecMul, OutputMayBeTheInput) {
  const Mat3 m = {{1, 2, 3}, {4, 5, 6}, {7, 8, 10}};
  double v[3] = {1, -1, 2};
  double separate[3];
  mat_vec_mul(m, v, separate);
  // Rows times (1, -1, 2): 1 - 2 + 6 = 5, 4 - 5 + 12 = 11, 7 - 8 + 20 = 19.
  EXPECT_EQ(separate[0], 5.0);
  EXPECT_EQ(separate[1], 11.0);
  EXPECT_EQ(separate[2], 19.0);
  // With out and v the same array, every element must still be computed from the old vector to
  // match the separate result.
  mat_vec_mul(m, v, v);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(v[i], separate[i]);
}

TEST(MatVecMul, ManyVectorsInPlaceAndNonPositiveCounts) {
  const Mat3 m = {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}};  // cyclic shift
  double vs[2][3] = {{1, 2, 3}, {4, 5, 6}};
  // This matrix gives out[i] = v[(i + 1) % 3], so {1,2,3} becomes {2,3,1}, also when input and
  // output are the same.
  mat_vec_mul_n(m, vs, vs, 2);
  const double want[2][3] = {{2, 3, 1}, {5, 6, 4}};
  for (int k = 0; k < 2; ++k) {
    for (int i = 0; i < 3; ++i) EXPECT_EQ(vs[k][i], want[k][i]);
  }
  double out[1][3] = {{9, 9, 9}};
  for (int n : {0, -1}) {
    // Counts of zero and below must leave the output as it was.
    mat_vec_mul_n(m, vs, out, n);
    EXPECT_EQ(out[0][0], 9.0);
    EXPECT_EQ(out[0][2], 9.0);
  }
}

TEST(Transpose, BothFormsSwapAcrossTheDiagonal) {
  Mat3 m = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
  const Mat3 t = {{1, 4, 7}, {2, 5, 8}, {3, 6, 9}};
  const Mat3 orig = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
  transpose_matrix(m);
  expect_mat_eq(m, t);
  transpose_matrix(m);
  expect_mat_eq(m, orig);

  // Rows anywhere in memory, given by pointers.
  double r0[3] = {1, 2, 3}, r1[3] = {4, 5, 6}, r2[3] = {7, 8, 9};
  double* rows[3] = {r2, r0, r1};  // matrix {{7,8,9},{1,2,3},{4,5,6}}
  // The matrix {{7,8,9},{1,2,3},{4,5,6}} transposes to {{7,1,4},{8,2,5},{9,3,6}}, written through
  // the row pointers in their given order.
  transpose_matrix(rows, 3);
  EXPECT_EQ(rows[0][1], 1.0);
  EXPECT_EQ(rows[1][0], 8.0);
  EXPECT_EQ(rows[2][0], 9.0);
  EXPECT_EQ(rows[0][2], 4.0);
  EXPECT_EQ(rows[1][1], 2.0);

  double one = 5;
  double* single[1] = {&one};
  transpose_matrix(single, 1);
  // An order of one has nothing to swap and zero has no elements, so the value stays 5.
  transpose_matrix(single, 0);
  EXPECT_EQ(one, 5.0);
}

TEST(MatMatMul, SquareProductOfOrderN) {
  double a0[2] = {1, 2}, a1[2] = {3, 4};
  double b0[2] = {5, 6}, b1[2] = {7, 8};
  double c0[2] = {-1, -1}, c1[2] = {-1, -1};
  double* a[2] = {a0, a1};
  double* b[2] = {b0, b1};
  double* c[2] = {c0, c1};
  // {{1,2},{3,4}} times {{5,6},{7,8}} = {{19,22},{43,50}}.
  mat_mat_mul_nxn(a, b, c, 2);
  EXPECT_EQ(c0[0], 19.0);
  EXPECT_EQ(c0[1], 22.0);
  EXPECT_EQ(c1[0], 43.0);
  EXPECT_EQ(c1[1], 50.0);

  // A squared is {{7,10},{15,22}}.
  mat_mat_mul_nxn(a, a, c, 2);  // A may be given twice
  EXPECT_EQ(c0[0], 7.0);
  EXPECT_EQ(c1[1], 22.0);

  double x = 3, y = -2.5, z = 99;
  double* px[1] = {&x};
  double* py[1] = {&y};
  double* pz[1] = {&z};
  mat_mat_mul_nxn(px, py, pz, 0);
  EXPECT_EQ(z, 99.0);
  mat_mat_mul_nxn(px, py, pz, 1);
  // Order zero leaves z as it was; order one gives 3 * -2.5 = -7.5.
  EXPECT_EQ(z, -7.5);
}

TEST(Anint, RoundsHalvesAwayFromZero) {
  struct Case {
    double x, want;
  } const cases[] = {
      {2.5, 3},      {-2.5, -3},         {0.5, 1},       {-0.5, -1},         {0.49, 0},
      {1.4999999, 1}, {-1.4999999, -1},  {7.0, 7},       {2147483646.5, 2147483647.0},
      {-2147483647.5, -2147483648.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(anint(c.x), c.want);
  }
}

TEST(Anint, ZeroComesBackPositive) {
  // Rounding -0.0, or a small negative such as -0.3, must give +0.0, not -0.0.
  EXPECT_FALSE(std::signbit(anint(0.0)));
  EXPECT_FALSE(std::signbit(anint(-0.0)));
  EXPECT_FALSE(std::signbit(anint(-0.3)));
}

TEST(Anint, OutsideTheIntRangeAndNanAreDefined) {
  struct Case {
    double x, want;
  } const cases[] = {
      {2147483647.5, 2147483648.0},  {-2147483648.5, -2147483649.0}, {1e12 + 0.5, 1e12 + 1},
      {-1e12 - 0.5, -1e12 - 1},     {1e300, 1e300},                  {-1e300, -1e300},
      {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(anint(c.x), c.want);
  }
  EXPECT_TRUE(std::isnan(anint(std::numeric_limits<double>::quiet_NaN())));
}

}  // namespace
