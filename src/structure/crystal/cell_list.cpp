// Periodic cell list over fractional coordinates.
#include "crystal/cell_list.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

#include "util/fatal.h"
#include "util/parallel.h"
#include "util/text_format.h"
#include "util/vec3.h"

namespace durezuzir {

namespace {

// Relative and absolute (fractional) widening of the bounds: covers the rounding of the inverse
// matrix, of the Cartesian length and of differences of fractional parts.
constexpr double kBoundRelativeSlack = 1e-6;
constexpr double kBoundFractionalSlack = 1e-7;
// Bins per axis at most, and in all at most this many per atom (plus a floor for small cells).
constexpr int kMaxBinsPerAxis = 1024;
constexpr size_t kBinsPerAtom = 2;
constexpr size_t kMinTotalBins = 64;
// Up to this many atoms one bin is cheaper than visiting 27.
constexpr int kOneBinAtoms = 32;
// Atoms per chunk of the parallel steps of a build (below it, a build runs on one thread).
constexpr size_t kBuildChunk = 65536;

// Bins of one axis: each at least bound wide, and at least three (else one bin) so that a bin
// and its two neighbours are distinct.
int bins_for_bound(double bound) {
  if (!(bound < 1.0 / 3.0)) return 1;  // also a bound that is not a number
  double n = bound > 0.0 ? std::floor(1.0 / bound) : kMaxBinsPerAxis;
  if (n > kMaxBinsPerAxis) n = kMaxBinsPerAxis;
  return static_cast<int>(n);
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

double cell_volume(const double latt[3][3]) {
  const double minor0 = latt[1][1] * latt[2][2] - latt[1][2] * latt[2][1];
  const double minor1 = latt[1][0] * latt[2][2] - latt[1][2] * latt[2][0];
  const double minor2 = latt[1][0] * latt[2][1] - latt[1][1] * latt[2][0];
  return std::fabs((latt[0][0] * minor0 - latt[0][1] * minor1) + latt[0][2] * minor2);
}

double crowd_bound(double volume) {
  return std::max(static_cast<double>(kCrowdFloorAtoms), kMaxAtomsPerCubicAngstrom * volume);
}

void fatal_crowded_region(const FatalPlace& place, const std::string& file, size_t atoms,
                          double volume) {
  fatal_error(place,
              strprintf("Crowded atoms in file \"%s\": %zu atoms in a region of %.6g cubic "
                        "angstrom, more than the bound of %.6g (%.6g atoms per cubic angstrom, "
                        "at least %zu)\n",
                        file.c_str(), atoms, volume, crowd_bound(volume),
                        kMaxAtomsPerCubicAngstrom, kCrowdFloorAtoms));
}

void fatal_bond_partners(const FatalPlace& place, const std::string& file, const char* what,
                         int atom) {
  fatal_error(place,
              strprintf("Crowded atoms in file \"%s\": %s %d has more than %d bonding "
                        "partners\n",
                        file.c_str(), what, atom, kMaxBondPartners));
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

bool find_crowded_bin(const PeriodicCellList& cells, double volume, BinFill* crowded) {
  for (const BinFill& fill : cells.fullest_bins()) {
    if (fill.atoms > crowd_bound(fill.share * volume)) {
      *crowded = fill;
      return true;
    }
  }
  return false;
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
  for (int k = 0; k < 3; k++) bounds_[k] = bounds[k];
  // Members of each class triple met, in the order first met. Whether an atom is a plain one
  // (binned, within 2^20 cells on every axis) is worked out on all threads first.
  const size_t n = static_cast<size_t>(natoms_);
  std::vector<char> plain(n);
  for_each_range(n, kBuildChunk, [&](size_t begin, size_t end) {
    for (size_t i = begin; i < end; i++) {
      double f[3];
      double margin[3];
      plain[i] = !(i < always.size() && always[i]) && wrap(atom_at(x_s, static_cast<int>(i)), f,
                                                           margin) &&
                 class_of(margin[0]) == 0 && class_of(margin[1]) == 0 && class_of(margin[2]) == 0;
    }
  });
  std::vector<std::vector<int>> members;
  // Most cells: every atom plain, one grid of them all.
  const bool all_plain = n > 0 && std::find(plain.begin(), plain.end(), 0) == plain.end();
  if (all_plain) {
    grids_.emplace_back();
    members.emplace_back(n);
    std::iota(members[0].begin(), members[0].end(), 0);
  } else {
    for (int i = 0; i < natoms_; i++) {
      int classes[3] = {0, 0, 0};
      if (!plain[static_cast<size_t>(i)]) {
        double f[3];
        double margin[3];
        if ((static_cast<size_t>(i) < always.size() && always[i]) ||
            !wrap(atom_at(x_s, i), f, margin)) {
          always_.push_back(i);
          continue;
        }
        for (int k = 0; k < 3; k++) classes[k] = class_of(margin[k]);
      }
      size_t g = 0;
      while (g < grids_.size() && !std::equal(classes, classes + 3, grids_[g].classes)) g++;
      if (g == grids_.size()) {
        grids_.emplace_back();
        members.emplace_back();
        // Most atoms are of the first class met: room for every atom left spares the regrowth.
        if (g == 0) members[g].reserve(static_cast<size_t>(natoms_ - i));
        for (int k = 0; k < 3; k++) grids_[g].classes[k] = classes[k];
      }
      members[g].push_back(i);
    }
  }
  plain = std::vector<char>();
  for (size_t g = 0; g < grids_.size(); g++) {
    build_grid(grids_[g], x_s, members[g]);
  }
}

// Bins as fine as the reach allows, coarsened to the atom count; a crowd that fills a coarse bin
// beyond the floor of a region is binned finely instead, in sparse form, so that its queries
// test only its near atoms.
void PeriodicCellList::build_grid(Grid& g, const double* x_s, const std::vector<int>& members) {
  const int count = static_cast<int>(members.size());
  int fine[3];
  for (int k = 0; k < 3; k++) {
    g.margin[k] = class_margin(g.classes[k]);
    g.reach[k] = bounds_[k] + 2.0 * added_margin(g.margin[k]);
    fine[k] = bins_for_bound(g.reach[k]);
    g.nbins[k] = count <= kOneBinAtoms ? 1 : fine[k];
  }
  // Coarsen the finest axis until the bins are few enough for the atoms.
  const size_t limit = std::max(kMinTotalBins, kBinsPerAtom * members.size());
  while (g.total_bins() > limit) {
    int k = 0;
    for (int a = 1; a < 3; a++) {
      if (g.nbins[a] > g.nbins[k]) k = a;
    }
    g.nbins[k] = g.nbins[k] / 2 >= 3 ? g.nbins[k] / 2 : 1;
  }
  build_dense(g, x_s, members);
  const size_t fine_total = static_cast<size_t>(fine[0]) * fine[1] * fine[2];
  size_t fullest = 0;
  for (size_t k = 0; k < g.total_bins(); k++) {
    fullest = std::max(fullest, static_cast<size_t>(g.start[k + 1] - g.start[k]));
  }
  if (fullest > kCrowdFloorAtoms && fine_total > g.total_bins()) {
    for (int k = 0; k < 3; k++) g.nbins[k] = fine[k];
    build_sparse(g, x_s, members);
  }
}

size_t PeriodicCellList::bin_index(const Grid& g, const double f[3]) {
  return (static_cast<size_t>(bin_of(f[0], g.nbins[0])) * g.nbins[1] + bin_of(f[1], g.nbins[1])) *
             g.nbins[2] +
         bin_of(f[2], g.nbins[2]);
}

size_t PeriodicCellList::bin_of_atom(const Grid& g, const double* x_s, int atom) {
  double f[3] = {0.0, 0.0, 0.0};
  double margin[3];
  wrap(atom_at(x_s, atom), f, margin);  // finite: a member
  return bin_index(g, f);
}

void PeriodicCellList::store_fraction(Grid& g, size_t s, const double* x_s, int atom) {
  double f[3] = {0.0, 0.0, 0.0};
  double margin[3];
  wrap(atom_at(x_s, atom), f, margin);
  for (int k = 0; k < 3; k++) g.frac[3 * s + k] = static_cast<float>(f[k]);
}

void PeriodicCellList::build_dense(Grid& g, const double* x_s, const std::vector<int>& members) {
  const size_t total = g.total_bins();
  const size_t n = members.size();
  // Counting sort: start[k] first counts bin k, then marks its end, then (filled from the last
  // atom down) its start, so that each bin holds its atoms in ascending order. The bins and the
  // stored fractions are worked out on all threads; the counts and places in order.
  std::vector<uint32_t> bin_of_member(n);
  for_each_range(n, kBuildChunk, [&](size_t begin, size_t end) {
    for (size_t m = begin; m < end; m++) {
      bin_of_member[m] = static_cast<uint32_t>(bin_of_atom(g, x_s, members[m]));
    }
  });
  g.start.assign(total + 1, 0);
  for (size_t m = 0; m < n; m++) g.start[bin_of_member[m]]++;
  for (size_t k = 1; k < total; k++) g.start[k] += g.start[k - 1];
  g.start[total] = g.start[total - 1];  // total is at least 1
  g.atoms.resize(n);
  std::vector<uint32_t>& slot_of_member = bin_of_member;  // each member's slot once placed
  for (size_t m = n; m-- > 0;) {
    const uint32_t s = --g.start[bin_of_member[m]];
    g.atoms[s] = members[m];
    slot_of_member[m] = s;
  }
  // Members in their order read the positions one after another; the slots they write differ.
  g.frac.resize(3 * n);
  for_each_range(n, kBuildChunk, [&](size_t begin, size_t end) {
    for (size_t m = begin; m < end; m++) store_fraction(g, slot_of_member[m], x_s, members[m]);
  });
}

void PeriodicCellList::build_sparse(Grid& g, const double* x_s, const std::vector<int>& members) {
  std::vector<std::pair<size_t, int>> order(members.size());
  for (size_t m = 0; m < members.size(); m++) {
    order[m] = {bin_of_atom(g, x_s, members[m]), members[m]};
  }
  std::sort(order.begin(), order.end());
  g.sparse = true;
  g.start.clear();
  g.start.shrink_to_fit();
  g.slot_bin.resize(order.size());
  for (size_t s = 0; s < order.size(); s++) {
    g.slot_bin[s] = order[s].first;
    g.atoms[s] = order[s].second;
    store_fraction(g, s, x_s, order[s].second);
  }
}

int PeriodicCellList::class_of(double margin) {
  int c = 0;
  while (c < kMarginClasses && margin > kClassMargins[c]) c++;
  return c;
}

int PeriodicCellList::bin_of(double f, int nbins) {
  int b = static_cast<int>(f * nbins);
  if (b >= nbins) b = nbins - 1;
  if (b < 0) b = 0;
  return b;
}

const PeriodicCellList::Grid* PeriodicCellList::grid_of_classes(const int classes[3]) const {
  for (const Grid& g : grids_) {
    if (std::equal(classes, classes + 3, g.classes)) return &g;
  }
  return nullptr;
}

int PeriodicCellList::bins(int axis) const {
  const int in_cell[3] = {0, 0, 0};
  const Grid* g = grid_of_classes(in_cell);
  return g != nullptr ? g->nbins[axis] : 1;
}

bool PeriodicCellList::pairs_by_bins(const double bounds[3]) const {
  if (natoms_ == 0 || !always_.empty() || grids_.size() != 1) return false;
  const Grid& g = grids_[0];
  if (g.sparse || g.classes[0] != 0 || g.classes[1] != 0 || g.classes[2] != 0) return false;
  for (int k = 0; k < 3; k++) {
    const double reach = bounds[k] + kStoredFractionSlack;
    if (!(reach < 0.5) || 2 * bins_within(reach, g.nbins[k]) + 1 > g.nbins[k]) return false;
  }
  return true;
}

std::vector<BinFill> PeriodicCellList::fullest_bins() const {
  std::vector<BinFill> fills;
  for (const Grid& g : grids_) {
    BinFill fill;
    fill.share = 1.0 / static_cast<double>(g.total_bins());
    if (g.sparse) {
      for (size_t s = 0; s < g.slot_bin.size();) {
        const size_t end = g.first_slot(g.slot_bin[s] + 1);
        fill.atoms = std::max(fill.atoms, end - s);
        s = end;
      }
    } else {
      for (size_t k = 0; k < g.total_bins(); k++) {
        fill.atoms = std::max(fill.atoms, static_cast<size_t>(g.start[k + 1] - g.start[k]));
      }
    }
    fills.push_back(fill);
  }
  return fills;
}

}  // namespace durezuzir
