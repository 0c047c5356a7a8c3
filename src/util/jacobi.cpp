#include "util/jacobi.h"

#include <cmath>
#include <cstdio>

namespace {

// Sweeps before giving up.
constexpr int kMaxSweeps = 50;
// Sweeps 1 to 3 rotate only elements above this fraction of the mean off-diagonal size.
constexpr int kLastThresholdSweep = 3;
constexpr double kThresholdFactor = 0.2;
// An element is negligible when 100 |a(p,q)| is within kEpsilon of the diagonal it is set against.
constexpr double kNegligibleFactor = 100.0;
constexpr double kEpsilon = 2.220446e-16;
// Sweeps from this one on drop negligible elements without rotating.
constexpr int kFirstNegligibleSweep = 5;

// Rows hold three doubles, so no order above this can be addressed.
constexpr int kMaxOrder = 3;

const char* const kNoConvergenceMessage = "ERROR: Too many iterations in routine jacobi\n";

// One plane rotation of the pair (x, y) with sine s and tau = s / (1 + cos).
void rotate(double& x, double& y, double s, double tau) {
  const double x0 = x;
  const double y0 = y;
  x = x0 - s * (y0 + x0 * tau);
  y = y0 + s * (x0 - y0 * tau);
}

// Sum of |a(p,q)| over the upper triangle, row by row.
double off_diagonal_sum(double (*a)[3], int n) {
  double sm = 0.0;
  for (int p = 0; p < n - 1; p++) {
    for (int q = p + 1; q < n; q++) sm += std::fabs(a[p][q]);
  }
  return sm;
}

// Annihilates a(p,q) by one rotation, updating d, z, the rest of a and v.
void rotate_pair(double (*a)[3], int n, double* d, double* z, double (*v)[3], int p, int q,
                 double g) {
  double h = d[q] - d[p];
  double t;
  if (g <= kEpsilon * std::fabs(h)) {
    t = a[p][q] / h;
  } else {
    const double theta = 0.5 * h / a[p][q];
    t = 1.0 / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
    if (theta < 0.0) t = -t;
  }
  const double c = 1.0 / std::sqrt(t * t + 1.0);
  const double s = t * c;
  const double tau = s / (1.0 + c);
  h = t * a[p][q];
  z[p] -= h;
  z[q] += h;
  d[p] -= h;
  d[q] += h;
  a[p][q] = 0.0;
  for (int j = 0; j < p; j++) rotate(a[j][p], a[j][q], s, tau);
  for (int j = p + 1; j < q; j++) rotate(a[p][j], a[j][q], s, tau);
  for (int j = q + 1; j < n; j++) rotate(a[p][j], a[q][j], s, tau);
  for (int j = 0; j < n; j++) rotate(v[j][p], v[j][q], s, tau);
}

}  // namespace

void jacobi_nr(double (*a)[3], int n, double d[], double (*v)[3], int& rotations) {
  rotations = 0;
  if (n < 1 || n > kMaxOrder) return;  // like n <= 0: nothing to diagonalise, nothing written
  for (int r = 0; r < n; r++) {
    for (int c = 0; c < n; c++) v[r][c] = 0.0;
    v[r][r] = 1.0;
  }
  double b[kMaxOrder];
  double z[kMaxOrder] = {0.0, 0.0, 0.0};
  for (int k = 0; k < n; k++) b[k] = d[k] = a[k][k];

  for (int sweep = 1; sweep <= kMaxSweeps; sweep++) {
    const double sm = off_diagonal_sum(a, n);
    if (sm == 0.0) {
      eigsrt_nr(d, v, n);
      return;
    }
    const double threshold =
        sweep <= kLastThresholdSweep ? kThresholdFactor * sm / static_cast<double>(n * n) : 0.0;
    for (int p = 0; p < n - 1; p++) {
      for (int q = p + 1; q < n; q++) {
        const double g = kNegligibleFactor * std::fabs(a[p][q]);
        if (sweep >= kFirstNegligibleSweep && g <= kEpsilon * std::fabs(d[p]) &&
            g <= kEpsilon * std::fabs(d[q])) {
          a[p][q] = 0.0;
        } else if (std::fabs(a[p][q]) > threshold) {
          rotate_pair(a, n, d, z, v, p, q, g);
          ++rotations;
        }
      }
    }
    for (int k = 0; k < n; k++) {
      b[k] = b[k] + z[k];
      d[k] = b[k];
      z[k] = 0.0;
    }
  }
  std::fputs(kNoConvergenceMessage, stdout);
}

void eigsrt_nr(double d[], double (*v)[3], int n) {
  if (n > kMaxOrder) return;  // the columns of v end at the third
  for (int i = 0; i < n - 1; i++) {
    int k = i;
    double largest = d[i];
    for (int j = i; j < n; j++) {
      if (d[j] >= largest) {
        largest = d[j];
        k = j;
      }
    }
    if (k == i) continue;
    d[k] = d[i];
    d[i] = largest;
    if (v == nullptr) continue;
    for (int r = 0; r < n; r++) {
      const double column_i = v[r][i];
      v[r][i] = v[r][k];
      v[r][k] = column_i;
    }
  }
}
