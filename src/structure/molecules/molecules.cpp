// Separation of the unit-cell atoms into bonded molecules across the periodic cell faces.
#include <cstdio>
#include <vector>

#include "bond_search.h"
#include "cell_list.h"
#include "fatal.h"
#include "fileio.h"
#include "text_format.h"
#include "vec3.h"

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

// The lowest-numbered unassigned atom bonded to any member joins next (see JoinFrontier).
void FileIO::separate_cif_molecules(bool verbose) {
  const int natoms = natoms_cif > 0 ? natoms_cif : 0;
  const RadiusSplit radii = split_wide_radii(cif_bond_radius.data(), natoms);
  check_cell_crowding(natoms);
  const PeriodicCellList cells =
      bonding_cell_list(latt3x3, bond_factor, cif_x_s.data(), natoms, radii);
  const double volume = cell_volume(latt3x3);
  for (const BinFill& fill : cells.fullest_bins()) {
    if (fill.atoms > crowd_bound(fill.share * volume))
      fatal_crowded_region(place::kCrowdedRegion, crystal_file, fill.atoms, fill.share * volume);
  }

  JoinFrontier frontier(natoms);
  std::vector<int> members;
  members.reserve(static_cast<size_t>(natoms));
  // cif_atoms_bonded's decision, without its length.
  const auto bonded = [this](int i, int m) {
    return shorter_than(cell_displacement(*this, i, m), cif_bond_threshold(i, m));
  };
  const auto join = [&](int m) {
    members.push_back(m);
    const int partners = frontier.join(m, cells, atom_at(cif_x_s, m), radii, bonded);
    if (!radii.wide[m] && partners > kMaxBondPartners)
      fatal_bond_partners(place::kCrowdedPartners, crystal_file, "unit-cell atom", m + 1);
  };
  int seed = 0;
  int placed = 0;
  while (placed < natoms) {
    while (!frontier.waiting(seed)) seed++;  // the frontier is empty: none is queued
    members.clear();
    join(seed);
    while (!frontier.empty()) join(frontier.pop());
    ucell_mol_natoms.push_back(static_cast<int>(members.size()));
    ucell_mol_atoms.insert(ucell_mol_atoms.end(), members.begin(), members.end());
    placed += static_cast<int>(members.size());
  }
  if (verbose) {
    // The number of molecules, then the atom count of each after one blank.
    std::printf("  Unit cell nmols  = %d\n", static_cast<int>(ucell_mol_natoms.size()));
    std::fflush(stdout);
    std::fputs("  Unit cell natoms =", stdout);
    for (int count : ucell_mol_natoms) std::printf(" %d", count);
    std::fputs("\n", stdout);
    std::fflush(stdout);
  }
}
