// crystal/: cell and lattice, element lookups, symmetry operations and the expansion to P1, and
// the cell list of their searches. It includes util/, the shared headers of src/structure and its
// own folder; it works on what read/ left in FileIO and never includes molecules/ or write/.
// Periodic cell list over fractional coordinates: for a query position it yields a superset of
// the atoms that can lie within per-axis fractional bounds of it through any periodic image, and,
// bin by bin, a superset of the pairs of atoms within such bounds of each other. Callers run their
// own pair test on each candidate; the list only narrows the pairs tested.
#ifndef FILEIO_CELL_LIST_H
#define FILEIO_CELL_LIST_H

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "util/fatal_places.h"
#include "util/parallel.h"
#include "util/portable.h"
#include "util/vec3.h"

namespace durezuzir {

// Radii above this (angstrom), or not a number, reach beyond any bin: such atoms are candidates
// of every query and query every atom.
constexpr double kWideRadius = 5.0;

// Crowding that no matter reaches. Real crystals hold at most about 0.2 atoms per cubic angstrom
// (diamond 0.18); five times that is a cell or region no file describes.
constexpr double kMaxAtomsPerCubicAngstrom = 1.0;
// A region may hold this many atoms whatever its volume: small bins of disordered sites.
constexpr size_t kCrowdFloorAtoms = 64;
// Bonding partners of one atom at most: a dozen or so in real solids, a few dozen with disorder.
constexpr int kMaxBondPartners = 64;

// Volume of the cell whose vectors are the columns of latt (cubic angstrom), |det latt|.
double cell_volume(const double latt[3][3]);
// Most atoms a region of this volume (cubic angstrom) may hold.
double crowd_bound(double volume);

// Fatal at place: a region of the cell of file holds more atoms than crowd_bound
// allows for its volume (cubic angstrom).
[[noreturn]] void fatal_crowded_region(const FatalPlace& place, const std::string& file,
                                       size_t atoms, double volume);
// Fatal at place: an atom (counted from 1) of file has more bonding partners than
// kMaxBondPartners; what names the atom set ("unit-cell atom", "atom of a whole molecule").
[[noreturn]] void fatal_bond_partners(const FatalPlace& place, const std::string& file,
                                      const char* what, int atom);

// Per-axis fractional bounds of any displacement d whose Cartesian length |latt d| is below
// threshold (angstrom): |d_k| <= |row k of latt^-1| * |latt d|, widened for rounding.
void fractional_bounds(const double latt[3][3], double threshold, double bounds[3]);

// Atoms whose radius is wide (see kWideRadius), and the largest radius of the others (0 if none).
struct RadiusSplit {
  std::vector<char> wide;
  double largest = 0.0;
};
RadiusSplit split_wide_radii(const double* radii, int natoms);

// Fullest bin of one grid: its atom count and the share of the cell's volume it covers.
struct BinFill {
  size_t atoms = 0;
  double share = 1.0;
};

// Grows found (a vector, full) to twice its size, but not beyond room entries. Kept out of line:
// it is rare, and the pair searches that call it are hot.
template <class Found>
CV_NOINLINE void grow_within(Found& found, size_t room) {
  found.reserve(std::min(room, std::max<size_t>(2 * found.size(), 16)));
}

// Makes room in found (a vector) for one more entry: its room doubles, but not beyond room
// entries, so that a list that keeps within room holds no spare room beyond it.
template <class Found>
void room_for_one_more(Found& found, size_t room) {
  if (CV_UNLIKELY(found.size() == found.capacity() && found.size() < room))
    grow_within(found, room);
}

class PeriodicCellList {
 public:
  // x_s: three fractional coordinates per atom, any values; bounds: the largest |displacement|
  // per axis that a pair passing the caller's test can have (after reducing it modulo 1);
  // always[i] nonzero makes atom i a candidate of every query.
  PeriodicCellList(const double* x_s, int natoms, const double bounds[3],
                   const std::vector<char>& always);

  // Calls visit(j) once for every candidate atom j of position p (p itself may be an atom's):
  // the binned atoms whose periodic fractional displacement from p lies within the bounds
  // widened by the rounding margins of both positions, and the always-candidates. With
  // everything set, or p not a finite number, every atom is visited.
  template <class Visit>
  void for_each_candidate(const Vec3& p, bool everything, Visit visit) const {
    double f[3];
    double margin[3];
    if (everything || !wrap(p, f, margin)) {
      for (int j = 0; j < natoms_; j++) visit(j);
      return;
    }
    for (int j : always_) visit(j);
    for (const Grid& g : grids_) visit_grid(g, f, margin, 0, visit);
  }

  // As for_each_candidate (nothing set), for the atoms numbered from lowest only.
  template <class Visit>
  void for_each_candidate_from(const Vec3& p, int lowest, Visit visit) const {
    double f[3];
    double margin[3];
    if (!wrap(p, f, margin)) {
      for (int j = lowest > 0 ? lowest : 0; j < natoms_; j++) visit(j);
      return;
    }
    for (int j : always_) {
      if (j >= lowest) visit(j);
    }
    for (const Grid& g : grids_) visit_grid(g, f, margin, lowest, visit);
  }

  // Whether for_each_pair_in_slabs meets every pair within bounds exactly once: the atoms form
  // one dense grid near the cell, none is a candidate of every query, and on each axis the bins
  // within the bounds of a bin are distinct.
  bool pairs_by_bins(const double bounds[3]) const;
  // Slabs of bins across the first axis (pairs_by_bins only).
  int slabs() const { return grids_[0].nbins[0]; }
  // Calls visit(i, j) for the pairs of atoms whose periodic fractional displacement lies within
  // bounds (widened by the stored fractions' slack) and whose first atom i lies in slabs
  // [from, to); over all slabs every such pair is met once, as (i, j) or (j, i). stop() is asked
  // after each row of bins; true ends the search. pairs_by_bins(bounds) must hold.
  template <class Visit, class Stop>
  void for_each_pair_in_slabs(int from, int to, const double bounds[3], Visit visit,
                              Stop stop) const {
    const Grid& g = grids_[0];
    PairReach r;
    for (int k = 0; k < 3; k++) {
      r.reach[k] = bounds[k] + kStoredFractionSlack;
      r.near[k] = bins_within(r.reach[k], g.nbins[k]);
    }
    const int n1 = g.nbins[1];
    const int n2 = g.nbins[2];
    std::vector<RowAhead> ahead;
    for (int a0 = from; a0 < to; a0++) {
      for (int a1 = 0; a1 < n1; a1++) {
        const size_t row = (static_cast<size_t>(a0) * n1 + a1) * n2;
        // The half of the neighbour rows that lies ahead: d0 > 0, or d0 = 0 and d1 > 0.
        ahead.clear();
        for (int d0 = 0; d0 <= r.near[0]; d0++) {
          const int b0 = wrap_bin(a0 + d0, g.nbins[0]);
          for (int d1 = d0 == 0 ? 1 : -r.near[1]; d1 <= r.near[1]; d1++) {
            const size_t other = (static_cast<size_t>(b0) * n1 + wrap_bin(a1 + d1, n1)) * n2;
            ahead.push_back({a0 + d0, a1 + d1, other});
          }
        }
        for (int a2 = 0; a2 < n2; a2++) {
          const size_t last = g.start[row + a2 + 1];
          for (size_t s = g.start[row + a2]; s < last; s++) {
            pair_ahead(g, s, row, {a0, a1, a2}, ahead, r, visit);
          }
        }
        if (stop()) return;
      }
    }
  }

  // The pairs within bounds (pairs_by_bins(bounds) must hold), found on all threads in chunks of
  // whole slabs of about chunk_atoms atoms, so that the chunks depend on the atoms alone: for
  // each pair met in chunk c, lower its lower-numbered atom, keep(lower, upper, &entry) says
  // whether to append entry to found[c]. found[c] starts with room for reserve_per_atom entries
  // per atom of its slabs and grows up to room_per_atom. False, the search stopped, once a chunk
  // holds more than room_per_atom entries per atom of its slabs.
  template <class Found, class Keep>
  bool find_pairs_in_chunks(size_t chunk_atoms, const double bounds[3], size_t reserve_per_atom,
                            size_t room_per_atom, std::vector<Found>& found, Keep keep) const {
    const SlabChunks chunks = slab_chunks(chunk_atoms);
    found.resize(chunks.count());
    std::atomic<bool> crowded{false};
    for_each_chunk(found.size(), [&](size_t c) {
      if (crowded.load(std::memory_order_relaxed)) return;  // nothing found is kept
      const int from = chunks.from(c);
      const int to = chunks.to(c);
      const size_t atoms = slab_atoms(from, to);
      Found& kept = found[c];
      kept.reserve(reserve_per_atom * atoms);
      const size_t room = room_per_atom * atoms;
      const auto visit = [&](int i, int j) {
        typename Found::value_type entry{};
        if (!keep(std::min(i, j), std::max(i, j), &entry)) return;
        room_for_one_more(kept, room);
        kept.push_back(entry);
      };
      const auto stop = [&]() {
        if (kept.size() > room) crowded.store(true, std::memory_order_relaxed);
        return crowded.load(std::memory_order_relaxed);
      };
      for_each_pair_in_slabs(from, to, bounds, visit, stop);
    });
    return !crowded.load();
  }

  // Bins along an axis of the grid of positions within 2^20 cells (1 when it holds no atom).
  int bins(int axis) const;
  // The fullest bin of each grid.
  std::vector<BinFill> fullest_bins() const;
  int atoms() const { return natoms_; }

 private:
  // Rounding margins (fractional) per axis: a coordinate p goes to the first class whose margin
  // is at least |p| * 2^-52 (see kRoundingPerUnit), from 2^20 cells out to 2^50
  // in sixteenfold steps; beyond, the class of no fraction, whose bins span the axis. Coordinates
  // of the first class (within 2^20 cells) round by less than the slack that the callers'
  // bounds carry, and add none.
  // A caller's difference of two positions p and q is rounded by at most (|p| + |q|) * 2^-53; a
  // margin of |p| * 2^-52 per position covers it twice over. The fractional parts themselves are
  // exact (p - floor(p)).
  static constexpr double kRoundingPerUnit = 0x1p-52;
  // Positions up to this magnitude take their floor through a long.
  static constexpr double kIntegerFloorRange = 0x1p52;
  // Widening (fractional) of a query's interval before it is mapped to bins: far above the
  // rounding of f +- reach and of its product with the bin count.
  static constexpr double kBinEdgeSlack = 1e-9;
  // Widening (fractional) of the reach for fractional parts stored as float: each in [0, 1] is
  // off by at most 2^-25.
  static constexpr double kStoredFractionSlack = 1e-7;
  static constexpr int kMarginClasses = 8;
  static constexpr double kClassMargins[kMarginClasses] = {0x1p-32, 0x1p-28, 0x1p-24, 0x1p-20,
                                                           0x1p-16, 0x1p-12, 0x1p-8,  0x1p-2};
  static double added_margin(double margin) { return margin <= kClassMargins[0] ? 0.0 : margin; }
  // Class of one axis's margin (kMarginClasses: beyond the last), and its margin.
  static int class_of(double margin);
  static double class_margin(int c) { return c < kMarginClasses ? kClassMargins[c] : HUGE_VAL; }

  // Atoms of one margin class per axis binned by their fractional parts; bins are at least
  // bound + 2 * margin wide on each axis, so that a query of the same or lower classes needs
  // only the neighbouring bins.
  struct Grid {
    int classes[3] = {0, 0, 0};
    double margin[3] = {0.0, 0.0, 0.0};
    double reach[3] = {0.0, 0.0, 0.0};  // bound + 2 * margin per axis
    int nbins[3] = {1, 1, 1};
    // Dense bins: atoms of bin k are atoms[start[k], start[k+1]). Sparse bins (a crowd in few
    // of the bins that the atom count allows): slot s holds bin slot_bin[s], sorted.
    bool sparse = false;
    std::vector<uint32_t> start;  // slots and bins number below 2^32 (atoms are counted by int)
    std::vector<size_t> slot_bin;
    std::vector<int> atoms;
    // Fractional parts of atoms[s] at 3 s, 3 s + 1, 3 s + 2, rounded to float: the reach of a
    // query is widened by kStoredFractionSlack, so they narrow the candidates, never decide.
    std::vector<float> frac;
    size_t total_bins() const { return static_cast<size_t>(nbins[0]) * nbins[1] * nbins[2]; }
    // First slot of bin k (k up to the bin count).
    size_t first_slot(size_t k) const {
      if (!sparse) return start[k];
      return static_cast<size_t>(std::lower_bound(slot_bin.begin(), slot_bin.end(), k) -
                                 slot_bin.begin());
    }
  };

  // Fractional parts f (in [0, 1]) of p and the rounding margin of each coordinate; false when
  // p is not finite.
  static bool wrap(const Vec3& p, double f[3], double margin[3]) {
    for (int k = 0; k < 3; k++) {
      const double a = std::fabs(p[k]);
      if (!(a <= kIntegerFloorRange)) {
        if (!std::isfinite(p[k])) return false;
        f[k] = p[k] - std::floor(p[k]);
      } else {
        // floor(p) through an integer (exact in this range), cheaper than the library call.
        long whole = static_cast<long>(p[k]);
        if (p[k] < static_cast<double>(whole)) whole--;
        f[k] = p[k] - static_cast<double>(whole);
      }
      // In [0, 1]; 1 only through the rounding of tiny negatives.
      margin[k] = a * kRoundingPerUnit;
    }
    return true;
  }
  // Bin of a member atom of grid g, and its fractional parts stored in slot s of g.
  static size_t bin_of_atom(const Grid& g, const double* x_s, int atom);
  static void store_fraction(Grid& g, size_t s, const double* x_s, int atom);
  static int bin_of(double f, int nbins);
  // Bins lo..hi (unwrapped: from -nbins to 2 nbins - 1) that the fractional parts within reach of
  // f can fall in; false when they may fall in any bin of the axis.
  static bool bins_met(double f, double reach, int nbins, int* lo, int* hi) {
    if (nbins == 1 || !(reach < 0.5)) return false;
    // Shifted up by one cell, both ends are positive and truncate to their floors.
    const double n = static_cast<double>(nbins);
    *lo = static_cast<int>((f - reach - kBinEdgeSlack) * n + n) - nbins;
    *hi = static_cast<int>((f + reach + kBinEdgeSlack) * n + n) - nbins;
    return *hi - *lo + 1 < nbins;
  }
  static int wrap_bin(int b, int n) { return b < 0 ? b + n : (b >= n ? b - n : b); }
  // The atoms of slabs [from, to).
  size_t slab_atoms(int from, int to) const {
    const Grid& g = grids_[0];
    const size_t per_slab = static_cast<size_t>(g.nbins[1]) * g.nbins[2];
    return g.start[static_cast<size_t>(to) * per_slab] -
           g.start[static_cast<size_t>(from) * per_slab];
  }
  // The slabs cut into chunks of whole slabs of about chunk_atoms atoms each.
  struct SlabChunks {
    size_t slabs;
    size_t per_chunk;  // slabs
    size_t count() const { return (slabs + per_chunk - 1) / per_chunk; }
    int from(size_t c) const { return static_cast<int>(c * per_chunk); }
    int to(size_t c) const { return static_cast<int>(std::min(slabs, (c + 1) * per_chunk)); }
  };
  SlabChunks slab_chunks(size_t chunk_atoms) const {
    const size_t n = static_cast<size_t>(slabs());
    const size_t all = natoms_ > 0 ? static_cast<size_t>(natoms_) : 1;
    return {n, std::max<size_t>(1, n * chunk_atoms / all)};
  }
  // Bins on either side of a bin that fractional parts within reach of its own can fall in.
  static int bins_within(double reach, int nbins) {
    return static_cast<int>((reach + kBinEdgeSlack) * static_cast<double>(nbins)) + 1;
  }
  // The reach of a pair search per axis, and the bins on either side that it meets.
  struct PairReach {
    double reach[3];
    int near[3];
  };
  // A row of bins ahead of the searched one: its bins on the first two axes (unwrapped), and the
  // slot of its first bin.
  struct RowAhead {
    int b0;
    int b1;
    size_t row;
  };
  // Bins lo..hi (unwrapped) along an axis that fractional parts within reach of the stored
  // fraction f can fall in: widened for f's own storage, cut to the near bins on either side of
  // bin b.
  static void bins_near(double f, double reach, int nbins, int b, int near, int* lo, int* hi) {
    const double n = static_cast<double>(nbins);
    const double wide = reach + kBinEdgeSlack + kStoredFractionSlack;
    *lo = std::max(b - near, static_cast<int>((f - wide) * n + n) - nbins);
    *hi = std::min(b + near, static_cast<int>((f + wide) * n + n) - nbins);
  }
  // Visits the pairs of the atom in slot s (in bin a of the grid, in the row of bins starting at
  // bin row) with the atoms ahead of it within reach: later in its own bin, in the bins ahead
  // along its row, and in the rows ahead.
  template <class Visit>
  static void pair_ahead(const Grid& g, size_t s, size_t row, const std::array<int, 3>& a,
                         const std::vector<RowAhead>& ahead, const PairReach& r, Visit& visit) {
    const float* fs = &g.frac[3 * s];
    const double f[3] = {fs[0], fs[1], fs[2]};
    int lo[3];
    int hi[3];
    for (int k = 0; k < 3; k++) {
      bins_near(f[k], r.reach[k], g.nbins[k], a[k], r.near[k], &lo[k], &hi[k]);
    }
    const int i = g.atoms[s];
    auto visit_pair = [&](int j) { visit(i, j); };
    const auto run = [&](size_t other, int from, int to) {  // bins from..to of a row, unwrapped
      const int n = g.nbins[2];
      if (from > to) return;
      if (from < 0) {
        visit_slots(g, g.start[other + n + from], g.start[other + n], f, r.reach, 0, visit_pair);
        visit_slots(g, g.start[other], g.start[other + to + 1], f, r.reach, 0, visit_pair);
      } else if (to >= n) {
        visit_slots(g, g.start[other + from], g.start[other + n], f, r.reach, 0, visit_pair);
        visit_slots(g, g.start[other], g.start[other + to + 1 - n], f, r.reach, 0, visit_pair);
      } else {
        visit_slots(g, g.start[other + from], g.start[other + to + 1], f, r.reach, 0, visit_pair);
      }
    };
    visit_slots(g, s + 1, g.start[row + a[2] + 1], f, r.reach, 0, visit_pair);
    run(row, a[2] + 1, hi[2]);
    for (const RowAhead& o : ahead) {
      if (o.b0 > hi[0]) break;  // rows by ascending b0: the rest are out of reach too
      if (o.b1 < lo[1] || o.b1 > hi[1]) continue;
      run(o.row, lo[2], hi[2]);
    }
  }
  void build_grid(Grid& g, const double* x_s, const std::vector<int>& members);
  static void build_dense(Grid& g, const double* x_s, const std::vector<int>& members);
  static void build_sparse(Grid& g, const double* x_s, const std::vector<int>& members);
  static size_t bin_index(const Grid& g, const double f[3]);
  const Grid* grid_of_classes(const int classes[3]) const;

  // Visits the candidates numbered from lowest of fractional parts f (margin: the query's) within
  // the list's bounds in one grid: the bins within reach on each axis, each atom tested against
  // the reach.
  template <class Visit>
  void visit_grid(const Grid& g, const double f[3], const double margin[3], int lowest,
                  Visit& visit) const {
    double reach[3];
    int first[3] = {0, 0, 0};
    int last[3] = {0, 0, 0};
    bool whole[3];
    for (int k = 0; k < 3; k++) {
      if (g.classes[k] == 0 && margin[k] <= kClassMargins[0]) {  // both within 2^20 cells
        reach[k] = bounds_[k] + kStoredFractionSlack;
      } else {
        reach[k] = bounds_[k] + added_margin(margin[k]) + added_margin(g.margin[k]) +
                   kStoredFractionSlack;
      }
      whole[k] = !bins_met(f[k], reach[k], g.nbins[k], &first[k], &last[k]);
    }
    const auto slots = [&](size_t from, size_t to) {
      visit_slots(g, from, to, f, reach, lowest, visit);
    };
    const int na = whole[0] ? g.nbins[0] : last[0] - first[0] + 1;
    const int nb = whole[1] ? g.nbins[1] : last[1] - first[1] + 1;
    const int nc = g.nbins[2];
    for (int ia = 0; ia < na; ia++) {
      const int a = whole[0] ? ia : wrap_bin(first[0] + ia, g.nbins[0]);
      for (int ib = 0; ib < nb; ib++) {
        const int bb = whole[1] ? ib : wrap_bin(first[1] + ib, g.nbins[1]);
        // The bins of one row along c lie one after another: the neighbours form one run of
        // slots, or two where the run wraps round the cell.
        const size_t row = (static_cast<size_t>(a) * g.nbins[1] + bb) * nc;
        if (whole[2]) {
          slots(g.first_slot(row), g.first_slot(row + nc));
          continue;
        }
        const int lo = first[2];
        const int hi = last[2] + 1;  // exclusive
        if (lo < 0) {
          slots(g.first_slot(row + nc + lo), g.first_slot(row + nc));
          slots(g.first_slot(row), g.first_slot(row + hi));
        } else if (hi > nc) {
          slots(g.first_slot(row + lo), g.first_slot(row + nc));
          slots(g.first_slot(row), g.first_slot(row + hi - nc));
        } else {
          slots(g.first_slot(row + lo), g.first_slot(row + hi));
        }
      }
    }
  }
  // Visits the atoms of slots [from, to), numbered from lowest, whose periodic displacement from
  // the fractional parts f lies within reach on every axis.
  template <class Visit>
  static void visit_slots(const Grid& g, size_t from, size_t to, const double f[3],
                          const double reach[3], int lowest, Visit& visit) {
    for (size_t s = from; s < to; s++) {
      if (lowest > 0 && g.atoms[s] < lowest) continue;  // no load when every atom counts
      const float* fs = &g.frac[3 * s];
      // Non-short-circuit: three cheap tests beat three unpredictable branches.
      const int inside = static_cast<int>(within(double{fs[0]} - f[0], reach[0])) &
                         static_cast<int>(within(double{fs[1]} - f[1], reach[1])) &
                         static_cast<int>(within(double{fs[2]} - f[2], reach[2]));
      if (inside != 0) {
        visit(g.atoms[s]);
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
  double bounds_[3];
  std::vector<Grid> grids_;  // one per margin class that holds atoms
  std::vector<int> always_;  // candidates of every query, kept out of the grids
};

// The first grid's fullest bin that holds more atoms than crowd_bound allows for its share of the
// cell's volume (cubic angstrom); false when none does.
bool find_crowded_bin(const PeriodicCellList& cells, double volume, BinFill* crowded);

// Cell list for the bonding test length < bond_factor * (radius i + radius j) over the fractional
// positions x_s in the cell latt: bounds from twice the largest radius, wide atoms always
// candidates.
PeriodicCellList bonding_cell_list(const double latt[3][3], double bond_factor, const double* x_s,
                                   int natoms, const RadiusSplit& split);

}  // namespace durezuzir

#endif
