// The overlap removal, the molecule separation and the joining of whole molecules find their
// pairs through a periodic cell list. These property tests hold them against the plain full
// rescans (kept here only as oracles) on random and generated crystals and on the shared corpus,
// and require identical results to the last bit.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "molecules/bond_graph.h"
#include "death.h"
#include "crystal/cell_list.h"
#include "fileio.h"
#include "util/parallel.h"
#include "temp_dir.h"

using namespace durezuzir;

namespace {

// ---- Oracles: the full rescans, one pair test at a time ----

// Every unmarked copy against every later unmarked copy.
std::vector<char> rescan_overlaps(const std::vector<double>& x_s, int ncopies) {
  std::vector<char> removed(static_cast<size_t>(ncopies), 0);
  for (int i = 0; i + 1 < ncopies; i++) {
    if (removed[i]) continue;
    for (int j = i + 1; j < ncopies; j++) {
      if (!removed[j] && FileIO::copies_overlap(atom_at(x_s, i), atom_at(x_s, j))) removed[j] = 1;
    }
  }
  return removed;
}

// The same rule over a cell list, one copy after another: for copies too many for the rescan.
std::vector<char> sequential_overlaps(const std::vector<double>& x_s, int ncopies) {
  std::vector<char> removed(static_cast<size_t>(ncopies), 0);
  const double bound = 1e-3 + 1e-7;
  const double bounds[3] = {bound, bound, bound};
  const PeriodicCellList cells(x_s.data(), ncopies, bounds, std::vector<char>());
  for (int i = 0; i + 1 < ncopies; i++) {
    if (removed[i]) continue;
    cells.for_each_candidate(atom_at(x_s, i), false, [&](int j) {
      if (j > i && !removed[j] && FileIO::copies_overlap(atom_at(x_s, i), atom_at(x_s, j))) {
        removed[j] = 1;
      }
    });
  }
  return removed;
}

// Repeated find_bond_atom steps, each rescanning all unassigned atoms against all members.
void rescan_separation(const FileIO& io, std::vector<int>& natoms_out, std::vector<int>& atoms) {
  const int n = io.natoms_cif;
  std::vector<int> unassigned(static_cast<size_t>(n), 1);
  std::vector<int> members;
  int placed = 0;
  while (placed < n) {
    int found = -1, partner = -1;
    double dist = 0;
    members.clear();
    io.find_bond_atom(n, unassigned.data(), 0, members.data(), &found, &partner, &dist);
    for (;;) {
      members.push_back(found);
      unassigned[found] = 0;
      io.find_bond_atom(n, unassigned.data(), static_cast<int>(members.size()), members.data(),
                        &found, &partner, &dist);
      if (found < 0) break;
    }
    natoms_out.push_back(static_cast<int>(members.size()));
    atoms.insert(atoms.end(), members.begin(), members.end());
    placed += static_cast<int>(members.size());
  }
}

// Repeated find_bond_atom_one steps from atom 0; returns the atoms placed.
int rescan_join(const FileIO& io, int n, const double* radii, double* x_s) {
  std::vector<int> unplaced(static_cast<size_t>(n), 1);
  std::vector<int> members;
  int found = -1, partner = -1;
  double dist = 0;
  io.find_bond_atom_one(n, x_s, radii, unplaced.data(), 0, members.data(), &found, &partner, &dist);
  members.push_back(found);
  unplaced[found] = 0;
  while (static_cast<int>(members.size()) < n) {
    io.find_bond_atom_one(n, x_s, radii, unplaced.data(), static_cast<int>(members.size()),
                          members.data(), &found, &partner, &dist);
    if (found < 0) break;
    members.push_back(found);
    unplaced[found] = 0;
  }
  return static_cast<int>(members.size());
}

// The same two rescans, remembering for each waiting atom how many members (in join order) it
// has already failed against (for the larger corpus cells): a candidate is never moved while
// unplaced and a member never after joining, so those pairs fail again at every later step and
// only the members that joined since are tested. Order and partners are as above.
void memo_rescan_separation(const FileIO& io, std::vector<int>& natoms_out,
                            std::vector<int>& atoms) {
  const int n = io.natoms_cif;
  std::vector<int> unassigned(static_cast<size_t>(n), 1);
  std::vector<size_t> failed_upto(static_cast<size_t>(n), 0);
  int placed = 0;
  while (placed < n) {
    std::vector<int> members;
    for (int i = 0; i < n; i++) {
      if (unassigned[i]) {
        members.push_back(i);
        unassigned[i] = 0;
        break;
      }
    }
    std::fill(failed_upto.begin(), failed_upto.end(), 0);
    for (;;) {
      int found = -1;
      for (int i = 0; i < n && found < 0; i++) {
        if (!unassigned[i]) continue;
        for (size_t k = failed_upto[i]; k < members.size(); k++) {
          double dist = 0;
          if (members[k] != i && io.cif_atoms_bonded(i, members[k], &dist)) {
            found = i;
            break;
          }
          failed_upto[i] = k + 1;
        }
      }
      if (found < 0) break;
      members.push_back(found);
      unassigned[found] = 0;
    }
    natoms_out.push_back(static_cast<int>(members.size()));
    atoms.insert(atoms.end(), members.begin(), members.end());
    placed += static_cast<int>(members.size());
  }
}

int memo_rescan_join(const FileIO& io, int n, const double* radii, double* x_s) {
  std::vector<int> unplaced(static_cast<size_t>(n), 1);
  std::vector<size_t> failed_upto(static_cast<size_t>(n), 0);
  std::vector<int> members = {0};
  unplaced[0] = 0;
  while (static_cast<int>(members.size()) < n) {
    int found = -1;
    Vec3 place{};
    for (int i = 0; i < n && found < 0; i++) {
      if (!unplaced[i]) continue;
      for (size_t k = failed_upto[i]; k < members.size(); k++) {
        double dist = 0;
        if (members[k] != i && io.molecule_atoms_bonded(x_s, radii, i, members[k], &dist, &place)) {
          found = i;
          break;
        }
        failed_upto[i] = k + 1;
      }
    }
    if (found < 0) break;
    set_atom(x_s, found, place);
    members.push_back(found);
    unplaced[found] = 0;
  }
  return static_cast<int>(members.size());
}

// Bitwise equality of two double arrays (NaN equal to the same NaN).
bool same_bits(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

// ---- Generated crystals ----

// Element indexes with their separation radii spread from hydrogen to caesium.
const int kElements[] = {1, 6, 7, 8, 9, 16, 17, 26, 35, 53, 55};

// Cubic angstrom per atom at least in the generated cells.
constexpr double kVolumePerAtom = 20.0;

struct Crystal {
  double cell[6];
  std::vector<double> x_s;
  std::vector<int> atypes;
};

// A cell that closes, often very oblique (angles down to 15 and up to 165 degrees).
void random_cell(std::mt19937& rng, double cell[6]) {
  std::uniform_real_distribution<double> len(3.0, 22.0);
  std::uniform_real_distribution<double> mild(60.0, 120.0);
  std::uniform_real_distribution<double> steep(15.0, 165.0);
  const bool oblique = rng() % 3 == 0;
  for (;;) {
    for (int k = 0; k < 3; k++) cell[k] = len(rng);
    for (int k = 3; k < 6; k++) cell[k] = oblique ? steep(rng) : mild(rng);
    if (rng() % 4 == 0) cell[3] = cell[4] = cell[5] = 90.0;
    FileIO io;
    io.cell_cell6_to_latt3x3(cell, io.latt3x3);
    const double volume = io.latt3x3[0][0] * io.latt3x3[1][1] * io.latt3x3[2][2];
    if (std::isfinite(volume) && volume > 0.02 * cell[0] * cell[1] * cell[2]) return;
  }
}

// Atoms of every awkward kind: uniform, on and near the faces, outside [0, 1), exactly half a
// cell from another atom, chains that cross faces, copies and near copies of other atoms, and a
// few far out of the cell or not a number.
Crystal random_crystal(std::mt19937& rng, int natoms, bool far_atoms = true) {
  Crystal c;
  random_cell(rng, c.cell);
  FileIO io;
  io.cell_cell6_to_latt3x3(c.cell, io.latt3x3);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const double faces[] = {0.0, 1e-15, 1e-9, 0.5, 1.0 - 1e-16, 0.9999999, -1e-17, 0.25, 0.75};
  while (static_cast<int>(c.atypes.size()) < natoms) {
    const size_t have = c.atypes.size();
    const int kind = static_cast<int>(rng() % 7);
    double p[3];
    if (kind == 1) {
      for (double& v : p) v = rng() % 2 ? faces[rng() % 9] : unit(rng);
    } else if (kind == 2) {
      for (double& v : p) v = -1.5 + 4.0 * unit(rng);
    } else if (kind == 3 && have > 0) {
      const double* q = &c.x_s[3 * (rng() % have)];
      for (int k = 0; k < 3; k++) p[k] = q[k];
      p[rng() % 3] += rng() % 2 ? 0.5 : -0.5;
    } else if (kind == 4 && have > 0) {
      // A chain of steps near a bond length, wrapped back by one step as the expansion does.
      const double* q = &c.x_s[3 * (have - 1)];
      double step_cart[3] = {unit(rng) - 0.5, unit(rng) - 0.5, unit(rng) - 0.5};
      const double len = std::sqrt(step_cart[0] * step_cart[0] + step_cart[1] * step_cart[1] +
                                   step_cart[2] * step_cart[2]);
      for (double& v : step_cart) v *= (0.8 + 1.4 * unit(rng)) / len;
      double step[3];
      io.coord_c2f(step_cart, step);
      for (int k = 0; k < 3; k++) p[k] = FileIO::wrap_position_step(q[k] + step[k]);
    } else if (kind == 5 && have > 0) {
      const double* q = &c.x_s[3 * (rng() % have)];
      for (int k = 0; k < 3; k++) {
        const double jitter = (rng() % 3 == 0) ? 1e-3 * (unit(rng) - 0.5) * 2.2 : 0.0;
        const double image = (rng() % 4 == 0) ? (rng() % 2 ? 1.0 : -1.0) : 0.0;
        p[k] = q[k] + jitter + image;
      }
    } else if (kind == 6 && far_atoms && have > 0 && rng() % 4 == 0) {
      // Far out of the cell (beyond what a bin can hold) or not a number.
      const double* q = &c.x_s[3 * (rng() % have)];
      const double far[] = {1e7, -3e9, 4503599627370496.0, NAN};
      for (int k = 0; k < 3; k++) p[k] = q[k];
      p[rng() % 3] += far[rng() % 4];
    } else {
      for (double& v : p) v = unit(rng);
    }
    c.x_s.insert(c.x_s.end(), p, p + 3);
    c.atypes.push_back(kElements[rng() % (sizeof kElements / sizeof kElements[0])]);
  }
  // At least 20 cubic angstrom per atom, as in organic crystals: far from the crowding bounds.
  const double volume = io.latt3x3[0][0] * io.latt3x3[1][1] * io.latt3x3[2][2];
  const double scale = std::cbrt(kVolumePerAtom * natoms / volume);
  if (scale > 1.0) {
    for (int k = 0; k < 3; k++) c.cell[k] *= scale;
  }
  return c;
}

// The same crystal with atoms moved far out of the cell: whole large cell counts (the same
// wrapped position up to the rounding of the sum; 2^51 cells out only halves are left), or
// +-1e6..1e12 plus a fraction on one axis.
Crystal far_out(const Crystal& c, std::mt19937& rng) {
  Crystal far = c;
  const double whole[] = {1e6, -3e7, 8589934592.0, -1e12, 123456789012.0, 0x1p51};
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (size_t a = 0; a < far.atypes.size(); a++) {
    double* p = &far.x_s[3 * a];
    const int kind = static_cast<int>(rng() % 4);
    if (kind == 1) {
      for (int k = 0; k < 3; k++) p[k] += whole[rng() % 6];
    } else if (kind == 2) {
      const double magnitude = std::pow(10.0, 6 + static_cast<int>(rng() % 7)) + unit(rng);
      p[rng() % 3] += rng() % 2 ? magnitude : -magnitude;
    } else if (kind == 3) {
      const double shift = whole[rng() % 6];
      for (int k = 0; k < 3; k++) p[k] += shift;
    }
  }
  return far;
}

// A random crystal and its far-out copy, in that order.
std::vector<Crystal> near_and_far(std::mt19937& rng, int natoms, bool far_atoms = true) {
  std::vector<Crystal> both = {random_crystal(rng, natoms, far_atoms)};
  both.push_back(far_out(both[0], rng));
  return both;
}

// The same crystal with each coordinate moved by one of the whole numbers shifts: copies of one
// site then lie cells apart, beyond the one step that wraps a position.
Crystal whole_cells_apart(const Crystal& c, std::mt19937& rng, const std::vector<double>& shifts) {
  Crystal moved = c;
  for (double& v : moved.x_s) v += shifts[rng() % shifts.size()];
  return moved;
}

void load(FileIO& io, const Crystal& c, bool wide_atom) {
  for (int k = 0; k < 6; k++) io.cell_latt[k] = c.cell[k];
  io.cell_cell6_to_latt3x3(io.cell_latt, io.latt3x3);
  io.natoms_cif = static_cast<int>(c.atypes.size());
  io.cif_atypes = c.atypes;
  io.cif_x_s = c.x_s;
  io.cif_bond_radius.clear();
  for (int t : c.atypes) io.cif_bond_radius.push_back(io.find_element_radius_from_index_nw(t));
  if (wide_atom && !c.atypes.empty()) io.cif_bond_radius[c.atypes.size() / 2] = 99999.99;
}

// ---- The three steps against their oracles ----

// Per-axis fractional bound of overlapping copies, as the expansion takes it.
constexpr double kOverlapBound = 1e-3 + 1e-7;

// The cell lists that the overlap removal may be given: one of the overlaps' own bounds and a
// coarser one (as the separation's), whose pairs it finds bin by bin where the list allows, and
// one of a single bin per axis, which never does, so that the pass in copy order takes them.
struct OverlapList {
  const char* what;
  double bound;
  bool by_bins;  // whether the list meets the pairs bin by bin when the copies allow
};
const OverlapList kOverlapLists[] = {
    {"bins of the overlaps' bound", kOverlapBound, true},
    {"coarser bins", 0.1, true},
    {"one bin per axis", 0.4, false},
};

PeriodicCellList overlap_list(const std::vector<double>& x_s, int n, double bound) {
  const double bounds[3] = {bound, bound, bound};
  return PeriodicCellList(x_s.data(), n, bounds, std::vector<char>());
}

// Whether the overlap removal finds the pairs of cells bin by bin (unless they pile up).
bool overlaps_by_bins(const PeriodicCellList& cells) {
  const double bounds[3] = {kOverlapBound, kOverlapBound, kOverlapBound};
  return cells.pairs_by_bins(bounds) && cells.fullest_bins().front().atoms <= kCrowdFloorAtoms;
}

TEST(IndexedSteps, OverlapMarksEqualTheFullRescan) {
  for (const OverlapList& list : kOverlapLists) {
    SCOPED_TRACE(list.what);
    std::mt19937 rng(20261217);
    for (int trial = 0; trial < 120; trial++) {
      SCOPED_TRACE(trial);
      for (const Crystal& c : near_and_far(rng, 20 + static_cast<int>(rng() % 300))) {
        const int n = static_cast<int>(c.atypes.size());
        const PeriodicCellList cells = overlap_list(c.x_s, n, list.bound);
        std::vector<char> removed;
        const int nremoved = FileIO::mark_overlapping_copies(c.x_s, n, cells, removed);
        const std::vector<char> expected = rescan_overlaps(c.x_s, n);
        ASSERT_EQ(removed, expected);
        EXPECT_EQ(nremoved, std::count(expected.begin(), expected.end(), 1));
      }
    }
  }
}

// Copies that all lie near the cell: the overlapping pairs are met bin by bin (near copies at
// the tolerance, across faces and whole cells apart); every fourth crystal adds a pile on one
// site, which crowds a bin or holds more overlapping pairs than the bins take, and so goes to
// the pass in order. Either way the marks are the ordered rule's, and moving every coordinate by
// up to three whole cells changes none.
TEST(IndexedSteps, OverlapMarksOfCopiesNearTheCellEqualTheFullRescan) {
  for (const OverlapList& list : kOverlapLists) {
    SCOPED_TRACE(list.what);
    std::mt19937 rng(20261218);
    std::uniform_real_distribution<double> jitter(-2e-4, 2e-4);
    const std::vector<double> shifts = {-3, -2, -1, 0, 1, 2, 3};
    int by_bins = 0;
    for (int trial = 0; trial < 40; trial++) {
      SCOPED_TRACE(trial);
      Crystal c = random_crystal(rng, 100 + static_cast<int>(rng() % 1500), false);
      if (trial % 4 == 3) {
        // Around a corner of every bin: spread over eight bins, none crowded on its own.
        for (int k = 0; k < 400; k++) {
          for (int a = 0; a < 3; a++) c.x_s.push_back(jitter(rng));
          c.atypes.push_back(c.atypes[0]);
        }
      }
      const int n = static_cast<int>(c.x_s.size() / 3);
      const PeriodicCellList cells = overlap_list(c.x_s, n, list.bound);
      if (overlaps_by_bins(cells)) by_bins++;
      std::vector<char> removed;
      const int nremoved = FileIO::mark_overlapping_copies(c.x_s, n, cells, removed);
      const std::vector<char> expected = rescan_overlaps(c.x_s, n);
      ASSERT_EQ(removed, expected);
      EXPECT_EQ(nremoved, std::count(expected.begin(), expected.end(), 1));
      const Crystal moved = whole_cells_apart(c, rng, shifts);
      std::vector<char> moved_removed;
      EXPECT_EQ(FileIO::mark_overlapping_copies(moved.x_s, n,
                                                overlap_list(moved.x_s, n, list.bound),
                                                moved_removed),
                nremoved);
      ASSERT_EQ(moved_removed, rescan_overlaps(moved.x_s, n));
      ASSERT_EQ(moved_removed, removed);
    }
    // Bin by bin where the list allows, save for some of the crystals with a pile.
    EXPECT_GE(by_bins, list.by_bins ? 30 : 0);
    EXPECT_LE(by_bins, list.by_bins ? 40 : 0);
  }
}

TEST(IndexedSteps, OverlapsOfCopiesAtTheToleranceAcrossFacesAndWholeCellsApart) {
  // One copy per row, and whether an earlier copy removes it.
  struct Copy {
    double p[3];
    char removed;
  };
  const Copy copies[] = {
      {{0.3, 0.3, 0.3}, 0},
      {{0.3 + 0.999e-3, 0.3, 0.3}, 1},  // just inside 1e-3
      {{0.0, 0.5, 0.5}, 0},
      {{0.9999999, 0.5, 0.5}, 1},  // through the face
      {{2.0000001, 0.5, 0.5}, 1},  // two cells off, beyond one step of wrapping
      {{0.6, 0.6, 0.6}, 0},
      {{0.6, 0.6, 0.6 + 1.001e-3}, 0},  // just outside 1e-3
      {{-2.7, 3.3, 0.3}, 1},            // whole cells off on two axes
      {{0.6, -2.4, 2000000.6}, 1},      // beyond 2^20 cells: binned apart from the rest
      {{0x1p40 + 0.25, 0.5, 0.5}, 0},   // a quarter cell from copy 2
      {{3.0011, 0.5, 0.5}, 0},          // just outside 1e-3, three cells off
      {{0.75, 0.75, 0.75}, 0},
      {{0.75, 0.75 + 0x1p45, 0.75 - 0x1p45}, 1},
      {{0.25, 0.5, 0.5 - 0x1p40}, 1},  // copy 9's site
  };
  std::vector<double> x_s;
  std::vector<char> expected;
  for (const Copy& c : copies) {
    x_s.insert(x_s.end(), c.p, c.p + 3);
    expected.push_back(c.removed);
  }
  const int n = static_cast<int>(expected.size());
  std::vector<char> removed;
  EXPECT_EQ(FileIO::mark_overlapping_copies(x_s, n, overlap_list(x_s, n, kOverlapBound), removed),
            7);
  EXPECT_EQ(removed, expected);
  EXPECT_EQ(removed, rescan_overlaps(x_s, n));
}

TEST(IndexedSteps, OverlapMarksOfManyChunksEqualTheOrderedRuleWhateverTheThreads) {
  // An expansion of 20000 atoms by four operations into several chunks of copies, a seventh of
  // the atoms on special positions. Uniform atoms with the special positions spread over the
  // cell: the overlapping pairs are found bin by bin on all threads. The generator's awkward
  // atoms (near copies, faces, a few not numbers) with the special positions piled on two
  // sites, beyond the pairs' room: the pass in order takes them.
  std::mt19937 rng(41);
  const Crystal c = random_crystal(rng, 20000, false);
  const int n = static_cast<int>(c.atypes.size());
  std::uniform_real_distribution<double> uniform(0.0, 1.0);
  std::vector<double> spread_atoms(c.x_s.size());
  for (double& v : spread_atoms) v = uniform(rng);
  struct Case {
    const char* what;
    bool piled;
    bool by_bins;
  };
  const Case cases[] = {{"special positions spread over the cell", false, true},
                        {"piles on two sites", true, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    std::vector<double> unit = k.piled ? c.x_s : spread_atoms;
    for (int a = 0; a < 2800; a++) {
      const double spread[3] = {(a % 14) / 14.0, (a / 14 % 14) / 14.0, (a / 196) / 14.0};
      for (int j = 0; j < 3; j++) {
        unit[3 * (7 * a) + j] = k.piled ? (a % 2 ? 0.5 : 2e-4 * (a % 3)) : spread[j];
      }
    }
    if (k.piled) {
      for (int a = 0; a < 10; a++) unit[3 * (1999 * a + 3)] = NAN;
    }
    const double signs[4] = {1, -1, 1, -1};
    const double shifts[4] = {0, 0, 0.5, 0.5};
    std::vector<double> x_s;
    for (int o = 0; o < 4; o++) {
      for (double v : unit) x_s.push_back(FileIO::wrap_position_step(signs[o] * v + shifts[o]));
    }
    const int ncopies = 4 * n;
    ASSERT_GT(static_cast<size_t>(ncopies), 2 * kLightItemsPerChunk);
    const std::vector<char> expected = sequential_overlaps(x_s, ncopies);
    const auto nexpected = std::count(expected.begin(), expected.end(), 1);
    EXPECT_GT(nexpected, 6000);
    const PeriodicCellList cells = overlap_list(x_s, ncopies, kOverlapBound);
    EXPECT_EQ(overlaps_by_bins(cells), k.by_bins);
    for (int threads : {1, 4}) {
      SCOPED_TRACE(threads);
      limit_worker_threads(threads);
      std::vector<char> removed;
      EXPECT_EQ(FileIO::mark_overlapping_copies(x_s, ncopies, cells, removed), nexpected);
      EXPECT_EQ(removed, expected);
    }
    limit_worker_threads(0);
  }
}

TEST(IndexedSteps, SeparationEqualsRepeatedSearchSteps) {
  std::mt19937 rng(77);
  for (int trial = 0; trial < 60; trial++) {
    SCOPED_TRACE(trial);
    for (const Crystal& c : near_and_far(rng, 10 + static_cast<int>(rng() % 200))) {
      FileIO io;
      load(io, c, trial % 10 == 3);
      io.separate_cif_molecules(false);
      std::vector<int> natoms, atoms;
      rescan_separation(io, natoms, atoms);
      ASSERT_EQ(io.ucell_mol_natoms, natoms);
      ASSERT_EQ(io.ucell_mol_atoms, atoms);
      std::vector<int> memo_natoms, memo_atoms;  // the corpus oracle agrees with the plain one
      memo_rescan_separation(io, memo_natoms, memo_atoms);
      ASSERT_EQ(memo_atoms, atoms);
    }
  }
}

TEST(IndexedSteps, JoiningEqualsRepeatedSearchSteps) {
  std::mt19937 rng(4242);
  int incomplete = 0;
  std::vector<Crystal> pair;  // odd trials: the far-out copy of the previous crystal
  for (int trial = 0; trial < 160; trial++) {
    SCOPED_TRACE(trial);
    if (trial % 2 == 0) pair = near_and_far(rng, 5 + static_cast<int>(rng() % 150));
    const Crystal& c = pair[trial % 2];
    FileIO io;
    load(io, c, false);
    const int n = io.natoms_cif;
    std::vector<double> radii(static_cast<size_t>(n));
    for (int a = 0; a < n; a++) radii[a] = io.find_element_radius_from_index(c.atypes[a]);
    if (trial / 2 % 10 == 7) radii[n / 2] = 99999.99;  // an atom within reach of all
    std::vector<double> indexed = c.x_s, expected = c.x_s, memo = c.x_s;
    const int placed = io.join_molecule_atoms(n, radii.data(), indexed.data());
    ASSERT_EQ(placed, rescan_join(io, n, radii.data(), expected.data()));
    ASSERT_TRUE(same_bits(indexed, expected));
    ASSERT_EQ(memo_rescan_join(io, n, radii.data(), memo.data()), placed);
    ASSERT_TRUE(same_bits(memo, expected));
    if (placed < n) incomplete++;
  }
  EXPECT_GT(incomplete, 0);  // the generator also makes atom sets that cannot be joined
}

// Each molecule the separation finds, joined as the per-molecule step does (atoms in join
// order, covalent radii); members drift out of the cell as chains cross faces again and again.
TEST(IndexedSteps, JoiningSeparatedMoleculesEqualsRepeatedSearchSteps) {
  std::mt19937 rng(99);
  std::vector<Crystal> pair;  // odd trials: the far-out copy of the previous crystal
  for (int trial = 0; trial < 80; trial++) {
    SCOPED_TRACE(trial);
    if (trial % 2 == 0) pair = near_and_far(rng, 30 + static_cast<int>(rng() % 200));
    const Crystal& c = pair[trial % 2];
    FileIO io;
    load(io, c, false);
    io.separate_cif_molecules(false);
    size_t s = 0;
    for (int count : io.ucell_mol_natoms) {
      std::vector<double> x_s;
      std::vector<double> radii;
      for (int j = 0; j < count; j++) {
        const int g = io.ucell_mol_atoms[s + j];
        x_s.insert(x_s.end(), &c.x_s[3 * g], &c.x_s[3 * g] + 3);
        radii.push_back(io.find_element_radius_from_index(c.atypes[g]));
      }
      s += static_cast<size_t>(count);
      std::vector<double> expected = x_s;
      ASSERT_EQ(io.join_molecule_atoms(count, radii.data(), x_s.data()),
                rescan_join(io, count, radii.data(), expected.data()));
      ASSERT_TRUE(same_bits(x_s, expected));
    }
  }
}

// A diamond-like framework: every atom bonded into one molecule that crosses every face.
Crystal diamond_network(int reps, double stretch_gamma) {
  Crystal c;
  const double a = 3.567 * reps;
  const double cell[6] = {a, a, a, 90, 90, stretch_gamma};
  std::copy(cell, cell + 6, c.cell);
  const double basis[8][3] = {{0, 0, 0},          {0, 0.5, 0.5},      {0.5, 0, 0.5},
                              {0.5, 0.5, 0},      {0.25, 0.25, 0.25}, {0.25, 0.75, 0.75},
                              {0.75, 0.25, 0.75}, {0.75, 0.75, 0.25}};
  for (int i = 0; i < reps; i++) {
    for (int j = 0; j < reps; j++) {
      for (int k = 0; k < reps; k++) {
        for (const auto& b : basis) {
          c.x_s.push_back((b[0] + i) / reps);
          c.x_s.push_back((b[1] + j) / reps);
          c.x_s.push_back((b[2] + k) / reps);
          c.atypes.push_back(6);
        }
      }
    }
  }
  return c;
}

TEST(IndexedSteps, NetworkSeparationAndJoiningEqualTheRescan) {
  for (const int reps : {1, 2, 3}) {
    SCOPED_TRACE(reps);
    const Crystal c = diamond_network(reps, 90.0);
    FileIO io;
    load(io, c, false);
    io.separate_cif_molecules(false);
    ASSERT_EQ(io.ucell_mol_natoms, std::vector<int>{8 * reps * reps * reps});
    std::vector<int> natoms, atoms;
    rescan_separation(io, natoms, atoms);
    ASSERT_EQ(io.ucell_mol_atoms, atoms);
    const int n = io.natoms_cif;
    std::vector<double> x_s, radii;
    for (int g : io.ucell_mol_atoms) {
      x_s.insert(x_s.end(), &c.x_s[3 * g], &c.x_s[3 * g] + 3);
      radii.push_back(io.find_element_radius_from_index(6));
    }
    std::vector<double> expected = x_s;
    ASSERT_EQ(io.join_molecule_atoms(n, radii.data(), x_s.data()), n);
    ASSERT_EQ(rescan_join(io, n, radii.data(), expected.data()), n);
    ASSERT_TRUE(same_bits(x_s, expected));
    // Joined through the faces, the framework reaches out of the cell.
    const auto range = std::minmax_element(x_s.begin(), x_s.end());
    EXPECT_TRUE(*range.first < 0.0 || *range.second >= 1.0);
  }
}

// ---- Cell list ----

TEST(PeriodicCellList, CandidatesCoverEveryPairWithinTheBounds) {
  std::mt19937 rng(5);
  std::vector<Crystal> pair;  // odd trials: the far-out copy of the previous crystal
  for (int trial = 0; trial < 80; trial++) {
    SCOPED_TRACE(trial);
    if (trial % 2 == 0) pair = near_and_far(rng, 50 + static_cast<int>(rng() % 200));
    const Crystal& c = pair[trial % 2];
    FileIO io;
    io.cell_cell6_to_latt3x3(c.cell, io.latt3x3);
    const double threshold = 1.0 + 3.0 * (rng() % 100) / 100.0;
    double bounds[3];
    fractional_bounds(io.latt3x3, threshold, bounds);
    const int n = static_cast<int>(c.atypes.size());
    const PeriodicCellList cells(c.x_s.data(), n, bounds, std::vector<char>());
    for (int i = 0; i < n; i++) {
      std::vector<char> seen(static_cast<size_t>(n), 0);
      cells.for_each_candidate(atom_at(c.x_s, i), false, [&](int j) { seen[j]++; });
      for (int j = 0; j < n; j++) {
        ASSERT_LE(seen[j], 1) << "visited twice";
        double d[3], cart[3];
        for (int k = 0; k < 3; k++)
          d[k] = FileIO::wrap_displacement_full(c.x_s[3 * j + k] - c.x_s[3 * i + k]);
        io.coord_f2c(d, cart);
        const double len = std::sqrt((cart[0] * cart[0] + cart[1] * cart[1]) + cart[2] * cart[2]);
        if (len < threshold) {
          ASSERT_EQ(seen[j], 1) << i << " misses " << j;
        }
      }
    }
  }
}

TEST(PeriodicCellList, BinsShrinkWithTheBoundAndObliqueCellsNeedWiderBounds) {
  FileIO io;
  const double cube[6] = {30, 30, 30, 90, 90, 90};
  io.cell_cell6_to_latt3x3(cube, io.latt3x3);
  double b[3];
  fractional_bounds(io.latt3x3, 3.0, b);
  EXPECT_NEAR(b[0], 0.1, 1e-6);
  const std::vector<double> x_s(3 * 1000, 0.5);
  const PeriodicCellList fine(x_s.data(), 1000, b, std::vector<char>());
  EXPECT_EQ(fine.bins(0), 9);  // floor(1 / 0.1000001)
  const double half[3] = {0.4, 0.5, 0.2};
  const PeriodicCellList coarse(x_s.data(), 1000, half, std::vector<char>());
  EXPECT_EQ(coarse.bins(0), 1);
  EXPECT_EQ(coarse.bins(1), 1);
  EXPECT_EQ(coarse.bins(2), 5);
  // gamma 20 degrees: along a the bound grows by 1 / sin(20 degrees), about 2.9 times.
  const double oblique[6] = {30, 30, 30, 90, 90, 20};
  io.cell_cell6_to_latt3x3(oblique, io.latt3x3);
  fractional_bounds(io.latt3x3, 3.0, b);
  EXPECT_NEAR(b[0], 0.1 / std::sin(20.0 * 3.14159265358979 / 180.0), 1e-6);
  EXPECT_NEAR(b[2], 0.1, 1e-6);
}

TEST(PeriodicCellList, NonFiniteAndWideAtomsAreCandidatesOfEveryQueryFarAtomsByTheirImage) {
  // Atom 2 lies ten million cells out at the image (0, 0.6, 0.6), atom 5 a trillion cells out
  // at the image of atom 0, atom 6 beyond 2^50 cells (fraction 0, rounding beyond any bin).
  std::vector<double> x_s = {0.1, 0.1,  0.1, 0.6, 0.6, 0.6, 1e7,      0.6,         0.6,
                             NAN, 0.1,  0.1, 0.62, 0.6, 0.6, 1e12 + 0.1, 0.1, -1e12 + 0.1,
                             0x1p51, 0.1, 0.1};
  std::vector<char> always = {0, 0, 0, 0, 1, 0, 0};
  for (int k = 0; k < 40; k++) {  // enough atoms for bins, all far from the first atom
    x_s.insert(x_s.end(), {0.4, 0.4, 0.4 + 0.001 * k});
    always.push_back(0);
  }
  const int n = static_cast<int>(always.size());
  const double bounds[3] = {0.05, 0.5, 0.5};  // 20 bins along x only
  const PeriodicCellList cells(x_s.data(), n, bounds, always);
  ASSERT_EQ(cells.bins(0), 20);
  const auto candidates = [&](const double* p, bool everything) {
    std::vector<int> got;
    cells.for_each_candidate(atom_at(p, 0), everything, [&](int j) { got.push_back(j); });
    std::sort(got.begin(), got.end());
    return got;
  };
  EXPECT_EQ(candidates(&x_s[0], false), (std::vector<int>{0, 3, 4, 5, 6}));
  EXPECT_EQ(candidates(&x_s[15], false), (std::vector<int>{0, 3, 4, 5, 6}));
  EXPECT_EQ(candidates(&x_s[6], false), (std::vector<int>{2, 3, 4, 6}));
  const double image_of_2[3] = {-4e9, 0.6 - 3.0, 0.6};
  EXPECT_EQ(candidates(image_of_2, false), candidates(&x_s[6], false));
  EXPECT_EQ(static_cast<int>(candidates(&x_s[18], false).size()), n);  // beyond 2^50 sees all
  EXPECT_EQ(static_cast<int>(candidates(&x_s[0], true).size()), n);
}

// Random fractions with atoms on bin faces, piled on one site, on the cell's faces and whole
// cells out.
std::vector<double> awkward_atoms(std::mt19937& rng, int n, int faces) {
  std::uniform_real_distribution<double> u(0.0, 1.0);
  std::vector<double> x_s;
  for (int i = 0; i < n; i++) {
    for (int k = 0; k < 3; k++) {
      double v = u(rng);
      switch (rng() % 8) {
        case 0: v = static_cast<double>(rng() % faces) / faces; break;  // on a bin face
        case 1: v += static_cast<double>(static_cast<int>(rng() % 7) - 3); break;
        case 2: v = (rng() % 2 == 0) ? -1e-17 : 1.0; break;
        default: break;
      }
      x_s.push_back(v);
    }
  }
  for (int i = 0; i < 12; i++) x_s.insert(x_s.end(), {0.25, 0.5, 0.75});
  return x_s;
}

// Bin by bin, over all slabs, every pair within the bounds is met once and no pair twice: reach
// of one bin and of half a bin (bins coarsened to the atom count), of two bins on one axis,
// different bins per axis.
TEST(PeriodicCellList, PairsByBinsMeetEveryPairWithinTheBoundsOnce) {
  struct Case {
    const char* what;
    double list[3];    // the bounds the list is built for
    double search[3];  // the bounds of the pair search
    int atoms;
  };
  const Case cases[] = {
      {"reach of one bin", {0.1, 0.1, 0.1}, {0.1, 0.1, 0.1}, 600},
      {"reach of half a coarsened bin", {0.04, 0.04, 0.04}, {0.04, 0.04, 0.04}, 500},
      {"reach of two bins on one axis", {0.05, 0.1, 0.1}, {0.11, 0.1, 0.1}, 3000},
      {"bins differ per axis", {0.02, 0.2, 0.07}, {0.02, 0.2, 0.07}, 2000},
  };
  std::mt19937 rng(77);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const std::vector<double> x_s = awkward_atoms(rng, k.atoms, 10);
    const int n = static_cast<int>(x_s.size() / 3);
    const PeriodicCellList cells(x_s.data(), n, k.list, std::vector<char>());
    ASSERT_TRUE(cells.pairs_by_bins(k.search));
    std::vector<std::vector<uint8_t>> met(static_cast<size_t>(n), std::vector<uint8_t>(n, 0));
    // One slab at a time, as the chunks of a parallel search take them.
    for (int slab = 0; slab < cells.slabs(); slab++) {
      cells.for_each_pair_in_slabs(
          slab, slab + 1, k.search, [&](int i, int j) { met[std::min(i, j)][std::max(i, j)]++; },
          [] { return false; });
    }
    int within = 0;
    for (int i = 0; i < n; i++) {
      for (int j = i + 1; j < n; j++) {
        ASSERT_LE(met[i][j], 1U) << i << " and " << j << " met twice";
        bool inside = true;
        for (int a = 0; a < 3; a++) {
          const double d = FileIO::wrap_displacement_full(x_s[3 * j + a] - x_s[3 * i + a]);
          inside = inside && std::fabs(d) <= k.search[a];
        }
        if (inside) {
          within++;
          ASSERT_EQ(met[i][j], 1U) << i << " and " << j << " are within the bounds, not met";
        }
      }
    }
    EXPECT_GT(within, 100);  // the cases hold many pairs, piles among them
  }
}

// What keeps a pair search off the bins: one bin per axis, an always-candidate, an atom beyond
// 2^20 cells (a grid of its own), a search reach that spans the bins of an axis both ways.
TEST(PeriodicCellList, PairsByBinsOnlyWhereEveryPairIsMetOnce) {
  struct Case {
    const char* what;
    double list;
    double search;
    bool always;
    double shift;  // added to atom 0's x
    bool by_bins;
  };
  const Case cases[] = {
      {"plain atoms", 0.1, 0.1, false, 0.0, true},
      {"one bin per axis", 0.4, 0.4, false, 0.0, false},
      {"an always-candidate", 0.1, 0.1, true, 0.0, false},
      {"an atom beyond 2^20 cells", 0.1, 0.1, false, 0x1p21, false},
      {"an atom 1000 cells out", 0.1, 0.1, false, 1000.0, true},
      {"search reach beyond the bins", 0.1, 0.45, false, 0.0, false},
  };
  std::mt19937 rng(78);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    std::vector<double> x_s = awkward_atoms(rng, 600, 10);
    x_s[0] += k.shift;
    std::vector<char> always(x_s.size() / 3, 0);
    always[1] = k.always ? 1 : 0;
    const double list[3] = {k.list, k.list, k.list};
    const double search[3] = {k.search, k.search, k.search};
    const PeriodicCellList cells(x_s.data(), static_cast<int>(always.size()), list, always);
    EXPECT_EQ(cells.pairs_by_bins(search), k.by_bins);
  }
}

// ---- Whole pipeline: read, expand, separate, join, against an oracle built from the text ----

// The reader's atoms and operations taken from io, expanded, freed of overlaps, separated and
// joined by the oracles; every array compared bit for bit with what the indexed run produced.
// Returns an empty text when all agree; the joining's failure is compared by its placed count.
std::string compare_pipeline(const std::string& path) {
  FileIO io;
  std::optional<CellBondGraph> near_pairs = io.read_cif_crystal(path.c_str(), false);
  if (near_pairs) std::printf("LISTED\n");
  FileIO ref;
  for (int k = 0; k < 6; k++) ref.cell_latt[k] = io.cell_latt[k];
  ref.cell_cell6_to_latt3x3(ref.cell_latt, ref.latt3x3);
  const Atoms& at = io.cif_atoms;
  const size_t n = at.label.size();
  const size_t nops = io.spacegroup_ops.size();
  std::vector<int> atypes;
  std::vector<double> radii, x_s;
  for (size_t o = 0; o < nops; o++) {
    SymOp op{};
    ref.ParseTransformString(io.spacegroup_ops[o], op);
    for (size_t a = 0; a < n; a++) {
      const int t = ref.find_element_index_two_then_one_letter(std::string(at.type_symbol[a]));
      atypes.push_back(t);
      radii.push_back(ref.find_element_radius_from_index_nw(t));
      const Vec3 p = op.apply({std::strtod(at.fract_x.c_str(a), nullptr),
                               std::strtod(at.fract_y.c_str(a), nullptr),
                               std::strtod(at.fract_z.c_str(a), nullptr)});
      for (int r = 0; r < 3; r++) x_s.push_back(FileIO::wrap_position_step(p[r]));
    }
  }
  const std::vector<char> removed = rescan_overlaps(x_s, static_cast<int>(nops * n));
  for (size_t c = 0; c < nops * n; c++) {
    if (removed[c]) continue;
    ref.cif_atypes.push_back(atypes[c]);
    ref.cif_bond_radius.push_back(radii[c]);
    ref.cif_x_s.insert(ref.cif_x_s.end(), &x_s[3 * c], &x_s[3 * c] + 3);
  }
  ref.natoms_cif = static_cast<int>(ref.cif_atypes.size());
  ref.cif_x.resize(ref.cif_x_s.size());
  for (int i = 0; i < ref.natoms_cif; i++) ref.coord_f2c(&ref.cif_x_s[3 * i], &ref.cif_x[3 * i]);
  if (io.natoms_cif != ref.natoms_cif) return "natoms_cif differs";
  if (io.cif_atypes != ref.cif_atypes) return "cif_atypes differ";
  if (!same_bits(io.cif_x_s, ref.cif_x_s)) return "cif_x_s differs";
  if (!same_bits(io.cif_x, ref.cif_x)) return "cif_x differs";
  std::vector<int> natoms, order;
  memo_rescan_separation(ref, natoms, order);
  if (io.ucell_mol_natoms != natoms || io.ucell_mol_atoms != order) return "molecules differ";

  // Per-molecule arrays: join each by the oracle, then the centre step and Cartesian values.
  std::vector<std::vector<double>> mol_x_s, mol_x;
  size_t s = 0;
  for (size_t m = 0; m < natoms.size(); m++) {
    const int count = natoms[m];
    std::vector<int> types;
    std::vector<double> xs, rad;
    for (int j = 0; j < count; j++) {
      const int g = order[s + j];
      types.push_back(ref.cif_atypes[g]);
      rad.push_back(ref.find_element_radius_from_index(ref.cif_atypes[g]));
      xs.insert(xs.end(), &ref.cif_x_s[3 * g], &ref.cif_x_s[3 * g] + 3);
    }
    s += static_cast<size_t>(count);
    const int placed = memo_rescan_join(ref, count, rad.data(), xs.data());
    if (placed < count) {
      // The indexed run must stop with the same counts.
      std::printf("expect 2670 nat_bonded = %d, natoms = %d\n", placed, count);
      std::fflush(stdout);
      break;
    }
    ref.shift_molecule_centre(static_cast<int>(m) + 1, count, types.data(), xs.data(), false);
    std::vector<double> xc(xs.size());
    for (int j = 0; j < count; j++) ref.coord_f2c(&xs[3 * j], &xc[3 * j]);
    mol_x_s.push_back(xs);
    mol_x.push_back(xc);
  }
  io.input_mode = 2;
  io.read_crystal_strcuture_files(false, false, std::move(near_pairs));
  if (io.mol_x_s.size() != mol_x_s.size()) return "molecule count differs";
  for (size_t m = 0; m < mol_x_s.size(); m++) {
    if (!same_bits(io.mol_x_s[m], mol_x_s[m]) || !same_bits(io.mol_x[m], mol_x[m])) {
      return "per-molecule coordinates differ in molecule " + std::to_string(m + 1);
    }
  }
  return "";
}

// Exit status of a child whose comparison found a difference.
constexpr int kStatusDiffers = 42;

// Runs compare_pipeline in a child (the reader may stop the process); empty text when the
// indexed and the oracle results agree, or both stop at the same place with the same counts.
// listed: whether the run listed the near pairs.
std::string compare_in_child(const std::string& path, const TempDir& dir,
                             bool* listed = nullptr) {
  const std::string log_path = dir.file("compare.log");
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int fd = ::open(log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(fd, 1);
    ::dup2(fd, 2);
    const std::string diff = compare_pipeline(path);
    std::printf("\nRESULT %s\n", diff.c_str());
    std::fflush(stdout);
    ::_exit(diff.empty() ? 0 : kStatusDiffers);
  }
  int wstatus = 0;
  ::waitpid(pid, &wstatus, 0);
  const std::string log = read_file(log_path);
  if (listed != nullptr) *listed = log.find("LISTED\n") != std::string::npos;
  if (WIFSIGNALED(wstatus)) return "crashed: " + log;
  const int status = WEXITSTATUS(wstatus);
  if (status == 0) return "";
  if (status == kStatusDiffers) return log.substr(log.rfind("RESULT"));
  // A fatal stop: the joining's stop must be the one the oracle foresaw; others come from the
  // reader before any indexed step and concern both alike.
  const size_t expect = log.find("expect 2670 ");
  if (log.find("line 2670") != std::string::npos) {
    if (expect == std::string::npos) return "indexed joining stopped, oracle did not";
    const std::string counts = log.substr(expect + 12, log.find('\n', expect) - expect - 12);
    if (log.find(counts, log.find("line 2670")) == std::string::npos)
      return "counts differ: " + log;
    return "";
  }
  if (expect != std::string::npos) return "oracle stopped, indexed joining did not";
  return "";
}

TEST(IndexedPipeline, EveryCorpusFileMatchesTheOracle) {
  const std::string dir = std::string(CV_CORPUS) + "/cif";
  if (!std::filesystem::is_directory(dir)) GTEST_SKIP() << "no corpus at " << dir;
  TempDir tmp;
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".cif") continue;
    SCOPED_TRACE(entry.path().filename().string());
    EXPECT_EQ(compare_in_child(entry.path().string(), tmp), "");
    files++;
  }
  EXPECT_GT(files, 0);
}

// A CIF text of the crystal's atoms under the given operations.
std::string cif_text(const Crystal& c, const std::vector<std::string>& ops) {
  std::string s = "data_generated\n";
  const char* tags[6] = {"_cell_length_a",    "_cell_length_b",   "_cell_length_c",
                         "_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma"};
  char buf[160];
  for (int k = 0; k < 6; k++) {
    std::snprintf(buf, sizeof buf, "%s %.10g\n", tags[k], c.cell[k]);
    s += buf;
  }
  s += "loop_\n_symmetry_equiv_pos_as_xyz\n";
  for (const std::string& op : ops) s += "'" + op + "'\n";
  s += "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n"
       "_atom_site_fract_y\n_atom_site_fract_z\n";
  char sym[3];
  FileIO io;
  for (size_t a = 0; a < c.atypes.size(); a++) {
    io.find_element_name_from_index(c.atypes[a], sym);
    std::snprintf(buf, sizeof buf, "%s%zu %s %.17g %.17g %.17g\n", sym, a + 1, sym, c.x_s[3 * a],
                  c.x_s[3 * a + 1], c.x_s[3 * a + 2]);
    s += buf;
  }
  return s;
}

// Generated crystals through the reader: space groups with special positions (atoms on
// inversion centres, mirrors and axes), random atoms and chains, orthogonal and oblique cells.
TEST(IndexedPipeline, GeneratedCrystalsMatchTheOracle) {
  const std::vector<std::vector<std::string>> groups = {
      {"x,y,z"},
      {"x,y,z", "-x,-y,-z"},
      {"x,y,z", "-x,y+1/2,-z+1/2", "-x,-y,-z", "x,-y+1/2,z+1/2"},
      {"x,y,z", "-x,-y,z", "-y,x,z", "y,-x,z", "-x,-y,-z", "x,y,-z", "y,-x,-z", "-y,x,-z"},
      {"x,y,z", "z,x,y", "y,z,x", "-x,-y,-z", "-z,-x,-y", "-y,-z,-x", "x+1/2,y+1/2,z",
       "-x+1/2,-y+1/2,-z"},
  };
  std::mt19937 rng(31337);
  TempDir tmp;
  for (int trial = 0; trial < 24; trial++) {
    SCOPED_TRACE(trial);
    const std::vector<std::string>& ops = groups[trial % groups.size()];
    Crystal c = random_crystal(rng, 4 + static_cast<int>(rng() % 40), false);  // readable
    if (trial % groups.size() >= 3) {  // the 4-fold and 3-fold groups need a cube-like cell
      c.cell[1] = c.cell[2] = c.cell[0];
      c.cell[3] = c.cell[4] = c.cell[5] = 90.0;
    }
    // Special positions: atoms on the origin, on the mirror z = 0 and at the cell centre.
    const double special[3][3] = {{0, 0, 0}, {0.21, 0.37, 0}, {0.5, 0.5, 0.5}};
    for (const auto& p : special) {
      c.x_s.insert(c.x_s.end(), p, p + 3);
      c.atypes.push_back(8);
    }
    const std::string path = tmp.file("generated.cif");
    write_file(path, cif_text(c, ops));
    EXPECT_EQ(compare_in_child(path, tmp), "");
    // The same sites cells apart, a few of them two million cells out: copies of one site made
    // by rotations then lie any number of cells apart.
    write_file(path, cif_text(whole_cells_apart(c, rng, {-3, -1, 0, 1, 2, 3, 2e6}), ops));
    EXPECT_EQ(compare_in_child(path, tmp), "");
  }
}

// ---- The near pairs listed once for the separation and the joining ----

// Larger cells of atoms near the cell (no far-out ones), so that most take the listed path:
// random atoms, chains across faces, copies half a cell apart, oblique cells, P1 and P-1.
TEST(ListedBonds, GeneratedCrystalsMatchTheOracle) {
  const std::vector<std::vector<std::string>> groups = {{"x,y,z"}, {"x,y,z", "-x,-y,-z"}};
  std::mt19937 rng(4242);
  TempDir tmp;
  int listed_runs = 0;
  const int trials = 16;
  for (int trial = 0; trial < trials; trial++) {
    SCOPED_TRACE(trial);
    Crystal c = random_crystal(rng, 500 + static_cast<int>(rng() % 1000), false);
    for (int k = 0; k < 3; k++) c.cell[k] = std::max(c.cell[k], 16.0);  // no needle cells
    const std::string path = tmp.file("listed.cif");
    write_file(path, cif_text(c, groups[trial % 2]));
    bool listed = false;
    EXPECT_EQ(compare_in_child(path, tmp, &listed), "");
    if (listed) listed_runs++;
  }
  // Both ways are met: the listed pairs, and the cell lists where the joining's reach spans too
  // many of the separation's bins for the pairs to be met bin by bin.
  EXPECT_GE(listed_runs, trials / 4) << listed_runs;
  EXPECT_GE(trials - listed_runs, trials / 4) << trials - listed_runs;
}

// What keeps a crystal on the cell-list search: a small cell (bounds of a third of it or more),
// an atom far out of the cell, not a number, or with a wide radius; a large plain cell is listed.
TEST(ListedBonds, OnlyCrystalsWithinTheConditionsAreListed) {
  struct Case {
    const char* what;
    int reps;
    double shift;      // added to atom 5's x
    bool wide_atom;    // one atom with a separation radius beyond any bin
    bool listed;
  };
  const Case cases[] = {
      {"large plain cell", 3, 0.0, false, true},
      {"small cell", 1, 0.0, false, false},
      {"one atom 2^21 cells out", 3, 0x1p21, false, false},
      {"one atom 1000 cells out", 3, 1000.0, false, true},
      {"one coordinate not a number", 3, NAN, false, false},
      {"one wide atom", 3, 0.0, true, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Crystal c = diamond_network(k.reps, 90.0);
    c.x_s[15] += k.shift;
    FileIO io;
    load(io, c, k.wide_atom);
    EXPECT_EQ(io.separate_molecules(false, std::nullopt).has_value(), k.listed);
  }
}

// A cubic lattice of reps^3 cells of edge spacing (angstrom), with the basis given in cell units.
Crystal cubic_lattice(int type, double spacing, int reps,
                      const std::vector<std::array<double, 3>>& basis) {
  Crystal c;
  const double a = spacing * reps;
  const double cell[6] = {a, a, a, 90, 90, 90};
  std::copy(cell, cell + 6, c.cell);
  for (int i = 0; i < reps; i++) {
    for (int j = 0; j < reps; j++) {
      for (int l = 0; l < reps; l++) {
        for (const auto& b : basis) {
          c.x_s.insert(c.x_s.end(), {(i + b[0]) / reps, (j + b[1]) / reps, (l + b[2]) / reps});
          c.atypes.push_back(type);
        }
      }
    }
  }
  return c;
}

const std::vector<std::array<double, 3>> kSimpleCubic = {{0.25, 0.25, 0.25}};
const std::vector<std::array<double, 3>> kBodyCentred = {{0.25, 0.25, 0.25}, {0.75, 0.75, 0.75}};
const std::vector<std::array<double, 3>> kFaceCentred = {
    {0.25, 0.25, 0.25}, {0.75, 0.75, 0.25}, {0.75, 0.25, 0.75}, {0.25, 0.75, 0.75}};

// The list holds at most 12 pairs per atom on average, which bounds its memory: metals are
// listed (bcc iron 7: 8 bonded neighbours and 6 more within the joining's reach; fcc nickel 9: 12
// and 6), a simple cubic grid of silicon 1.2 angstrom apart is not (28: 56 bonded neighbours)
// and keeps the cell-list search.
TEST(ListedBonds, AtMostTwelvePairsPerAtomOnAverageAreListed) {
  struct Case {
    const char* what;
    Crystal crystal;
    bool listed;
  };
  const Case cases[] = {
      {"iron, bcc", cubic_lattice(26, 2.87, 6, kBodyCentred), true},
      {"nickel, fcc", cubic_lattice(28, 3.524, 5, kFaceCentred), true},
      {"silicon, simple cubic 1.2 angstrom apart", cubic_lattice(14, 1.2, 10, kSimpleCubic), false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    FileIO io;
    load(io, k.crystal, false);
    EXPECT_EQ(io.separate_molecules(false, std::nullopt).has_value(), k.listed);
    EXPECT_EQ(io.ucell_mol_natoms.size(), 1U);
  }
}

// After the separation the list keeps only the atoms of each atom's own molecule, all the joining
// asks for: nickel atoms 2.7 angstrom apart on a bcc lattice are not bonded for the separation
// (2.645 angstrom) but 14 of them lie within the joining's reach, so each atom is a molecule with
// an empty list; paired with a hydrogen atom 1.3 angstrom away (1.8 and 2.2 angstrom from the
// nearest other nickel atoms, within the joining's reach too), each nickel atom keeps its
// hydrogen.
TEST(ListedBonds, OnlyTheAtomsOfTheOwnMoleculeStayListed) {
  Crystal lone = cubic_lattice(28, 2.7 * 2 / std::sqrt(3.0), 6, kBodyCentred);
  Crystal pairs = lone;
  const double reps = 6 * 2.7 * 2 / std::sqrt(3.0);  // the cell's edge (angstrom)
  for (size_t a = 0; a < lone.atypes.size(); a++) {
    pairs.x_s.insert(pairs.x_s.end(),
                     {lone.x_s[3 * a] + 1.3 / reps, lone.x_s[3 * a + 1], lone.x_s[3 * a + 2]});
    pairs.atypes.push_back(1);
  }
  struct Case {
    const char* what;
    const Crystal& crystal;
    size_t molecule_atoms;
  };
  const Case cases[] = {{"lone nickel atoms", lone, 1}, {"nickel-hydrogen pairs", pairs, 2}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    FileIO io;
    load(io, k.crystal, false);
    std::optional<CellBondGraph> near_pairs = io.separate_molecules(false, std::nullopt);
    ASSERT_TRUE(near_pairs);
    const size_t natoms = k.crystal.atypes.size();
    ASSERT_EQ(io.ucell_mol_natoms.size(), natoms / k.molecule_atoms);
    EXPECT_EQ(near_pairs->entries(), natoms * (k.molecule_atoms - 1));
    // Each list holds the places of its own molecule's other atoms.
    for (size_t place = 0; place < natoms; place++) {
      const size_t first = place - place % k.molecule_atoms;
      near_pairs->for_each_near(io.ucell_mol_atoms[place], [&](int listed, bool) {
        EXPECT_TRUE(static_cast<size_t>(listed) >= first &&
                    static_cast<size_t>(listed) < first + k.molecule_atoms)
            << "place " << place << " lists " << listed;
        EXPECT_NE(static_cast<size_t>(listed), place);
      });
    }
    io.input_mode = 2;
    io.read_crystal_strcuture_files(false, false, std::move(near_pairs));
    EXPECT_EQ(io.nmols, static_cast<int>(natoms / k.molecule_atoms));
  }
}

// The molecules, their copies and whole coordinates of one crystal, with the thread count given;
// joined through the near pairs that the separation listed, or (listed false) as
// read_crystal_strcuture_files does when called alone.
struct Separated {
  std::vector<int> natoms;
  std::vector<int> atoms;
  std::vector<std::vector<double>> x_s;
  std::vector<std::vector<double>> x;
  std::vector<std::vector<int>> atypes;
  std::vector<std::string> files;
};
Separated separate_and_join(const Crystal& c, int threads, bool listed = true) {
  limit_worker_threads(threads);
  FileIO io;
  load(io, c, false);
  std::optional<CellBondGraph> near_pairs = io.separate_molecules(false, std::nullopt);
  EXPECT_TRUE(near_pairs);
  Separated out;
  out.natoms = io.ucell_mol_natoms;
  out.atoms = io.ucell_mol_atoms;
  io.input_mode = 2;
  if (listed) {
    io.read_crystal_strcuture_files(false, false, std::move(near_pairs));
  } else {
    io.read_crystal_strcuture_files(false, false);
  }
  limit_worker_threads(0);
  out.x_s = io.mol_x_s;
  out.x = io.mol_x;
  out.atypes = io.mol_atypes;
  out.files = io.mol_files;
  return out;
}

// A framework of more atoms than one chunk of the list, in a cell that is not orthogonal: the
// same molecules with one thread and with four, each joined as the cell-list joining does.
TEST(ListedBonds, ChunksAndThreadsChangeNothing) {
  const Crystal c = diamond_network(21, 97.0);  // 74088 atoms: several chunks of every step
  const Separated one = separate_and_join(c, 1);
  const Separated four = separate_and_join(c, 4);
  ASSERT_EQ(one.natoms, four.natoms);
  ASSERT_EQ(one.atoms, four.atoms);
  ASSERT_EQ(one.x_s.size(), four.x_s.size());
  for (size_t m = 0; m < one.x_s.size(); m++) ASSERT_TRUE(same_bits(one.x_s[m], four.x_s[m]));

  FileIO io;
  load(io, c, false);
  size_t s = 0;
  for (size_t m = 0; m < one.natoms.size(); m++) {
    const int count = one.natoms[m];
    std::vector<double> x_s;
    std::vector<double> radii;
    std::vector<int> types;
    for (int j = 0; j < count; j++) {
      const int g = one.atoms[s + static_cast<size_t>(j)];
      x_s.insert(x_s.end(), &c.x_s[3 * g], &c.x_s[3 * g] + 3);
      radii.push_back(io.find_element_radius_from_index(c.atypes[g]));
      types.push_back(c.atypes[g]);
    }
    s += static_cast<size_t>(count);
    ASSERT_EQ(io.join_molecule_atoms(count, radii.data(), x_s.data()), count);
    io.shift_molecule_centre(static_cast<int>(m) + 1, count, types.data(), x_s.data(), false);
    ASSERT_TRUE(same_bits(x_s, one.x_s[m])) << "molecule " << m + 1;
  }
}

// Thousands of small molecules, the last of each row across the face x = 0: copies, joining
// and Cartesian values of many chunks of molecules are those of one thread, and those of the
// joining through a cell list per molecule (read_crystal_strcuture_files called alone).
TEST(ListedBonds, ManyMoleculesGiveTheSameCopiesWhateverTheThreads) {
  const double a = 120.0;
  Crystal c;
  const double cell[6] = {a, a, a, 90, 90, 70};
  std::copy(cell, cell + 6, c.cell);
  for (int i = 0; i < 20; i++) {
    for (int j = 0; j < 30; j++) {
      for (int k = 0; k < 3; k++) {
        // C-O 1.2 angstrom along a, 6 angstrom from the next pair.
        const double x = i == 19 ? a - 0.6 : 6.0 * i + 3.0;
        const double y = 4.0 * j + 1.0;
        const double z = 40.0 * k + 1.0;
        c.x_s.insert(c.x_s.end(), {x / a, y / a, z / a});
        c.atypes.push_back(6);
        const double x2 = x + 1.2 >= a ? x + 1.2 - a : x + 1.2;
        c.x_s.insert(c.x_s.end(), {x2 / a, y / a, z / a});
        c.atypes.push_back(8);
      }
    }
  }
  const Separated one = separate_and_join(c, 1);
  ASSERT_EQ(one.natoms.size(), 1800U);
  EXPECT_EQ(one.files.back(), "mol1800.mol");
  // Four threads, and the joining without the listed pairs (molecule by molecule on one thread).
  for (const Separated& other : {separate_and_join(c, 4), separate_and_join(c, 4, false)}) {
    EXPECT_EQ(one.natoms, other.natoms);
    EXPECT_EQ(one.atoms, other.atoms);
    EXPECT_EQ(one.atypes, other.atypes);
    EXPECT_EQ(one.files, other.files);
    ASSERT_EQ(one.x_s.size(), other.x_s.size());
    for (size_t m = 0; m < one.x_s.size(); m++) {
      ASSERT_TRUE(same_bits(one.x_s[m], other.x_s[m])) << "molecule " << m + 1;
      ASSERT_TRUE(same_bits(one.x[m], other.x[m])) << "molecule " << m + 1;
    }
  }
}

// Thousands of one-atom molecules, two of which the covalent radii cannot join: an H 1.25
// angstrom from a C is bonded for the separation but not for the joining. With the molecules
// joined on several threads, the failure reported is still the first in molecule order.
TEST(ListedBondsDeathTest, FirstFailingMoleculeIsReportedWhateverTheThreads) {
  const double a = 160.0;
  Crystal c;
  const double cell[6] = {a, a, a, 90, 90, 90};
  std::copy(cell, cell + 6, c.cell);
  const auto add = [&](int type, double x, double y, double z) {
    c.x_s.insert(c.x_s.end(), {x / a, y / a, z / a});
    c.atypes.push_back(type);
  };
  for (int i = 0; i < 38; i++) {
    for (int j = 0; j < 38; j++) {
      for (int k = 0; k < 3; k++) add(6, 2.0 + 4.0 * i, 2.0 + 4.0 * j, 2.0 + 4.0 * k);
      if (i == 2 && j == 0) {  // early: C-C 1.5, the H 1.25 from the second C
        add(6, 30.0, 150.0, 150.0);
        add(1, 32.75, 150.0, 150.0);
        add(6, 31.5, 150.0, 150.0);
      }
    }
  }
  add(6, 80.0, 150.0, 150.0);  // late: C and H 1.25 apart
  add(1, 81.25, 150.0, 150.0);
  for (int threads : {1, 4}) {
    SCOPED_TRACE("threads " + std::to_string(threads));
    EXPECT_FATAL(
        {
          limit_worker_threads(threads);
          FileIO io;
          load(io, c, false);
          std::optional<CellBondGraph> near_pairs = io.separate_molecules(false, std::nullopt);
          if (!near_pairs) std::abort();  // must take the listed path
          io.input_mode = 2;
          io.read_crystal_strcuture_files(false, false, std::move(near_pairs));
        },
        1,
        "line 2670 : \n"
        "Not all atoms are bonded in the molecule!\n"
        "nat_bonded = 2, natoms = 3\n");
  }
}

}  // namespace
