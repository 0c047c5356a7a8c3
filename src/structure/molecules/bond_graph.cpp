// The near pairs of the unit-cell atoms, listed once for the separation and the joining.
#include "bond_graph.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "fileio.h"
#include "parallel.h"
#include "vec3.h"

namespace {

// Whether every atom may be listed: finite coordinates near the cell, radii that are not wide.
bool atoms_listable(const double* x_s, int natoms, const CellBondGraph::Radii& radii) {
  for (int i = 0; i < natoms; i++) {
    if (!(radii.separation[i] <= kWideRadius) || !(radii.joining[i] <= kWideRadius)) return false;
    for (int k = 0; k < 3; k++) {
      if (!(std::fabs(x_s[3 * static_cast<size_t>(i) + k]) <=
            CellBondGraph::kMaxListedCoordinate))
        return false;
    }
  }
  return true;
}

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
  if (natoms <= 0 || !atoms_listable(x_s, natoms, radii)) return nullptr;
  const double slack = join_slack(latt);
  const double rs = largest(radii.separation, natoms);
  const double rj = largest(radii.joining, natoms);
  const double reach = std::fmax(bond_factor * (rs + rs), bond_factor * (rj + rj) + slack);
  double bounds[3];
  fractional_bounds(latt, reach, bounds);
  for (double b : bounds) {
    if (!(b < kMaxGraphBound)) return nullptr;
  }

  auto graph = std::make_shared<CellBondGraph>();
  graph->natoms_ = natoms;
  const size_t n = static_cast<size_t>(natoms);
  graph->chunks_.resize(chunk_count(n, kChunkAtoms));
  std::atomic<bool> crowded{false};
  for_each_chunk(graph->chunks_.size(), [&](size_t c) {
    const size_t first = c * kChunkAtoms;
    const size_t count = std::min(kChunkAtoms, n - first);
    const size_t room = count * kMaxNearPerAtom;
    Chunk& chunk = graph->chunks_[c];
    chunk.start.resize(count + 1);
    chunk.near.reserve(4 * count);
    for (size_t k = 0; k < count && !crowded.load(std::memory_order_relaxed); k++) {
      const int m = static_cast<int>(first + k);
      chunk.start[k] = static_cast<uint32_t>(chunk.near.size());
      const Vec3 xm = atom_at(x_s, m);
      cells.for_each_candidate_within(xm, bounds, [&](int i) {
        if (i == m) return;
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
    chunk.near.shrink_to_fit();
  });
  if (crowded.load()) return nullptr;
  return graph;
}

void CellBondGraph::renumber(const std::vector<int>& new_number, size_t first) {
  first_number_ = first;
  for_each_chunk(chunks_.size(), [&](size_t c) {
    for (uint32_t& e : chunks_[c].near) {
      e = 2 * static_cast<uint32_t>(new_number[e >> 1]) + (e & 1U);
    }
  });
}
