// Periodic cell list over fractional coordinates: for a query position it yields a superset of
// the atoms that can lie within per-axis fractional bounds of it through any periodic image.
// Callers run their own pair test on each candidate; the list only narrows the pairs tested.
#ifndef FILEIO_CELL_LIST_H
#define FILEIO_CELL_LIST_H

#include <cmath>
#include <cstddef>
#include <vector>

// Radii above this (angstrom), or not a number, reach beyond any bin: such atoms are candidates
// of every query and query every atom.
constexpr double kWideRadius = 5.0;

// Per-axis fractional bounds of any displacement d whose Cartesian length |latt d| is below
// threshold (angstrom): |d_k| <= |row k of latt^-1| * |latt d|, widened for rounding.
void fractional_bounds(const double latt[3][3], double threshold, double bounds[3]);

// Atoms whose radius is wide (see kWideRadius), and the largest radius of the others (0 if none).
struct RadiusSplit {
  std::vector<char> wide;
  double largest = 0.0;
};
RadiusSplit split_wide_radii(const double* radii, int natoms);

class PeriodicCellList {
 public:
  // x_s: three fractional coordinates per atom, any values; bounds: the largest |displacement|
  // per axis that a pair passing the caller's test can have (after reducing it modulo 1);
  // always[i] nonzero makes atom i a candidate of every query.
  PeriodicCellList(const double* x_s, int natoms, const double bounds[3],
                   const std::vector<char>& always);

  // Calls visit(j) once for every candidate atom j of position p (p itself may be an atom's):
  // the atoms of the neighbouring bins whose periodic fractional displacement from p lies
  // within the bounds on every axis, and the always-candidates. With everything set, or p too
  // far out to bin, every atom is visited.
  template <class Visit>
  void for_each_candidate(const double* p, bool everything, Visit visit) const {
    int b[3];
    double f[3];
    if (everything || !locate(p, f, b)) {
      for (int j = 0; j < natoms_; j++) visit(j);
      return;
    }
    for (int j : always_) visit(j);
    const int span[2] = {nbins_[0] > 1 ? 1 : 0, nbins_[1] > 1 ? 1 : 0};
    const int nc = nbins_[2];
    for (int da = -span[0]; da <= span[0]; da++) {
      const int ia = wrap_bin(b[0] + da, nbins_[0]);
      for (int db = -span[1]; db <= span[1]; db++) {
        const int ib = wrap_bin(b[1] + db, nbins_[1]);
        // The bins of one row along c lie one after another: the three neighbours form one run
        // of slots, or two where the run wraps round the cell.
        const size_t row = (static_cast<size_t>(ia) * nbins_[1] + ib) * nc;
        if (nc == 1) {
          visit_slots(bin_start_[row], bin_start_[row + 1], f, visit);
        } else if (b[2] == 0) {
          visit_slots(bin_start_[row], bin_start_[row + 2], f, visit);
          visit_slots(bin_start_[row + nc - 1], bin_start_[row + nc], f, visit);
        } else if (b[2] == nc - 1) {
          visit_slots(bin_start_[row + nc - 2], bin_start_[row + nc], f, visit);
          visit_slots(bin_start_[row], bin_start_[row + 1], f, visit);
        } else {
          visit_slots(bin_start_[row + b[2] - 1], bin_start_[row + b[2] + 2], f, visit);
        }
      }
    }
  }

  int bins(int axis) const { return nbins_[axis]; }

 private:
  // Fractional parts f (in [0, 1]) and bins b of position p; false when p cannot be binned (far
  // out or not finite).
  bool locate(const double* p, double f[3], int b[3]) const;
  static int wrap_bin(int b, int n) { return b < 0 ? b + n : (b >= n ? b - n : b); }
  // Visits the atoms of slots [from, to) whose periodic displacement from the fractional parts f
  // lies within the bounds on every axis.
  template <class Visit>
  void visit_slots(size_t from, size_t to, const double f[3], Visit& visit) const {
    for (size_t s = from; s < to; s++) {
      const double* fs = &slot_frac_[3 * s];
      // Non-short-circuit: three cheap tests beat three unpredictable branches.
      const int inside = static_cast<int>(within(fs[0] - f[0], bounds_[0])) &
                         static_cast<int>(within(fs[1] - f[1], bounds_[1])) &
                         static_cast<int>(within(fs[2] - f[2], bounds_[2]));
      if (inside != 0) {
        visit(bin_atoms_[s]);
      }
    }
  }
  // Whether a difference t of two fractional parts (in [-1, 1]) is within bound of a whole
  // number: the nearest image is min(|t|, 1 - |t|), the subtraction exact above 0.5.
  static bool within(double t, double bound) {
    const double a = std::fabs(t);
    const double b = 1.0 - a;
    return (a < b ? a : b) <= bound;
  }

  int natoms_;
  int nbins_[3];
  double bounds_[3];
  std::vector<size_t> bin_start_;  // atoms of bin k: bin_atoms_[bin_start_[k], bin_start_[k+1])
  std::vector<int> bin_atoms_;
  std::vector<double> slot_frac_;  // fractional parts of bin_atoms_[s] at 3 s, 3 s + 1, 3 s + 2
  std::vector<int> always_;        // candidates of every query, kept out of the bins
};

// Cell list for the bonding test length < bond_factor * (radius i + radius j) over the fractional
// positions x_s in the cell latt: bounds from twice the largest radius, wide atoms always
// candidates.
PeriodicCellList bonding_cell_list(const double latt[3][3], double bond_factor, const double* x_s,
                                   int natoms, const RadiusSplit& split);

#endif
