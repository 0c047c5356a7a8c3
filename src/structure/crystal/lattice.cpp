// Cell parameters to the lattice matrix and its inverse, frame conversions, periodic wrapping.
#include <cmath>
#include <limits>
#include <string>

#include "crystal/cell_angle_pi.h"
#include "fileio.h"
#include "util/fatal.h"
#include "util/text_format.h"
#include "util/vec3.h"
#include "util/vector_matrix.h"

using namespace durezuzir;

namespace {

// Cosines and sine of one cell, and the two terms under the square root of the c column.
struct CellTrig {
  // ca, cb and cg are the cosines of alpha, beta and gamma (cell[3], cell[4] and cell[5], in
  // degrees); sg is the sine of gamma, the divisor of the c column.
  double ca, cb, cg, sg;
  double t, u;  // t + u is the squared height factor of c; not above 0: no cell
};

double degrees_to_radians(double degrees) { return (kCellAnglePi * degrees) / 180.0; }

CellTrig cell_trig(const double* cell) {
  CellTrig g;
  g.ca = std::cos(degrees_to_radians(cell[3]));
  g.cb = std::cos(degrees_to_radians(cell[4]));
  g.cg = std::cos(degrees_to_radians(cell[5]));
  g.sg = std::sin(degrees_to_radians(cell[5]));
  // t + u is 1 - ca² - cb² - cg² + 2 ca cb cg. With all angles at 90 the cosines are about 0, so t
  // is about 1, u about 0 and the height factor of c about 1.
  g.t = ((1.0 - g.ca * g.ca) - g.cb * g.cb) - g.cg * g.cg;
  g.u = g.cg * (g.cb * (g.ca + g.ca));
  return g;
}

// num / den with the IEEE result, but a zero divisor never reaches the division (no UB).
double divide(double num, double den) {
  // A zero divisor gives NaN when the numerator is 0 or NaN, else an infinity signed by both sign
  // bits: divide(-2.0, 0.0) and divide(2.0, -0.0) both give minus infinity.
  if (den != 0.0) return num / den;
  if (num == 0.0 || std::isnan(num)) return std::numeric_limits<double>::quiet_NaN();
  const bool negative = std::signbit(num) != std::signbit(den);
  return negative ? -std::numeric_limits<double>::infinity()
                  : std::numeric_limits<double>::infinity();
}

bool all_entries_finite(const double m[3][3]) {
  return all_finite(m[0], 3) && all_finite(m[1], 3) && all_finite(m[2], 3);
}

// x, y, z replaced by m times them.
void transform_in_place(const double m[3][3], double& x, double& y, double& z) {
  const Vec3 v = mul(m, {x, y, z});
  x = v.x;
  y = v.y;
  z = v.z;
}

const char* const kCellNames[6] = {"a", "b", "c", "alpha", "beta", "gamma"};

[[noreturn]] void bad_cell(const FatalPlace& place, const std::string& problem,
                          const std::string& path) {
  fatal_error(place, "Invalid cell in file \"" + path + "\": " + problem + "\n");
}

}  // namespace

void FileIO::cell_cell6_to_latt3x3(const double* cell, double latt[3][3]) {
  const double a = cell[0];
  const double b = cell[1];
  const double c = cell[2];
  const CellTrig g = cell_trig(cell);
  // Where sg is 0, s is infinite and the two entries it scales become non-finite.
  const double s = divide(c, g.sg);
  double m[3][3];
  // a lies along x, b lies in the xy-plane at angle gamma to a, and c fills the third column, so
  // the matrix is upper triangular.
  m[0][0] = a;
  m[1][0] = 0.0;
  m[2][0] = 0.0;
  m[0][1] = b * g.cg;
  m[1][1] = b * g.sg;
  m[2][1] = 0.0;
  m[0][2] = c * g.cb;
  m[1][2] = (g.ca - g.cb * g.cg) * s;
  // Angles that cannot close a cell make t + u negative and this entry NaN.
  m[2][2] = std::sqrt(g.t + g.u) * s;
  // Both outputs get the same values from the local m, which the inverse below also reads, so latt
  // may be latt3x3 itself.
  for (int r = 0; r < 3; r++) {
    for (int k = 0; k < 3; k++) {
      latt[r][k] = m[r][k];
      latt3x3[r][k] = m[r][k];
    }
  }
  // Inverse by back substitution on the upper-triangular matrix.
  const double p = divide(divide(m[0][1], m[0][0]), m[1][1]);
  const double q = divide(divide(m[1][2], m[1][1]), m[2][2]);
  const double r = divide(divide(m[0][2], m[0][0]) - p * m[1][2], m[2][2]);
  latt3x3_inv[0][0] = divide(1.0, m[0][0]);
  latt3x3_inv[0][1] = -p;
  latt3x3_inv[0][2] = -r;
  latt3x3_inv[1][0] = 0.0;
  latt3x3_inv[1][1] = divide(1.0, m[1][1]);
  latt3x3_inv[1][2] = -q;
  latt3x3_inv[2][0] = 0.0;
  latt3x3_inv[2][1] = 0.0;
  latt3x3_inv[2][2] = divide(1.0, m[2][2]);
}

// The checks run in this order and the first failure ends the run, so each later check may assume
// the earlier ones passed. The matrices checked are the ones cell_cell6_to_latt3x3 last built.
void FileIO::check_cell(const std::string& path) const {
  for (int i = 0; i < 6; i++) {
    if (!std::isfinite(cell_latt[i])) {
      bad_cell(place::kCellNotFinite,
               strprintf("cell parameter %s is not a finite number", kCellNames[i]), path);
    }
  }
  for (int i = 0; i < 3; i++) {
    if (!(cell_latt[i] > 0.0)) {
      bad_cell(place::kCellLength,
               strprintf("cell length %s = %g is not above 0", kCellNames[i], cell_latt[i]), path);
    }
  }
  for (int i = 3; i < 6; i++) {
    if (!(cell_latt[i] > 0.0 && cell_latt[i] < 180.0)) {
      bad_cell(place::kCellAngle,
               strprintf("cell angle %s = %g is outside the open range 0 to 180 degrees",
                         kCellNames[i], cell_latt[i]),
               path);
    }
  }
  const CellTrig g = cell_trig(cell_latt);
  // The cell closes only when the height factor of c is strictly positive. Angles 60, 60 and 170
  // make it negative, about -0.96.
  if (!(g.t + g.u > 0.0)) {
    bad_cell(place::kCellNotClosed,
             strprintf("cell angles alpha = %g, beta = %g, gamma = %g cannot close a cell",
                       cell_latt[3], cell_latt[4], cell_latt[5]),
             path);
  }
  if (!all_entries_finite(latt3x3) || !all_entries_finite(latt3x3_inv)) {
    bad_cell(place::kLatticeNotFinite, "the lattice matrix or its inverse has a non-finite entry",
             path);
  }
  // The same bound as invert, so that no later inversion stops without naming the file.
  const double d = det(latt3x3);
  if (std::fabs(d) < kInvertMinDeterminant) {
    bad_cell(place::kLatticeSingular,
             strprintf("the lattice matrix has the determinant %g, below %g: it cannot be inverted",
                       d, kInvertMinDeterminant),
             path);
  }
}

// Only cell_latt changes; latt3x3 and latt3x3_inv describe the old cell until
// cell_cell6_to_latt3x3 runs again.
void FileIO::set_cell_lattice(const double* abc, double alpha, double beta, double gamma) {
  cell_latt[0] = abc[0];
  cell_latt[1] = abc[1];
  cell_latt[2] = abc[2];
  cell_latt[3] = alpha;
  cell_latt[4] = beta;
  cell_latt[5] = gamma;
}

// Fractional to Cartesian uses the lattice matrix and coord_c2f uses the stored inverse, so both
// need a built cell.
void FileIO::coord_f2c(double& x, double& y, double& z) const {
  transform_in_place(latt3x3, x, y, z);
}

void FileIO::coord_c2f(double& x, double& y, double& z) const {
  transform_in_place(latt3x3_inv, x, y, z);
}

void FileIO::coord_f2c(const double* in, double* out) const {
  mat_vec_mul(latt3x3, in, out);
}

void FileIO::coord_c2f(const double* in, double* out) const {
  mat_vec_mul(latt3x3_inv, in, out);
}

// One step only: 1.3 gives 0.3 and -0.2 gives 0.8, but 2.5 gives 1.5, which is still outside [0,
// 1).
double FileIO::wrap_position_step(double v) {
  if (v < 0.0) return v + 1.0;
  if (v >= 1.0) return v - 1.0;
  return v;
}

// One step only: 0.7 gives -0.3, and 0.5 and -0.5 stay, but 1.7 gives 0.7, which is still above
// 0.5.
double FileIO::wrap_displacement_step(double v) {
  if (v > 0.5) return v - 1.0;
  if (v < -0.5) return v + 1.0;
  return v;
}

void FileIO::PBC_scaled_x_wrap(double* x) const {
  for (int k = 0; k < 3; k++) x[k] = wrap_position_step(x[k]);
}

void FileIO::PBC_scaled_disp_wrap(double* d) const {
  for (int k = 0; k < 3; k++) d[k] = wrap_displacement_step(d[k]);
}
