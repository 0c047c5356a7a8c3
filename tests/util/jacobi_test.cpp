/*
 * Tests jacobi_nr, which diagonalises a symmetric matrix of order one to three stored in 3×3
 * arrays, and eigsrt_nr, which sorts eigenvalues in descending order together with their vector
 * columns. jacobi_nr reads the diagonal and upper triangle, zeroes the upper triangle as it
 * rotates, and writes eigenvalues to d and eigenvectors as the columns of v, sorted, with the
 * number of rotations. Checks cover exact small cases, eigen-equations and orthonormality within
 * kRoundoff, orders outside one to three, and a NaN input that never converges.
 */
#include "util/jacobi.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>

namespace {

constexpr double kRoundoff = 1e-12;  // tolerance for eigen-equations of O(1) matrices

TEST(JacobiNr, TwoByTwoNeedsOneRotation) {
  // [[2,1],[1,2]] has eigenvalues 3 and 1 with vectors (1,1)/√2 and (1,-1)/√2; a single rotation
  // clears the only off-diagonal element.
  double a[3][3] = {{2, 1, 0}, {1, 2, 0}, {0, 0, 0}};
  double d[2] = {0, 0};
  double v[3][3];
  int rotations = -1;
  jacobi_nr(a, 2, d, v, rotations);
  EXPECT_EQ(rotations, 1);
  EXPECT_EQ(d[0], 3.0);
  EXPECT_EQ(d[1], 1.0);
  const double r = std::sqrt(0.5);
  EXPECT_NEAR(v[0][0], r, 1e-15);
  EXPECT_NEAR(v[0][1], r, 1e-15);
  EXPECT_NEAR(v[1][0], r, 1e-15);
  EXPECT_NEAR(v[1][1], -r, 1e-15);
  // The upper triangle is zeroed; diagonal and lower triangle stay.
  EXPECT_EQ(a[0][1], 0.0);
  // The lower triangle and the diagonal keep their input values; the eigenvalues are found only in
  // d.
  EXPECT_EQ(a[1][0], 1.0);
  EXPECT_EQ(a[0][0], 2.0);
  EXPECT_EQ(a[1][1], 2.0);
}

TEST(JacobiNr, GeneralMatrixReadsOnlyDiagonalAndUpperTriangle) {
  const double sym[3][3] = {{4, -2, 1}, {-2, 3, 0.5}, {1, 0.5, -1}};
  // The lower triangle holds values that must not be read.
  double a[3][3] = {{4, -2, 1}, {99, 3, 0.5}, {-77, 55, -1}};
  double d[3];
  double v[3][3];
  int rotations = 0;
  jacobi_nr(a, 3, d, v, rotations);
  EXPECT_GT(rotations, 0);
  EXPECT_GE(d[0], d[1]);
  EXPECT_GE(d[1], d[2]);
  // The trace 4 + 3 - 1 = 6 equals the sum of the eigenvalues.
  EXPECT_NEAR(d[0] + d[1] + d[2], 6.0, kRoundoff);  // trace
  for (int k = 0; k < 3; k++) {
    SCOPED_TRACE("eigenpair " + std::to_string(k));
    for (int i = 0; i < 3; i++) {
      double av = 0.0;
      // A·v is computed with the symmetric matrix sym, because a holds different values below the
      // diagonal.
      for (int j = 0; j < 3; j++) av += sym[i][j] * v[j][k];
      EXPECT_NEAR(av, d[k] * v[i][k], kRoundoff);
    }
    for (int m = 0; m < 3; m++) {
      double dot = 0.0;
      for (int i = 0; i < 3; i++) dot += v[i][k] * v[i][m];
      EXPECT_NEAR(dot, k == m ? 1.0 : 0.0, kRoundoff);
    }
  }
  EXPECT_EQ(a[0][1], 0.0);
  EXPECT_EQ(a[0][2], 0.0);
  EXPECT_EQ(a[1][2], 0.0);
  EXPECT_EQ(a[1][0], 99.0);
  EXPECT_EQ(a[2][0], -77.0);
  EXPECT_EQ(a[2][1], 55.0);
  EXPECT_EQ(a[0][0], 4.0);
}

TEST(JacobiNr, DiagonalMatricesNeedNoRotation) {
  struct Case {
    int n;
    double diagonal[3];
    double sorted[3];
    int column_of[3];  // the identity column that ends at each position
  };
  // For diagonal {2,2,1} the tied 2s come out as columns 1 then 0: the later of two equal values
  // is placed first, as in the eigsrt_nr tie test.
  const Case cases[] = {
      {1, {-5, 0, 0}, {-5, 0, 0}, {0, 0, 0}},
      {2, {1, 2, 0}, {2, 1, 0}, {1, 0, 0}},
      {3, {1, 3, 2}, {3, 2, 1}, {1, 2, 0}},
      {3, {2, 2, 1}, {2, 2, 1}, {1, 0, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("n " + std::to_string(c.n) + ", first " + std::to_string(c.diagonal[0]));
    double a[3][3] = {};
    for (int i = 0; i < c.n; i++) a[i][i] = c.diagonal[i];
    double d[3];
    double v[3][3];
    int rotations = -1;
    jacobi_nr(a, c.n, d, v, rotations);
    EXPECT_EQ(rotations, 0);
    for (int k = 0; k < c.n; k++) {
      EXPECT_EQ(d[k], c.sorted[k]);
      for (int r = 0; r < c.n; r++) EXPECT_EQ(v[r][k], r == c.column_of[k] ? 1.0 : 0.0);
    }
  }
}

TEST(JacobiNr, OrderOutsideOneToThreeOnlyClearsTheRotationCount) {
  // Rows hold three doubles: an order above 3 would address rows and columns that do not exist.
  for (int n : {0, -2, INT_MIN, 4, 100, INT_MAX}) {
    SCOPED_TRACE("n " + std::to_string(n));
    const double a0[3][3] = {{1, 2, 3}, {2, 5, 6}, {3, 6, 9}};
    double a[3][3] = {{1, 2, 3}, {2, 5, 6}, {3, 6, 9}};
    double d[3] = {-1, -1, -1};
    double v[3][3] = {{-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}};
    int rotations = 7;
    testing::internal::CaptureStdout();
    jacobi_nr(a, n, d, v, rotations);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(rotations, 0);
    for (int i = 0; i < 3; i++) {
      EXPECT_EQ(d[i], -1.0);
      for (int j = 0; j < 3; j++) {
        EXPECT_EQ(v[i][j], -1.0);
        EXPECT_EQ(a[i][j], a0[i][j]);
      }
    }
  }
}

TEST(JacobiNr, NotANumberNeverConvergesAndLeavesResultsUnsorted) {
  // NaN at a[0][1] never compares below a threshold, so the sweeps run out; the message is
  // printed, rotations reads 0, d holds the diagonal in input order {1, 2} and v stays the
  // identity.
  double a[3][3] = {{1, std::numeric_limits<double>::quiet_NaN(), 0}, {0, 2, 0}, {0, 0, 0}};
  double d[2];
  double v[3][3];
  int rotations = -1;
  testing::internal::CaptureStdout();
  jacobi_nr(a, 2, d, v, rotations);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "ERROR: Too many iterations in routine jacobi\n");
  EXPECT_EQ(rotations, 0);
  EXPECT_EQ(d[0], 1.0);
  EXPECT_EQ(d[1], 2.0);
  EXPECT_EQ(v[0][0], 1.0);
  EXPECT_EQ(v[0][1], 0.0);
}

TEST(EigsrtNr, DescendingWithLaterTieFirst) {
  // Equal eigenvalues at positions 1 and 2 swap, so v's columns end up in the order 2, 1, 0.
  double d[3] = {1, 3, 3};
  double v[3][3] = {{0, 1, 2}, {10, 11, 12}, {20, 21, 22}};
  eigsrt_nr(d, v, 3);
  EXPECT_EQ(d[0], 3.0);
  EXPECT_EQ(d[1], 3.0);
  EXPECT_EQ(d[2], 1.0);
  for (int r = 0; r < 3; r++) {
    SCOPED_TRACE("row " + std::to_string(r));
    EXPECT_EQ(v[r][0], 10.0 * r + 2);
    EXPECT_EQ(v[r][1], 10.0 * r + 1);
    EXPECT_EQ(v[r][2], 10.0 * r + 0);
  }
}

TEST(EigsrtNr, NullVectorsSortsValuesAlone) {
  double d[3] = {-1, 5, 2};
  // With a null v only d is sorted, and a single value stays as it is.
  eigsrt_nr(d, nullptr, 3);
  EXPECT_EQ(d[0], 5.0);
  EXPECT_EQ(d[1], 2.0);
  EXPECT_EQ(d[2], -1.0);
  double one[1] = {4};
  eigsrt_nr(one, nullptr, 1);
  EXPECT_EQ(one[0], 4.0);
}

TEST(EigsrtNr, OrderAboveThreeTouchesNothing) {
  for (int n : {4, 100, INT_MAX}) {
    SCOPED_TRACE("n " + std::to_string(n));
    double d[3] = {1, 2, 3};
    double v[3][3] = {{0, 1, 2}, {10, 11, 12}, {20, 21, 22}};
    // For n above 3 neither form moves anything, with or without vectors.
    eigsrt_nr(d, v, n);
    eigsrt_nr(d, nullptr, n);
    for (int i = 0; i < 3; i++) {
      EXPECT_EQ(d[i], i + 1.0);
      for (int r = 0; r < 3; r++) EXPECT_EQ(v[r][i], 10.0 * r + i);
    }
  }
}

}  // namespace
