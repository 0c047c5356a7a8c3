#include "util/vector_matrix.h"

#include <cmath>

#include "util/fatal.h"
#include "util/text_format.h"

using namespace durezuzir;

namespace {

// Overlap message: function name.

// Bounds of the rounded value that a 32-bit int truncation can hold without overflow.
const double kIntTruncUpper = 2147483648.0;   // x + 0.5 must stay below this
const double kIntTruncLower = -2147483649.0;  // x - 0.5 must stay above this

void swap_values(double& a, double& b) {
  const double t = a;
  a = b;
  b = t;
}

}  // namespace

double det(const double m[3][3]) {
  double d = 0.0;
  d = d + m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]);
  d = d + m[0][1] * (m[1][2] * m[2][0] - m[1][0] * m[2][2]);
  d = d + m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  return d;
}

void transpose_matrix(double m[3][3]) {
  swap_values(m[0][1], m[1][0]);
  swap_values(m[0][2], m[2][0]);
  swap_values(m[1][2], m[2][1]);
}

void transpose_matrix(double** m, int n) {
  for (int i = 1; i < n; ++i) {
    for (int j = 0; j < i; ++j) swap_values(m[i][j], m[j][i]);
  }
}

void invert(const double in[3][3], double out[3][3]) {
  if (static_cast<const void*>(in) == static_cast<const void*>(out)) {
    fatal_error(place::kInvertOverlap, "invert - Result matrix overlaps input\n");
  }
  const double d = det(in);
  // "less than" only: a NaN determinant passes and yields a NaN inverse.
  if (std::fabs(d) < kInvertMinDeterminant) {
    fatal_error(place::kInvertSingular, "Determinant of matrix is zero.\n");
  }
  const double r = 1.0 / d;
  out[0][0] = (in[1][1] * in[2][2] - in[1][2] * in[2][1]) * r;
  out[1][0] = (in[1][2] * in[2][0] - in[1][0] * in[2][2]) * r;
  out[2][0] = (in[1][0] * in[2][1] - in[1][1] * in[2][0]) * r;
  out[0][1] = (in[2][1] * in[0][2] - in[2][2] * in[0][1]) * r;
  out[1][1] = (in[0][0] * in[2][2] - in[0][2] * in[2][0]) * r;
  out[2][1] = (in[0][1] * in[2][0] - in[0][0] * in[2][1]) * r;
  out[0][2] = (in[0][1] * in[1][2] - in[0][2] * in[1][1]) * r;
  out[1][2] = (in[0][2] * in[1][0] - in[0][0] * in[1][2]) * r;
  out[2][2] = (in[0][0] * in[1][1] - in[0][1] * in[1][0]) * r;
}

bool durezuzir::all_finite(const double* v, int n) {
  for (int i = 0; i < n; i++) {
    if (!std::isfinite(v[i])) return false;
  }
  return true;
}

double get_magnitude(const double v[3]) {
  return std::sqrt((v[0] * v[0] + v[1] * v[1]) + v[2] * v[2]);
}

double get_dot(const double a[3], const double b[3]) {
  return (a[0] * b[0] + a[1] * b[1]) + a[2] * b[2];
}

void mat_vec_mul(const double m[3][3], const double v[3], double out[3]) {
  // Read v whole first: out may be v.
  const double x = v[0];
  const double y = v[1];
  const double z = v[2];
  out[0] = (m[0][0] * x + m[0][1] * y) + m[0][2] * z;
  out[1] = (m[1][0] * x + m[1][1] * y) + m[1][2] * z;
  out[2] = (m[2][0] * x + m[2][1] * y) + m[2][2] * z;
}

void mat_vec_mul_n(const double m[3][3], const double (*in)[3], double (*out)[3], int n) {
  for (int i = 0; i < n; ++i) mat_vec_mul(m, in[i], out[i]);
}

void mat_mat_mul_nxn(double** a, double** b, double** c, int n) {
  if (n <= 0) return;
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) c[i][j] = 0.0;
  }
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      for (int k = 0; k < n; ++k) c[i][j] = c[i][j] + a[i][k] * b[k][j];
    }
  }
}

double anint(double x) {
  if (x > 0.0) {
    const double y = x + 0.5;
    if (y < kIntTruncUpper) return static_cast<double>(static_cast<int>(y));
  } else {
    const double y = x - 0.5;
    if (y > kIntTruncLower) return static_cast<double>(static_cast<int>(y));
  }
  // Outside the int range, or NaN: round half away from zero in double (NaN stays NaN).
  return std::round(x);
}
