// molecules/: the separation of the unit cell into molecules and the joining of each whole. It
// includes util/, the shared headers of src/structure, crystal/ (cell lists) and its own folder,
// never read/ or write/.
// The near pairs of the unit-cell atoms, found once (in parallel) for both the separation into
// molecules and the joining of each molecule, instead of a cell-list search per step.
#ifndef FILEIO_BOND_GRAPH_H
#define FILEIO_BOND_GRAPH_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "crystal/cell_list.h"

namespace durezuzir {

// For each atom m, the atoms i != m whose per-axis nearest image (the separation's displacement)
// is shorter than the larger of the separation's bonding bound and the joining's bound plus
// kJoinSlackFraction of the cell, each flagged when it passes the separation's exact test. Both
// tests give one answer for (i, m) and (m, i): the displacement of one is exactly the negative
// of the other's (differences, the wrap and the matrix product round symmetrically), so each
// pair is tested once and listed under both atoms.
//
// Why the list serves the joining: atoms move there only by whole cells (plus rounding far below
// the slack), and with every fractional bound below kMaxGraphBound an image shorter than the
// joining's bound has components within (-0.5, 0.5) on every axis, so it is the per-axis nearest
// image. The pairs are found bin by bin; crystals outside those conditions, or whose cell list
// cannot meet the pairs bin by bin, are not listed and take the cell-list search.
class CellBondGraph {
 public:
  // Widest fractional bound (per axis) at which only the per-axis nearest image can bond.
  static constexpr double kMaxGraphBound = 0.4;
  // Slack (fractional, per axis) for the rounding of moved atoms in the joining.
  static constexpr double kJoinSlackFraction = 0x1p-20;
  // Listed pairs per atom at most on average (each pair under both its atoms): a crowd beyond it
  // keeps the cell-list search, which needs no list. It bounds the list's memory: 4 bytes per
  // entry, and 4 more while the pairs are found, so at most 192 bytes per atom (metals list 14
  // to 18 per atom, molecular crystals 2 to 4).
  static constexpr size_t kMaxNearPerAtom = 24;

  struct Radii {
    const double* separation;  // the separation's bonding radius per atom
    const double* joining;     // the joining's covalent radius per atom
  };

  // The list for natoms atoms at fractional positions x_s in the cell latt, with the pairs met
  // bin by bin in cells (built for the separation's bound); empty when a condition above fails,
  // when cells does not meet every pair within the reach of both tests once bin by bin (see
  // PeriodicCellList::pairs_by_bins), or when it holds an atom beyond 2^20 cells (rounding of
  // moved atoms stays below 2^-27 of a cell within that range) or of a wide separation radius.
  static std::optional<CellBondGraph> build(const double latt[3][3], double bond_factor,
                                            const double* x_s, int natoms, const Radii& radii,
                                            const PeriodicCellList& cells);

  int atoms() const { return natoms_; }
  // Entries listed: each pair counts under both its atoms.
  size_t entries() const { return near_.size(); }
  // Entries listed under atom m.
  size_t near_count(int m) const {
    const size_t k = static_cast<size_t>(m);
    return start_[k + 1] - start_[k];
  }
  // Calls visit(i, bonded) for each listed atom i of atom m; bonded: the separation's test.
  template <class Visit>
  void for_each_near(int m, Visit visit) const {
    const size_t k = static_cast<size_t>(m);
    for (uint32_t e = start_[k]; e < start_[k + 1]; e++) {
      visit(static_cast<int>(near_[e] >> 1), (near_[e] & 1U) != 0);
    }
  }

  // Whether some listed pair fails the separation's test (only such a pair can join atoms of two
  // molecules).
  bool lists_unbonded() const;
  // Listed atoms i become new_number[i]; each list stays its owner's (by the old number). With
  // groups (molecules; empty when lists_unbonded() is false), an atom of another group than its
  // owner's is dropped: the joining asks only for the atoms of the owner's molecule, and lone
  // atoms among near neighbours then hold no list while their molecules are copied. first: the
  // lowest new number, so that first_number() + k names the k-th atom in the new order.
  void renumber(const std::vector<int>& new_number, const std::vector<int>& group, size_t first);
  size_t first_number() const { return first_number_; }

 private:
  static constexpr size_t kChunkAtoms = 16384;
  // Room for the pairs found, per atom of a chunk, before it grows (up to the room that
  // kMaxNearPerAtom leaves): molecular crystals need 1 or 2.
  static constexpr size_t kFirstPairsPerAtom = 2;
  // A near pair: its lower atom, and 2 * its upper atom + bonded.
  struct NearPair {
    uint32_t lower;
    uint32_t upper;
  };
  // The pairs that one chunk of the search finds, in the order found.
  using PairChunk = std::vector<NearPair>;
  // The tests of a pair, the lower atom first, in the separation's order of operations: bonded,
  // or within the joining's reach.
  struct PairTest;
  // Each pair found once on all threads, bin by bin; false when the atoms crowd beyond
  // kMaxNearPerAtom.
  static bool find_pairs(const PairTest& test, const PeriodicCellList& cells,
                         std::vector<PairChunk>& chunks);
  // Lists every pair under both its atoms.
  void list_both_ways(const std::vector<PairChunk>& chunks);
  // Removes the entries marked dropped; kept: the entries kept per atom.
  void drop_marked(std::vector<uint32_t>& kept);

  int natoms_ = 0;
  size_t first_number_ = 0;
  // Atom m's entries are near_[start_[m], start_[m + 1]), each 2 i + bonded.
  std::vector<uint32_t> start_;
  std::vector<uint32_t> near_;
};

}  // namespace durezuzir

#endif
