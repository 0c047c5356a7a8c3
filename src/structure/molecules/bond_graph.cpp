// The near pairs of the unit-cell atoms, listed once for the separation and the joining.
#include "bond_graph.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>

#include "fileio.h"
#include "parallel.h"
#include "vec3.h"

namespace {

// Whether every atom may be listed: binned near the cell by the separation's list (so finite,
// within 2^20 cells and of a separation radius that is not wide), of a joining radius that is
// not wide either.
bool atoms_listable(int natoms, const CellBondGraph::Radii& radii, const PeriodicCellList& cells) {
  if (!cells.all_near_the_cell()) return false;
  for (int i = 0; i < natoms; i++) {
    if (!(radii.joining[i] <= kWideRadius)) return false;
  }
  return true;
}

// Entries per chunk of the parallel renumbering.
constexpr size_t kRenumberChunk = 1 << 18;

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

std::shared_ptr<CellBondGraph> CellBondGraph::build(const double latt[3][3], double bond_factor,
                                                    const double* x_s, int natoms,
                                                    const Radii& radii,
                                                    const PeriodicCellList& cells) {
  // 32-bit list places: every listed pair twice, at most kMaxNearPerAtom per atom.
  if (natoms <= 0 || static_cast<size_t>(natoms) > UINT32_MAX / kMaxNearPerAtom ||
      !atoms_listable(natoms, radii, cells))
    return nullptr;
  std::vector<Chunk> chunks;
  if (!find_upper_pairs(latt, bond_factor, x_s, natoms, radii, cells, chunks)) return nullptr;
  auto graph = std::make_shared<CellBondGraph>();
  graph->natoms_ = natoms;
  graph->list_both_ways(chunks);
  return graph;
}

bool CellBondGraph::find_upper_pairs(const double latt[3][3], double bond_factor,
                                     const double* x_s, int natoms, const Radii& radii,
                                     const PeriodicCellList& cells, std::vector<Chunk>& chunks) {
  const double slack = join_slack(latt);
  const double rs = largest(radii.separation, natoms);
  const double rj = largest(radii.joining, natoms);
  const double reach = std::fmax(bond_factor * (rs + rs), bond_factor * (rj + rj) + slack);
  double bounds[3];
  fractional_bounds(latt, reach, bounds);
  for (double b : bounds) {
    if (!(b < kMaxGraphBound)) return false;
  }
  const size_t n = static_cast<size_t>(natoms);
  chunks.resize(chunk_count(n, kChunkAtoms));
  std::atomic<bool> crowded{false};
  for_each_chunk(chunks.size(), [&](size_t c) {
    const size_t first = c * kChunkAtoms;
    const size_t count = std::min(kChunkAtoms, n - first);
    // Each pair is one entry here and two in the list.
    const size_t room = count * kMaxNearPerAtom / 2;
    Chunk& chunk = chunks[c];
    chunk.start.resize(count + 1);
    chunk.near.reserve(2 * count);
    for (size_t k = 0; k < count && !crowded.load(std::memory_order_relaxed); k++) {
      const int m = static_cast<int>(first + k);
      chunk.start[k] = static_cast<uint32_t>(chunk.near.size());
      const Vec3 xm = atom_at(x_s, m);
      cells.for_each_candidate_within(xm, bounds, m + 1, [&](int i) {
        // The separation's displacement and tests, in its order of operations.
        const Vec3 v = mul(latt, each(xm - atom_at(x_s, i), FileIO::wrap_displacement_full));
        const bool bonded =
            shorter_than(v, bond_factor * (radii.separation[m] + radii.separation[i]));
        if (bonded || shorter_than(v, bond_factor * (radii.joining[m] + radii.joining[i]) + slack))
          chunk.near.push_back(2 * static_cast<uint32_t>(i) + (bonded ? 1U : 0U));
      });
      if (chunk.near.size() > room) crowded.store(true, std::memory_order_relaxed);
    }
    chunk.start[count] = static_cast<uint32_t>(chunk.near.size());
  });
  return !crowded.load();
}

// Counts each atom's entries (its pairs with higher atoms, then those with lower ones), then
// places them: its own upper pairs first, the lower atoms after, in ascending order. The upper
// pairs are copied chunk by chunk while another thread scatters the lower ones over the atoms.
void CellBondGraph::list_both_ways(const std::vector<Chunk>& chunks) {
  const size_t n = static_cast<size_t>(natoms_);
  const auto upper_count = [&](size_t m) {
    const std::vector<uint32_t>& start = chunks[m / kChunkAtoms].start;
    return start[m % kChunkAtoms + 1] - start[m % kChunkAtoms];
  };
  start_.assign(n + 1, 0);
  for (const Chunk& chunk : chunks) {
    for (uint32_t e : chunk.near) start_[(e >> 1) + 1]++;
  }
  for (size_t m = 0; m < n; m++) start_[m + 1] += start_[m] + upper_count(m);
  near_.resize(start_[n]);
  for_each_chunk(2, [&](size_t part) {
    if (part == 0) {
      for (size_t c = 0; c < chunks.size(); c++) {
        const Chunk& chunk = chunks[c];
        for (size_t k = 0; k + 1 < chunk.start.size(); k++) {
          std::copy(chunk.near.begin() + chunk.start[k], chunk.near.begin() + chunk.start[k + 1],
                    near_.begin() + start_[c * kChunkAtoms + k]);
        }
      }
      return;
    }
    std::vector<uint32_t> next(n);  // where each atom's next lower entry goes
    for (size_t m = 0; m < n; m++) next[m] = start_[m] + upper_count(m);
    for (size_t c = 0; c < chunks.size(); c++) {
      const Chunk& chunk = chunks[c];
      for (size_t k = 0; k + 1 < chunk.start.size(); k++) {
        const uint32_t owner = static_cast<uint32_t>(c * kChunkAtoms + k);
        for (uint32_t e = chunk.start[k]; e < chunk.start[k + 1]; e++) {
          near_[next[chunk.near[e] >> 1]++] = 2 * owner + (chunk.near[e] & 1U);
        }
      }
    }
  });
}

void CellBondGraph::renumber(const std::vector<int>& new_number, size_t first) {
  first_number_ = first;
  const size_t total = near_.size();
  for_each_range(total, kRenumberChunk, [&](size_t begin, size_t end) {
    for (size_t e = begin; e < end; e++) {
      near_[e] = 2 * static_cast<uint32_t>(new_number[near_[e] >> 1]) + (near_[e] & 1U);
    }
  });
}
