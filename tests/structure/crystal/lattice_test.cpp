/*
 * Tests the cell handling of FileIO. set_cell_with_lattice and cell_cell6_to_latt3x3 turn six cell
 * parameters into latt3x3 and its inverse latt3x3_inv, which the coordinate conversions and
 * check_cell then use. Several checks pin exact bits rather than tolerances, such as the small
 * terms above the diagonal for right angles and the equality of wrap_displacement_full with a
 * stepping loop. A change in the order of arithmetic therefore shows up here. The death tests
 * expect check_cell to end the process with status 255 and a message naming the file for each kind
 * of broken cell.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "cell_fixture.h"
#include "death.h"
#include "fileio.h"

using namespace durezuzir;

namespace {

// Prints with %g, which keeps six significant digits, so the string comparisons below pin a value
// to six digits.
std::string g9(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

TEST(Lattice, RightAnglesCarryTheSmallTermsOfThisPi) {
  FileIO io;
  set_cell_with_lattice(io, 10, 11, 12, 90, 90, 90);
  // Columns are the cell vectors; entries below the diagonal are exactly zero.
  EXPECT_EQ(io.latt3x3[0][0], 10.0);
  EXPECT_EQ(io.latt3x3[1][1], 11.0);
  EXPECT_EQ(io.latt3x3[2][2], 12.0);
  EXPECT_EQ(io.latt3x3[1][0], 0.0);
  EXPECT_EQ(io.latt3x3[2][0], 0.0);
  EXPECT_EQ(io.latt3x3[2][1], 0.0);
  // Above the diagonal, each entry is not zero but the length of its column times about
  // -3.49148e-15. For b = 11 that gives -3.84063e-14, and for c = 12 it gives -4.18978e-14.
  EXPECT_EQ(g9(io.latt3x3[0][1]), "-3.84063e-14");
  EXPECT_EQ(g9(io.latt3x3[0][2]), "-4.18978e-14");
  EXPECT_EQ(g9(io.latt3x3[1][2]), "-4.18978e-14");

  set_cell_with_lattice(io, 10, 10, 10, 90, 90, 90);
  EXPECT_EQ(g9(io.latt3x3[0][1]), "-3.49148e-14");
  EXPECT_EQ(g9(io.latt3x3[0][2]), "-3.49148e-14");
  EXPECT_EQ(g9(io.latt3x3[1][2]), "-3.49148e-14");
  for (int k = 0; k < 3; k++) EXPECT_DOUBLE_EQ(io.latt3x3_inv[k][k], 0.1);
  // For the 10 cube, each off-diagonal inverse term is the matrix term -3.49148e-14 divided by 10
  // × 10 with its sign turned, which gives 3.49148e-16.
  EXPECT_EQ(g9(io.latt3x3_inv[0][1]), "3.49148e-16");
  EXPECT_EQ(g9(io.latt3x3_inv[1][2]), "3.49148e-16");
  EXPECT_NEAR(io.latt3x3_inv[0][2], 3.49e-16, 0.01e-16);
}

TEST(Lattice, OutputArrayAndMemberBothReceiveTheMatrix) {
  FileIO io;
  const double cell[6] = {5, 6, 7, 80, 95, 120};
  double out[3][3];
  // Writes the given array and also fills latt3x3 and latt3x3_inv, which the loops below read.
  io.cell_cell6_to_latt3x3(cell, out);
  for (int r = 0; r < 3; r++) {
    for (int k = 0; k < 3; k++) EXPECT_EQ(out[r][k], io.latt3x3[r][k]);
  }
  // gamma = 120 degrees: cos differs from -0.5 in the fifteenth decimal because of this pi.
  const double cg = out[0][1] / 6.0;
  EXPECT_NE(cg, -0.5);
  EXPECT_NEAR(cg, -0.500000000000004, 1e-15);
  // The inverse undoes the matrix.
  for (int r = 0; r < 3; r++) {
    for (int k = 0; k < 3; k++) {
      double sum = 0.0;
      for (int j = 0; j < 3; j++) sum += io.latt3x3_inv[r][j] * io.latt3x3[j][k];
      // The tolerance 1e-14 allows for rounding in the three products summed per entry.
      EXPECT_NEAR(sum, r == k ? 1.0 : 0.0, 1e-14);
    }
  }
}

TEST(Lattice, TriclinicCellHasTheRightLengthsAndAngles) {
  FileIO io;
  set_cell_with_lattice(io, 7.5, 8.25, 9.0, 75, 85, 100);
  double a[3], b[3], c[3];
  // The lengths and pairwise angles of the returned vectors must give back the six parameters:
  // alpha lies between b and c, beta between a and c, and gamma between a and b.
  io.get_cif_lattice_vectors(a, b, c);
  auto len = [](const double* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); };
  auto angle = [&](const double* u, const double* v) {
    return std::acos((u[0] * v[0] + u[1] * v[1] + u[2] * v[2]) / (len(u) * len(v))) * 180.0 /
           M_PI;
  };
  EXPECT_NEAR(len(a), 7.5, 1e-12);
  EXPECT_NEAR(len(b), 8.25, 1e-12);
  EXPECT_NEAR(len(c), 9.0, 1e-12);
  EXPECT_NEAR(angle(b, c), 75, 1e-9);
  EXPECT_NEAR(angle(a, c), 85, 1e-9);
  EXPECT_NEAR(angle(a, b), 100, 1e-9);
}

TEST(Lattice, ConversionsRoundTripInPlace) {
  FileIO io;
  set_cell_with_lattice(io, 7.5, 8.25, 9.0, 75, 85, 100);
  const double f[3] = {0.125, -0.75, 1.5};
  double v[3] = {f[0], f[1], f[2]};
  // In place: source and destination are the same array, and the round trip below passes only if
  // no input is overwritten before it is used.
  io.coord_f2c(v, v);
  // The products of row 0 are summed as (x + y) + z, so the exact comparison also pins that
  // grouping; another grouping could differ in the last bit.
  double expect0 = (io.latt3x3[0][0] * f[0] + io.latt3x3[0][1] * f[1]) + io.latt3x3[0][2] * f[2];
  EXPECT_EQ(v[0], expect0);
  io.coord_c2f(v, v);
  for (int k = 0; k < 3; k++) EXPECT_NEAR(v[k], f[k], 1e-14);

  double x = f[0], y = f[1], z = f[2];
  // The overload taking three references must give the same bits as the array overload.
  io.coord_f2c(x, y, z);
  double p[3];
  io.coord_f2c(f, p);
  EXPECT_EQ(x, p[0]);
  EXPECT_EQ(y, p[1]);
  EXPECT_EQ(z, p[2]);
  io.coord_c2f(x, y, z);
  EXPECT_NEAR(x, f[0], 1e-14);
  EXPECT_NEAR(y, f[1], 1e-14);
  EXPECT_NEAR(z, f[2], 1e-14);
}

TEST(Lattice, SetCellLatticeStoresParametersOnly) {
  FileIO io;
  set_cell_with_lattice(io, 10, 10, 10, 90, 90, 90);
  const double abc[3] = {4, 5, 6};
  // Only cell_latt changes; latt3x3 keeps the 10 of the earlier cube, so the matrix is rebuilt
  // only by an explicit call.
  io.set_cell_lattice(abc, 70, 80, 100);
  const double want[6] = {4, 5, 6, 70, 80, 100};
  for (int i = 0; i < 6; i++) EXPECT_EQ(io.cell_latt[i], want[i]);
  EXPECT_EQ(io.latt3x3[0][0], 10.0);
}

TEST(Wrapping, PositionAndDisplacementRulesTakeOneStep) {
  FileIO io;
  const struct {
    double in, position, displacement;
  } cases[] = {
      {-0.25, 0.75, -0.25}, {1.0, 0.0, 0.0},  {1.25, 0.25, 0.25}, {0.999, 0.999, -0.001},
      {-1.5, -0.5, -0.5},   {2.5, 1.5, 1.5},  {0.75, 0.75, -0.25}, {-0.75, 0.25, 0.25},
      {0.5, 0.5, 0.5},      {-0.5, 0.5, -0.5}, {1.8, 0.8, 0.8},   {0.0, 0.0, 0.0},
  };
  // Each rule takes at most one step of 1. Positions go toward [0, 1), so -0.25 → 0.75 and 1.0 →
  // 0, but -1.5 → -0.5 and 2.5 → 1.5. Displacements go toward [-0.5, 0.5], so 0.999 → -0.001 and
  // 1.8 → 0.8, while ±0.5 stay.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    double p[3] = {c.in, c.in, c.in};
    io.PBC_scaled_x_wrap(p);
    // The middle 0.1 must stay as it is, which shows that each component is wrapped on its own.
    double d[3] = {c.in, 0.1, c.in};
    io.PBC_scaled_disp_wrap(d);
    for (int k = 0; k < 3; k++) EXPECT_DOUBLE_EQ(p[k], c.position);
    EXPECT_DOUBLE_EQ(d[0], c.displacement);
    EXPECT_DOUBLE_EQ(d[1], 0.1);
    EXPECT_DOUBLE_EQ(d[2], c.displacement);
  }
  // NaN passes both rules unchanged, since every comparison with NaN is false and no step is
  // taken.
  double nan3[3] = {NAN, NAN, NAN};
  io.PBC_scaled_x_wrap(nan3);
  EXPECT_TRUE(std::isnan(nan3[0]));
  io.PBC_scaled_disp_wrap(nan3);
  EXPECT_TRUE(std::isnan(nan3[2]));
}

// The rule of the bond searches, written as the loop that defines it.
double full_wrap_by_steps(double v) {
  while (v > 0.5) v -= 1.0;
  while (v < -0.5) v += 1.0;
  return v;
}

TEST(Wrapping, FullDisplacementWrapEqualsRepeatedStepsBitForBit) {
  const double values[] = {0.5,     -0.5,   0.5000000001, -0.5000000001, 1.5,   -1.5,
                           2.5,     -2.5,   0.96,         -0.96,         1.0,   -1.0,
                           3.25,    -7.75,  123.456,      -98.7654321,   1e-17, 0.9999999999999999,
                           1000.49, -1000.51, 65536.75, -65536.25};
  for (double v : values) {
    SCOPED_TRACE(v);
    const double got = FileIO::wrap_displacement_full(v);
    const double want = full_wrap_by_steps(v);
    EXPECT_EQ(got, want);
    EXPECT_EQ(std::signbit(got), std::signbit(want));
  }
  // 8001 values spaced 0.0137 apart across ±54.8 reach many fractions that the fixed list misses.
  for (int i = -4000; i <= 4000; i++) {
    const double v = i * 0.0137;
    ASSERT_EQ(FileIO::wrap_displacement_full(v), full_wrap_by_steps(v)) << v;
  }
}

// 1e300 - 1.0 rounds back to 1e300 and the infinities never change, so the stepping loop could not
// finish on these values. wrap_displacement_full instead returns 0 for a whole 1e300 and NaN for
// the infinities and NaN.
TEST(Wrapping, FullDisplacementWrapNeverStalls) {
  EXPECT_EQ(FileIO::wrap_displacement_full(1e300), 0.0);
  EXPECT_EQ(FileIO::wrap_displacement_full(-1e300), 0.0);
  EXPECT_TRUE(std::isnan(FileIO::wrap_displacement_full(INFINITY)));
  EXPECT_TRUE(std::isnan(FileIO::wrap_displacement_full(-INFINITY)));
  EXPECT_TRUE(std::isnan(FileIO::wrap_displacement_full(NAN)));
  const double big = FileIO::wrap_displacement_full(9007199254740991.0);  // 2^53 - 1
  EXPECT_GE(big, -0.5);
  EXPECT_LE(big, 0.5);
}

TEST(Lattice, BrokenCellsGiveNonFiniteEntriesWithoutTrapping) {
  FileIO io;
  // set_cell_with_lattice does not reject such parameters; the non-finite entries stay in the
  // matrices, and check_cell is what rejects these cells.
  set_cell_with_lattice(io, 10, 10, 10, 90, 90, 0);  // sin(gamma) = 0
  EXPECT_FALSE(std::isfinite(io.latt3x3[1][2]));
  set_cell_with_lattice(io, 0, 10, 10, 90, 90, 90);  // a = 0
  EXPECT_FALSE(std::isfinite(io.latt3x3_inv[0][0]));
  set_cell_with_lattice(io, 10, 10, 10, 10, 10, 100);  // angles that cannot close a cell
  EXPECT_TRUE(std::isnan(io.latt3x3[2][2]));
}

TEST(CheckCell, AValidCellPasses) {
  FileIO io;
  set_cell_with_lattice(io, 10, 11, 12, 90, 100, 120);
  io.check_cell("ok.cif");
  set_cell_with_lattice(io, 3, 4, 5, 60, 60, 60);  // a tight but closing cell
  io.check_cell("ok.cif");
  // A tiny cell that still inverts (determinant 1e-27).
  set_cell_with_lattice(io, 1e-9, 1e-9, 1e-9, 90, 90, 90);
  io.check_cell("ok.cif");
  // Reaching this line shows that none of the three check_cell calls ended the process.
  SUCCEED();
}

TEST(CheckCellDeathTest, BrokenCellsAreFatalAndNameTheFile) {
  // Infinity and NaN enter as parameters. A finite but huge c with gamma 30 instead overflows
  // while the matrix is built and gets its own message.
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double cell[6];
    const char* regex;
  } cases[] = {
      {{0, 10, 10, 90, 90, 90}, "line 5002 .*broken.cif.*cell length a = 0 is not above 0"},
      {{10, -2, 10, 90, 90, 90}, "line 5002 .*cell length b = -2 is not above 0"},
      {{10, 10, 10, 0, 90, 90}, "line 5003 .*cell angle alpha = 0 is outside"},
      {{10, 10, 10, 90, 180, 90}, "line 5003 .*cell angle beta = 180 is outside"},
      {{10, 10, 10, 90, 90, -30}, "line 5003 .*cell angle gamma = -30"},
      {{10, 10, 10, 10, 10, 100}, "line 5004 .*alpha = 10, beta = 10, gamma = 100 cannot close"},
      {{10, 10, 10, 120, 120, 120}, "line 5004 .*cannot close a cell"},
      {{NAN, 10, 10, 90, 90, 90}, "line 5001 .*cell parameter a is not a finite number"},
      {{10, 10, inf, 90, 90, 90}, "line 5001 .*cell parameter c is not a finite number"},
      {{1, 1, 1e308, 90, 90, 30}, "line 5005 .*non-finite entry"},
      // Finite matrices whose determinant is below the bound of invert.
      {{1e-11, 1e-11, 1e-11, 90, 90, 90},
       "line 5006 .*broken.cif\": the lattice matrix has the determinant 1e-33, below 1e-30"},
      {{1e-99, 1e-99, 1e-99, 90, 90, 90}, "line 5006 .*determinant 1e-297, below"},
      {{1e-10, 1e-10, 1e-10, 90, 90, 1e-6}, "line 5006 .*cannot be inverted"},
  };
  // The cases show the determinant bound of 1e-30: a cube of side 1e-11 has 1e-33 and fails, while
  // the 1e-9 cube of the passing test has 1e-27.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.regex);
    FileIO io;
    // The parameters go straight into cell_latt and the matrix is built from them, so check_cell
    // sees the broken values as stored.
    for (int i = 0; i < 6; i++) io.cell_latt[i] = c.cell[i];
    io.cell_cell6_to_latt3x3(io.cell_latt, io.latt3x3);
    EXPECT_FATAL(io.check_cell("dir/broken.cif"), 255, c.regex);
  }
}

}  // namespace
