// Separation of the unit-cell atoms into bonded molecules across the periodic cell faces.
#include <cstdio>
#include <limits>
#include <optional>
#include <vector>

#include "crystal/cell_list.h"
#include "element_tables.h"
#include "fileio.h"
#include "molecules/bond_graph.h"
#include "molecules/bond_search.h"
#include "util/fatal.h"
#include "util/parallel.h"
#include "util/run_step.h"
#include "util/text_format.h"
#include "util/vec3.h"

using namespace durezuzir;

namespace {

// Cartesian displacement from unit-cell atom i to atom m, each fractional axis wrapped to its
// nearest image.
Vec3 cell_displacement(const FileIO& io, int i, int m) {
  const Vec3 d =
      each(atom_at(io.cif_x_s, m) - atom_at(io.cif_x_s, i), FileIO::wrap_displacement_full);
  return mul(io.latt3x3, d);
}

}  // namespace

bool FileIO::cif_atoms_bonded(int i, int m, double* dist) const {
  const double length = magnitude(cell_displacement(*this, i, m));
  *dist = length;
  return length < cif_bond_threshold(i, m);
}

double FileIO::cif_bond_threshold(int i, int m) const {
  return bond_factor * (cif_bond_radius[m] + cif_bond_radius[i]);
}

void FileIO::find_bond_atom(int natoms, const int* unassigned, int nmembers, const int* members,
                            int* found, int* partner, double* dist) const {
  find_first_bonded(natoms, unassigned, nmembers, members, found, partner, dist,
                    [this](int i, int m, double* length) {
                      return cif_atoms_bonded(i, m, length);
                    });
}

void FileIO::check_cell_crowding(int natoms) const {
  const double volume = cell_volume(latt3x3);
  if (natoms > 0 && !(natoms <= kMaxAtomsPerCubicAngstrom * volume)) {
    fatal_error(place::kCrowdedCell,
                strprintf("Crowded cell in file \"%s\": %d atoms in %.6g cubic angstrom, %.6g "
                          "atoms per cubic angstrom, more than the bound of %.6g\n",
                          crystal_file.c_str(), natoms, volume, natoms / volume,
                          kMaxAtomsPerCubicAngstrom));
  }
}

namespace {

// Grows each molecule from its lowest unassigned atom into io.ucell_mol_*; join(m) adds m's
// bonded atoms to the frontier and returns how many of them count as its partners.
template <class Join>
void grow_molecules(FileIO& io, int natoms, JoinFrontier& frontier, Join join) {
  std::vector<int> members;
  members.reserve(static_cast<size_t>(natoms));
  const auto add = [&](int m) {
    members.push_back(m);
    if (join(m) > kMaxBondPartners)
      fatal_bond_partners(place::kCrowdedPartners, io.crystal_file, "unit-cell atom", m + 1);
  };
  int seed = 0;
  int placed = 0;
  while (placed < natoms) {
    while (!frontier.waiting(seed)) seed++;  // the frontier is empty: none is queued
    members.clear();
    add(seed);
    while (!frontier.empty()) add(frontier.pop());
    io.ucell_mol_natoms.push_back(static_cast<int>(members.size()));
    io.ucell_mol_atoms.insert(io.ucell_mol_atoms.end(), members.begin(), members.end());
    placed += static_cast<int>(members.size());
  }
}

void separate_by_cell_list(FileIO& io, int natoms, const PeriodicCellList& cells,
                           const RadiusSplit& radii) {
  JoinFrontier frontier(natoms);
  // cif_atoms_bonded's decision, without its length.
  const auto bonded = [&io](int i, int m) {
    return shorter_than(cell_displacement(io, i, m), io.cif_bond_threshold(i, m));
  };
  grow_molecules(io, natoms, frontier, [&](int m) {
    const int partners = frontier.join(m, cells, atom_at(io.cif_x_s, m), radii, bonded);
    return radii.wide[m] ? 0 : partners;
  });
}

// The listed pairs already carry the separation's test. The atoms listed are then renumbered by
// their places in ucell_mol_atoms, where the joining finds them, each list keeping the atoms of
// its own molecule.
void separate_by_listed_bonds(FileIO& io, int natoms, CellBondGraph& listed) {
  const size_t first = io.ucell_mol_atoms.size();
  const size_t first_molecule = io.ucell_mol_natoms.size();
  JoinFrontier frontier(natoms);
  grow_molecules(io, natoms, frontier, [&](int m) {
    const auto bonded_atoms = [&](auto visit) {
      listed.for_each_near(m, [&](int i, bool bonded) {
        if (bonded) visit(i);
      });
    };
    const auto listed_bond = [](int, int) { return true; };
    return frontier.join(m, bonded_atoms, nullptr, listed_bond, listed_bond);
  });
  std::vector<int> place(static_cast<size_t>(natoms));
  for (size_t k = first; k < io.ucell_mol_atoms.size(); k++) {
    place[static_cast<size_t>(io.ucell_mol_atoms[k])] = static_cast<int>(k);
  }
  // Only a pair that the separation does not bond can join atoms of two molecules.
  std::vector<int> molecule;
  if (listed.lists_unbonded()) {
    molecule.resize(static_cast<size_t>(natoms));
    size_t k = first;
    for (size_t mol = first_molecule; mol < io.ucell_mol_natoms.size(); mol++) {
      for (int j = 0; j < io.ucell_mol_natoms[mol]; j++) {
        molecule[static_cast<size_t>(io.ucell_mol_atoms[k++])] = static_cast<int>(mol);
      }
    }
  }
  listed.renumber(place, molecule, first);
}

// The joining's covalent radius of each atom; NaN for an element the table does not hold, which
// keeps the crystal off the listed path (the joining reports it).
std::vector<double> joining_radii(const FileIO& io, int natoms) {
  std::vector<double> radii(static_cast<size_t>(natoms));
  for_each_range(radii.size(), kLightItemsPerChunk, [&](size_t begin, size_t end) {
    for (size_t i = begin; i < end; i++) {
      const int index = io.cif_atypes[i];
      radii[i] = has_element_row(index) ? covalent_radii()[index]
                                                    : std::numeric_limits<double>::quiet_NaN();
    }
  });
  return radii;
}

std::optional<CellBondGraph> list_cell_bonds(const FileIO& io, int natoms,
                                             const PeriodicCellList& cells) {
  if (static_cast<size_t>(natoms) > io.cif_atypes.size()) return std::nullopt;
  const std::vector<double> joining = joining_radii(io, natoms);
  const CellBondGraph::Radii radii = {io.cif_bond_radius.data(), joining.data()};
  return CellBondGraph::build(io.latt3x3, io.bond_factor, io.cif_x_s.data(), natoms, radii,
                              cells);
}

}  // namespace

// The lowest-numbered unassigned atom bonded to any member joins next (see JoinFrontier).
void FileIO::separate_cif_molecules(bool verbose) { separate_molecules(verbose, std::nullopt); }

std::optional<CellBondGraph> FileIO::separate_molecules(bool verbose,
                                                        std::optional<PeriodicCellList> cells) {
  const RunStep step("the separation into molecules", crystal_file.c_str());
  const int natoms = natoms_cif > 0 ? natoms_cif : 0;
  check_cell_crowding(natoms);
  if (!cells) cells.emplace(separation_cell_list(split_wide_radii(cif_bond_radius.data(), natoms)));
  const double volume = cell_volume(latt3x3);
  BinFill crowded;
  if (find_crowded_bin(*cells, volume, &crowded)) {
    fatal_crowded_region(place::kCrowdedRegion, crystal_file, crowded.atoms,
                         crowded.share * volume);
  }
  std::optional<CellBondGraph> near_pairs = list_cell_bonds(*this, natoms, *cells);
  if (!near_pairs)
    separate_by_cell_list(*this, natoms, *cells, split_wide_radii(cif_bond_radius.data(), natoms));
  cells.reset();  // its room serves the growth
  if (near_pairs) separate_by_listed_bonds(*this, natoms, *near_pairs);
  if (verbose) {
    // The number of molecules, then the atom count of each after one blank.
    std::printf("  Unit cell nmols  = %d\n", static_cast<int>(ucell_mol_natoms.size()));
    std::fflush(stdout);
    std::fputs("  Unit cell natoms =", stdout);
    for (int count : ucell_mol_natoms) std::printf(" %d", count);
    std::fputs("\n", stdout);
    std::fflush(stdout);
  }
  return near_pairs;
}
