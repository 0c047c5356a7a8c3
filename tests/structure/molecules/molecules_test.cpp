/*
 * Tests how FileIO splits the atoms of one unit cell into molecules. load_cell sets the cell,
 * latt3x3, fractional positions and bonding radii directly. separate_cif_molecules then fills
 * ucell_mol_natoms with the molecule sizes and ucell_mol_atoms with the atoms, molecule by
 * molecule in join order. find_bond_atom picks the next atom to join, and cif_atoms_bonded decides
 * a pair: it is bonded only when its distance, measured through the cell faces, is strictly below
 * bond_factor times the radius sum.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "fileio.h"

using namespace durezuzir;

namespace {

// A unit cell of atoms with given fractional positions and bonding radii.
void load_cell(FileIO& io, const double cell[6], const std::vector<double>& x_s,
               const std::vector<double>& radii) {
  // natoms_cif comes from the radii, so x_s must hold three fractional values per radius.
  for (int i = 0; i < 6; i++) io.cell_latt[i] = cell[i];
  io.cell_cell6_to_latt3x3(io.cell_latt, io.latt3x3);
  io.natoms_cif = static_cast<int>(radii.size());
  io.cif_x_s = x_s;
  io.cif_bond_radius = radii;
}

const double kCube10[6] = {10, 10, 10, 90, 90, 90};

struct JoinCase {
  const char* name;
  std::vector<double> x_s;  // radius 0.5 each: bonded below 1.15 angstrom
  std::vector<int> natoms;
  std::vector<int> atoms;
};

// Join order: the lowest-numbered unassigned atom bonded to any member joins next.
const JoinCase kJoinCases[] = {
    {"bonds 0-3, 0-4, 4-1",
     {0.1, 0.1, 0.1, 0.1, 0.3, 0.1, 0.5, 0.5, 0.5, 0.2, 0.1, 0.1, 0.1, 0.2, 0.1, 0.8, 0.8, 0.8},
     {4, 1, 1},
     {0, 3, 4, 1, 2, 5}},
    // Neither breadth-first (0 2 3 4 1) nor depth-first (0 2 4 3 1) order.
    {"bonds 0-2, 0-3, 2-4, 3-1",
     {0.5, 0.5, 0.5, 0.5, 0.7, 0.5, 0.6, 0.5, 0.5, 0.5, 0.6, 0.5, 0.7, 0.5, 0.5},
     {5},
     {0, 2, 3, 1, 4}},
    // A chain across the x face: 0 at 0.96, 1 at 0.06, 3 at 0.16 (0 and 3 not bonded); the
    // isolated atom 2 forms the second molecule.
    {"chain across the face",
     {0.96, 0.5, 0.5, 0.06, 0.5, 0.5, 0.5, 0.1, 0.1, 0.16, 0.5, 0.5},
     {3, 1},
     {0, 1, 3, 2}},
};

TEST(SeparateMolecules, JoinOrderAndMoleculeOrder) {
  for (const JoinCase& c : kJoinCases) {
    SCOPED_TRACE(c.name);
    FileIO io;
    // In the first case, atoms 1 angstrom apart bond: atom 0 takes 3 before 4, both bonded to it,
    // and 4 then brings in 1, while atoms 2 and 5 stand alone.
    load_cell(io, kCube10, c.x_s, std::vector<double>(c.x_s.size() / 3, 0.5));
    io.separate_cif_molecules(false);
    EXPECT_EQ(io.ucell_mol_natoms, c.natoms);
    EXPECT_EQ(io.ucell_mol_atoms, c.atoms);
  }
}

TEST(SeparateMolecules, EveryAtomIsPlacedOnce) {
  FileIO io;
  std::vector<double> x_s;
  unsigned state = 12345;
  for (int i = 0; i < 3 * 40; i++) {
    // A fixed linear congruential sequence; the unsigned product wraps modulo 2^32, and the bits
    // above the lowest 8 give fractions from 0 to 0.999.
    state = state * 1103515245u + 12345u;
    x_s.push_back(static_cast<double>((state >> 8) % 1000) / 1000.0);
  }
  const double cell[6] = {8, 9, 7, 80, 100, 110};
  load_cell(io, cell, x_s, std::vector<double>(40, 0.77));
  io.separate_cif_molecules(false);
  EXPECT_EQ(std::accumulate(io.ucell_mol_natoms.begin(), io.ucell_mol_natoms.end(), 0), 40);
  std::vector<int> sorted = io.ucell_mol_atoms;
  std::sort(sorted.begin(), sorted.end());
  std::vector<int> all(40);
  std::iota(all.begin(), all.end(), 0);
  EXPECT_EQ(sorted, all);
  // Molecules come in ascending order of their first atom, which is their lowest.
  size_t s = 0;
  int previous_first = -1;
  for (int n : io.ucell_mol_natoms) {
    const int first = io.ucell_mol_atoms[s];
    EXPECT_GT(first, previous_first);
    EXPECT_EQ(first, *std::min_element(io.ucell_mol_atoms.begin() + s,
                                       io.ucell_mol_atoms.begin() + s + n));
    previous_first = first;
    s += n;
  }
}

TEST(FindBondAtom, SearchResults) {
  FileIO io;
  load_cell(io, kCube10, {0.02, 0.5, 0.5, 0.5, 0.5, 0.5, 0.98, 0.5, 0.5}, {0.25, 0.25, 0.25});
  int found = 7, partner = 7;
  double dist = 7;
  const int all[3] = {1, 1, 1};
  // With no atoms to scan, the search reports -1 for both outputs and the 9999.99 sentinel
  // distance.
  io.find_bond_atom(0, all, 0, nullptr, &found, &partner, &dist);
  EXPECT_EQ(found, -1);
  EXPECT_EQ(partner, -1);
  EXPECT_EQ(dist, 9999.99);

  const int unassigned[3] = {0, 1, 1};
  // Flag 1 marks an unassigned atom. With no members, the lowest unassigned atom, 1, is returned
  // as the seed with partner 0 and distance 0.
  io.find_bond_atom(3, unassigned, 0, nullptr, &found, &partner, &dist);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(partner, 0);
  EXPECT_EQ(dist, 0.0);

  // 0.02 and 0.98 are measured across the face: 0.4 angstrom, not 9.6.
  const int members[1] = {0};
  io.find_bond_atom(3, unassigned, 1, members, &found, &partner, &dist);
  EXPECT_EQ(found, 2);
  EXPECT_EQ(partner, 0);
  EXPECT_NEAR(dist, 0.4, 1e-12);

  const int none[3] = {0, 0, 0};
  // With no unassigned atom left, the search gives -1 and the sentinel again.
  io.find_bond_atom(3, none, 1, members, &found, &partner, &dist);
  EXPECT_EQ(found, -1);
  EXPECT_EQ(dist, 9999.99);
}

TEST(FindBondAtom, PartnerIsTheFirstBondedMemberInJoinOrder) {
  FileIO io;
  // Atom 2 is bonded to both 1 and 0; members listed as 1, 0.
  load_cell(io, kCube10, {0.5, 0.5, 0.5, 0.6, 0.5, 0.5, 0.55, 0.55, 0.5}, {0.5, 0.5, 0.5});
  const int unassigned[3] = {0, 0, 1};
  const int members[2] = {1, 0};
  int found, partner;
  double dist;
  // Members are tried in the order listed, so 1, the first bonded one, becomes the partner
  // although 0 is bonded too.
  io.find_bond_atom(3, unassigned, 2, members, &found, &partner, &dist);
  EXPECT_EQ(found, 2);
  EXPECT_EQ(partner, 1);
}

TEST(BondingTest, HalfCellDisplacementStaysAndTheThresholdIsStrict) {
  FileIO io;
  // Oblique cell: +0.5 and -0.5 along a give different lengths with 0.2 along b.
  const double cell[6] = {10, 10, 10, 90, 90, 60};
  // Radii of 100 bond any pair here, so only the distance is tested. A difference of exactly 0.5
  // is kept as +0.5, whose length sqrt(39) exceeds the sqrt(19) of the -0.5 image.
  load_cell(io, cell, {0.0, 0.0, 0.0, 0.5, 0.2, 0.0}, {100, 100});
  double dist = 0;
  EXPECT_TRUE(io.cif_atoms_bonded(0, 1, &dist));
  EXPECT_NEAR(dist, std::sqrt(39.0), 1e-9);  // (0.5, 0.2) -> (6, 1.732), not (-4, 1.732)

  load_cell(io, kCube10, {0.25, 0.5, 0.5, 0.375, 0.5, 0.5}, {0.5, 0.5});
  io.bond_factor = 1.25;  // threshold exactly 1.25 angstrom, the distance
  EXPECT_FALSE(io.cif_atoms_bonded(0, 1, &dist));
  // The distance is reported even when the pair is not bonded.
  EXPECT_EQ(dist, 1.25);
  // A radius larger by 1e-7 lifts the threshold just above 1.25, and the pair bonds.
  io.cif_bond_radius[1] = 0.5000001;
  EXPECT_TRUE(io.cif_atoms_bonded(0, 1, &dist));
}

TEST(SeparateMolecules, VerboseSummary) {
  FileIO io;
  load_cell(io, kCube10, kJoinCases[0].x_s, std::vector<double>(6, 0.5));
  testing::internal::CaptureStdout();
  io.separate_cif_molecules(true);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "  Unit cell nmols  = 3\n  Unit cell natoms = 4 1 1\n");

  FileIO empty;
  load_cell(empty, kCube10, {}, {});
  testing::internal::CaptureStdout();
  empty.separate_cif_molecules(true);
  // With no molecules, the size line ends right after the equals sign.
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "  Unit cell nmols  = 0\n  Unit cell natoms =\n");
  EXPECT_TRUE(empty.ucell_mol_natoms.empty());
}

}  // namespace
