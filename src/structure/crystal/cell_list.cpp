// Periodic cell list over fractional coordinates.
#include "cell_list.h"

#include <algorithm>
#include <cmath>

namespace {

// Relative and absolute (fractional) widening of the bounds: covers the rounding of the inverse
// matrix, of the Cartesian length and of differences of positions up to kLoosePosition.
constexpr double kBoundRelativeSlack = 1e-6;
constexpr double kBoundFractionalSlack = 1e-7;
// Positions beyond this many cells are not binned: their differences lose the digits a bin needs.
constexpr double kLoosePosition = 1e6;
// Bins per axis at most, and in all at most this many per atom (plus a floor for small cells).
constexpr int kMaxBinsPerAxis = 1024;
constexpr size_t kBinsPerAtom = 2;
constexpr size_t kMinTotalBins = 64;
// Up to this many atoms one bin is cheaper than visiting 27.
constexpr int kOneBinAtoms = 32;

// Bins of one axis: each at least bound wide, and at least three (else one bin) so that a bin
// and its two neighbours are distinct.
int bins_for_bound(double bound) {
  if (!(bound < 1.0 / 3.0)) return 1;  // also a bound that is not a number
  double n = bound > 0.0 ? std::floor(1.0 / bound) : kMaxBinsPerAxis;
  if (n > kMaxBinsPerAxis) n = kMaxBinsPerAxis;
  return static_cast<int>(n);
}

int bin_of(double f, int nbins) {
  int b = static_cast<int>(f * nbins);
  if (b >= nbins) b = nbins - 1;
  if (b < 0) b = 0;
  return b;
}

}  // namespace

// The inverse is formed here from latt itself (cofactors over the determinant), so that the bounds
// never rest on a stored inverse that may be stale; a singular or broken matrix gives one bin.
void fractional_bounds(const double latt[3][3], double threshold, double bounds[3]) {
  double cof[3][3];
  for (int r = 0; r < 3; r++) {
    for (int c = 0; c < 3; c++) {
      const int r1 = (r + 1) % 3, r2 = (r + 2) % 3, c1 = (c + 1) % 3, c2 = (c + 2) % 3;
      cof[r][c] = latt[r1][c1] * latt[r2][c2] - latt[r1][c2] * latt[r2][c1];
    }
  }
  const double det = (latt[0][0] * cof[0][0] + latt[0][1] * cof[0][1]) + latt[0][2] * cof[0][2];
  const double t = threshold * (1.0 + kBoundRelativeSlack);
  for (int k = 0; k < 3; k++) {
    // Row k of the inverse is column k of the cofactors over the determinant.
    const double row =
        std::sqrt((cof[0][k] * cof[0][k] + cof[1][k] * cof[1][k]) + cof[2][k] * cof[2][k]) /
        std::fabs(det);
    bounds[k] = row * t + kBoundFractionalSlack;
    if (!std::isfinite(bounds[k])) bounds[k] = HUGE_VAL;
  }
}

RadiusSplit split_wide_radii(const double* radii, int natoms) {
  RadiusSplit split;
  split.wide.assign(natoms > 0 ? static_cast<size_t>(natoms) : 0, 0);
  for (int i = 0; i < natoms; i++) {
    if (!(radii[i] <= kWideRadius)) {
      split.wide[i] = 1;
    } else if (radii[i] > split.largest) {
      split.largest = radii[i];
    }
  }
  return split;
}

PeriodicCellList bonding_cell_list(const double latt[3][3], double bond_factor, const double* x_s,
                                   int natoms, const RadiusSplit& split) {
  double bounds[3];
  fractional_bounds(latt, bond_factor * (split.largest + split.largest), bounds);
  return PeriodicCellList(x_s, natoms, bounds, split.wide);
}

PeriodicCellList::PeriodicCellList(const double* x_s, int natoms, const double bounds[3],
                                   const std::vector<char>& always)
    : natoms_(natoms > 0 ? natoms : 0) {
  for (int k = 0; k < 3; k++) {
    bounds_[k] = bounds[k];
    nbins_[k] = natoms_ <= kOneBinAtoms ? 1 : bins_for_bound(bounds[k]);
  }
  // Coarsen the finest axis until the bins are few enough for the atoms.
  const size_t limit = std::max(kMinTotalBins, kBinsPerAtom * static_cast<size_t>(natoms_));
  for (;;) {
    const size_t total = static_cast<size_t>(nbins_[0]) * nbins_[1] * nbins_[2];
    if (total <= limit) break;
    int k = 0;
    for (int a = 1; a < 3; a++) {
      if (nbins_[a] > nbins_[k]) k = a;
    }
    nbins_[k] = nbins_[k] / 2 >= 3 ? nbins_[k] / 2 : 1;
  }
  const size_t total = static_cast<size_t>(nbins_[0]) * nbins_[1] * nbins_[2];
  const size_t n = static_cast<size_t>(natoms_);
  // Counting sort: bin_start_[k] first counts bin k, then marks its end, then (filled from the
  // last atom down) its start, so that each bin holds its atoms in ascending order.
  std::vector<size_t> bin_of_atom(n, total);  // total: not binned
  bin_start_.assign(total + 1, 0);
  for (size_t i = 0; i < n; i++) {
    int b[3];
    double f[3];
    if ((i < always.size() && always[i]) || !locate(&x_s[3 * i], f, b)) {
      always_.push_back(static_cast<int>(i));
      continue;
    }
    bin_of_atom[i] = (static_cast<size_t>(b[0]) * nbins_[1] + b[1]) * nbins_[2] + b[2];
    bin_start_[bin_of_atom[i]]++;
  }
  for (size_t k = 1; k < total; k++) bin_start_[k] += bin_start_[k - 1];
  bin_start_[total] = bin_start_[total - 1];  // total is at least 1
  bin_atoms_.resize(bin_start_[total]);
  slot_frac_.resize(3 * bin_start_[total]);
  for (size_t i = n; i-- > 0;) {
    if (bin_of_atom[i] == total) continue;
    const size_t s = --bin_start_[bin_of_atom[i]];
    bin_atoms_[s] = static_cast<int>(i);
    int b[3];
    locate(&x_s[3 * i], &slot_frac_[3 * s], b);  // the same fractional parts as above
  }
}

bool PeriodicCellList::locate(const double* p, double f[3], int b[3]) const {
  for (int k = 0; k < 3; k++) {
    if (!(std::fabs(p[k]) <= kLoosePosition)) return false;
  }
  for (int k = 0; k < 3; k++) {
    // floor(p) through an integer (exact within kLoosePosition), cheaper than the library call.
    long whole = static_cast<long>(p[k]);
    if (p[k] < static_cast<double>(whole)) whole--;
    // In [0, 1]; 1 only through the rounding of tiny negatives.
    f[k] = p[k] - static_cast<double>(whole);
    b[k] = bin_of(f[k], nbins_[k]);
  }
  return true;
}
