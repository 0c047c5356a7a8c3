// The near pairs of the unit-cell atoms, listed once for the separation and the joining.
#include "molecules/bond_graph.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>

#include "fileio.h"
#include "util/parallel.h"
#include "util/vec3.h"

using namespace durezuzir;

namespace {

// Whether every atom has a joining radius that is not wide. (That the separation's list bins every
// atom near the cell, finite and of a separation radius that is not wide, pairs_by_bins checks.)
bool atoms_listable(int natoms, const CellBondGraph::Radii& radii) {
  for (int i = 0; i < natoms; i++) {
    if (!(radii.joining[i] <= kWideRadius)) return false;
  }
  return true;
}

// Entries, or atoms, per chunk of the parallel renumbering.
constexpr size_t kRenumberEntries = 1 << 18;
constexpr size_t kRenumberAtoms = 1 << 15;
// An entry dropped by the renumbering (no entry is: atoms number below 2^32 / kMaxNearPerAtom).
constexpr uint32_t kDroppedEntry = UINT32_MAX;
// Ranges of atoms whose list entries are placed by one thread each, at most, once there are
// kParallelListPairs pairs (fewer take one thread).
constexpr size_t kListParts = 4;
constexpr size_t kParallelListPairs = 65536;

double largest(const double* v, int n) {
  double top = 0.0;
  for (int i = 0; i < n; i++) top = v[i] > top ? v[i] : top;
  return top;
}

// Cartesian length of kJoinSlackFraction of each cell vector, summed: the joining's slack.
double join_slack(const double latt[3][3]) {
  double slack = 0.0;
  for (int k = 0; k < 3; k++) {
    const Vec3 column = {latt[0][k], latt[1][k], latt[2][k]};
    slack += magnitude(column) * CellBondGraph::kJoinSlackFraction;
  }
  return slack;
}

}  // namespace

struct CellBondGraph::PairTest {
  const double (*latt)[3];
  double bond_factor;
  const double* x_s;
  int natoms;
  Radii radii;
  double slack;      // the joining's (angstrom)
  double bounds[3];  // per axis, the fractional reach of either test

  // Whether atoms m < i (m at xm) are near, and if so their entry.
  bool near(int m, const Vec3& xm, int i, NearPair* entry) const {
    const Vec3 v = mul(latt, each(xm - atom_at(x_s, i), FileIO::wrap_displacement_full));
    const bool bonded = shorter_than(v, bond_factor * (radii.separation[m] + radii.separation[i]));
    if (!bonded && !shorter_than(v, bond_factor * (radii.joining[m] + radii.joining[i]) + slack))
      return false;
    *entry = {static_cast<uint32_t>(m), 2 * static_cast<uint32_t>(i) + (bonded ? 1U : 0U)};
    return true;
  }
};

std::optional<CellBondGraph> CellBondGraph::build(const double latt[3][3], double bond_factor,
                                                  const double* x_s, int natoms, const Radii& radii,
                                                  const PeriodicCellList& cells) {
  // 32-bit list places: every listed pair twice, at most kMaxNearPerAtom per atom.
  if (natoms <= 0 || static_cast<size_t>(natoms) > UINT32_MAX / kMaxNearPerAtom ||
      !atoms_listable(natoms, radii))
    return std::nullopt;
  const double slack = join_slack(latt);
  const double rs = largest(radii.separation, natoms);
  const double rj = largest(radii.joining, natoms);
  const double reach = std::fmax(bond_factor * (rs + rs), bond_factor * (rj + rj) + slack);
  PairTest test = {latt, bond_factor, x_s, natoms, radii, slack, {0.0, 0.0, 0.0}};
  fractional_bounds(latt, reach, test.bounds);
  for (double b : test.bounds) {
    if (!(b < kMaxGraphBound)) return std::nullopt;
  }
  std::vector<PairChunk> chunks;
  if (!cells.pairs_by_bins(test.bounds) || !find_pairs(test, cells, chunks)) return std::nullopt;
  std::optional<CellBondGraph> graph(std::in_place);
  graph->natoms_ = natoms;
  graph->list_both_ways(chunks);
  return graph;
}

// Each pair is tested once, from the bin met first; it is one entry here and two in the list.
bool CellBondGraph::find_pairs(const PairTest& test, const PeriodicCellList& cells,
                               std::vector<PairChunk>& chunks) {
  return cells.find_pairs_in_chunks(
      kChunkAtoms, test.bounds, kFirstPairsPerAtom, kMaxNearPerAtom / 2, chunks,
      [&](int m, int i, NearPair* entry) { return test.near(m, atom_at(test.x_s, m), i, entry); });
}

// Each atom's entries are its pairs in the order found. The atoms are shared out in ranges, each
// range's entries counted and placed by one thread that reads every pair: no two threads write
// one atom's entries, and the order does not depend on the threads.
void CellBondGraph::list_both_ways(const std::vector<PairChunk>& chunks) {
  const size_t n = static_cast<size_t>(natoms_);
  size_t pairs = 0;
  for (const PairChunk& chunk : chunks) pairs += chunk.size();
  const size_t parts =
      pairs < kParallelListPairs
          ? 1
          : std::min<size_t>(static_cast<size_t>(worker_threads()), kListParts);
  const auto in_part = [&](size_t p, uint32_t atom) {
    return atom >= p * n / parts && atom < (p + 1) * n / parts;
  };
  // start_[m] first counts atom m's entries, then marks their end, then (filled from the last
  // pair down) their start.
  start_.assign(n + 1, 0);
  for_each_chunk(parts, [&](size_t p) {
    for (const PairChunk& chunk : chunks) {
      for (const NearPair& pair : chunk) {
        if (in_part(p, pair.lower)) start_[pair.lower]++;
        if (in_part(p, pair.upper >> 1)) start_[pair.upper >> 1]++;
      }
    }
  });
  for (size_t m = 1; m < n; m++) start_[m] += start_[m - 1];
  start_[n] = start_[n - 1];  // n is at least 1
  near_.resize(start_[n]);
  for_each_chunk(parts, [&](size_t p) {
    for (size_t c = chunks.size(); c-- > 0;) {
      const PairChunk& chunk = chunks[c];
      for (size_t e = chunk.size(); e-- > 0;) {
        const NearPair& pair = chunk[e];
        const uint32_t upper = pair.upper >> 1;
        const uint32_t bonded = pair.upper & 1U;
        if (in_part(p, upper)) near_[--start_[upper]] = 2 * pair.lower + bonded;
        if (in_part(p, pair.lower)) near_[--start_[pair.lower]] = pair.upper;
      }
    }
  });
}

bool CellBondGraph::lists_unbonded() const {
  std::atomic<bool> found{false};
  for_each_range(near_.size(), kRenumberEntries, [&](size_t begin, size_t end) {
    for (size_t e = begin; e < end; e++) {
      if ((near_[e] & 1U) == 0) {
        found.store(true, std::memory_order_relaxed);
        return;
      }
    }
  });
  return found.load();
}

void CellBondGraph::renumber(const std::vector<int>& new_number, const std::vector<int>& group,
                             size_t first) {
  first_number_ = first;
  if (group.empty()) {
    for_each_range(near_.size(), kRenumberEntries, [&](size_t begin, size_t end) {
      for (size_t e = begin; e < end; e++) {
        near_[e] = 2 * static_cast<uint32_t>(new_number[near_[e] >> 1]) + (near_[e] & 1U);
      }
    });
    return;
  }
  const size_t n = static_cast<size_t>(natoms_);
  std::vector<uint32_t> kept(n + 1, 0);
  std::atomic<bool> dropped{false};
  for_each_range(n, kRenumberAtoms, [&](size_t begin, size_t end) {
    for (size_t m = begin; m < end; m++) {
      uint32_t count = 0;
      for (uint32_t e = start_[m]; e < start_[m + 1]; e++) {
        const uint32_t i = near_[e] >> 1;
        if (group[i] != group[m]) {
          near_[e] = kDroppedEntry;
          dropped.store(true, std::memory_order_relaxed);
          continue;
        }
        near_[e] = 2 * static_cast<uint32_t>(new_number[i]) + (near_[e] & 1U);
        count++;
      }
      kept[m] = count;
    }
  });
  if (dropped.load()) drop_marked(kept);
}

void CellBondGraph::drop_marked(std::vector<uint32_t>& kept) {
  const size_t n = static_cast<size_t>(natoms_);
  // kept[m] becomes where atom m's kept entries go.
  uint32_t total = 0;
  for (size_t m = 0; m <= n; m++) {
    const uint32_t count = kept[m];
    kept[m] = total;
    total += count;
  }
  std::vector<uint32_t> within(total);
  for_each_range(n, kRenumberAtoms, [&](size_t begin, size_t end) {
    for (size_t m = begin; m < end; m++) {
      uint32_t w = kept[m];
      for (uint32_t e = start_[m]; e < start_[m + 1]; e++) {
        if (near_[e] != kDroppedEntry) within[w++] = near_[e];
      }
    }
  });
  near_.swap(within);
  start_.swap(kept);
}
