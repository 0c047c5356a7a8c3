// Separation of the unit-cell atoms into bonded molecules across the periodic cell faces.
#include <cmath>
#include <cstdio>
#include <vector>

#include "fileio.h"

namespace {

// Distance reported when no atom qualifies.
constexpr double kNoBondDistance = 9999.99;

// Verbose summary: number of molecules, then the atom count of each after one blank.
const char* const kUnitCellNmolsFormat = "  Unit cell nmols  = %d\n";
const char* const kUnitCellNatomsLabel = "  Unit cell natoms =";
const char* const kUnitCellNatomsEntryFormat = " %d";

}  // namespace

// Wraps each fractional difference with wrap_displacement_full, converts it to Cartesian and
// compares it with bond_factor times the two bond radii; dist gets the length whether or not the
// pair bonds.
bool FileIO::cif_atoms_bonded(int i, int m, double* dist) const {
  const double* xi = &cif_x_s[3 * static_cast<size_t>(i)];
  const double* xm = &cif_x_s[3 * static_cast<size_t>(m)];
  double d[3];
  for (int k = 0; k < 3; k++) d[k] = wrap_displacement_full(xm[k] - xi[k]);
  double c[3];
  coord_f2c(d, c);
  const double length = std::sqrt((c[0] * c[0] + c[1] * c[1]) + c[2] * c[2]);
  *dist = length;
  return length < bond_factor * (cif_bond_radius[m] + cif_bond_radius[i]);
}

void FileIO::find_bond_atom(int natoms, const int* unassigned, int nmembers, const int* members,
                            int* found, int* partner, double* dist) const {
  *found = -1;
  *partner = -1;
  *dist = kNoBondDistance;
  if (natoms <= 0) return;
  // With no members, the first unassigned atom is returned as a seed, with partner 0 and distance
  // 0.
  if (nmembers == 0) {
    for (int i = 0; i < natoms; i++) {
      if (unassigned[i]) {
        *found = i;
        *partner = 0;
        *dist = 0.0;
        return;
      }
    }
    return;
  }
  // Returns the first unassigned atom, in index order, that bonds to any member, so each call
  // rescans from atom 0.
  for (int i = 0; i < natoms; i++) {
    if (!unassigned[i]) continue;
    for (int k = 0; k < nmembers; k++) {
      const int m = members[k];
      if (m == i) continue;
      double length = 0.0;
      if (cif_atoms_bonded(i, m, &length)) {
        *found = i;
        *partner = m;
        *dist = length;
        return;
      }
    }
  }
}

void FileIO::separate_cif_molecules(bool verbose) {
  // A negative atom count is treated as zero, which gives no molecules.
  const int natoms = natoms_cif > 0 ? natoms_cif : 0;
  std::vector<int> unassigned(static_cast<size_t>(natoms), 1);
  std::vector<int> members;
  members.reserve(static_cast<size_t>(natoms));
  int placed = 0;
  // Each pass seeds a molecule with the lowest unassigned atom, then adds bonded atoms until none
  // bonds to a member. With bonds 0-1 and 1-2, atoms 0, 1 and 2 make one molecule even if 0 and 2
  // are apart.
  while (placed < natoms) {
    int found = -1;
    int partner = -1;
    double dist = 0.0;
    members.clear();
    find_bond_atom(natoms, unassigned.data(), 0, members.data(), &found, &partner, &dist);
    if (found < 0) break;  // cannot happen while atoms remain; guards the loop
    members.push_back(found);
    // Clearing the flag before the next search keeps an atom from joining twice.
    unassigned[static_cast<size_t>(found)] = 0;
    for (;;) {
      find_bond_atom(natoms, unassigned.data(), static_cast<int>(members.size()), members.data(),
                     &found, &partner, &dist);
      if (found < 0) break;
      members.push_back(found);
      unassigned[static_cast<size_t>(found)] = 0;
    }
    // The atoms of each molecule go into ucell_mol_atoms one after another. A molecule's start is
    // the sum of the counts before it. Both vectors are appended to and never cleared here.
    ucell_mol_natoms.push_back(static_cast<int>(members.size()));
    ucell_mol_atoms.insert(ucell_mol_atoms.end(), members.begin(), members.end());
    placed += static_cast<int>(members.size());
  }
  if (verbose) {
    std::printf(kUnitCellNmolsFormat, static_cast<int>(ucell_mol_natoms.size()));
    std::fflush(stdout);
    std::fputs(kUnitCellNatomsLabel, stdout);
    for (int count : ucell_mol_natoms) std::printf(kUnitCellNatomsEntryFormat, count);
    std::fputs("\n", stdout);
    std::fflush(stdout);
  }
}
