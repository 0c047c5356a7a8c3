#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "death.h"
#include "fileio.h"

using namespace durezuzir;

namespace {

FileIO* make_cell(FileIO& io, double a, double b, double c) {
  const double cell[6] = {a, b, c, 90, 90, 90};
  for (int i = 0; i < 6; i++) io.cell_latt[i] = cell[i];
  io.cell_cell6_to_latt3x3(io.cell_latt, io.latt3x3);
  return &io;
}

TEST(MakeWholeMolecule, CrossingAFaceThenShiftingTheCentre) {
  FileIO io;
  make_cell(io, 10, 10, 10);
  const int atypes[2] = {6, 6};
  double x_s[6] = {0.95, 0.5, 0.5, 0.10, 0.5, 0.5};
  testing::internal::CaptureStdout();
  io.make_whole_molecule(1, 2, atypes, x_s, true);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "  molecule 1 COM =  1.025000  0.500000  0.500000\n"
            "  molecule 1 COM =  0.025000  0.500000  0.500000 (wrapped)\n");
  EXPECT_NEAR(x_s[0], -0.05, 1e-15);
  EXPECT_NEAR(x_s[3], 0.10, 1e-15);
  EXPECT_EQ(x_s[1], 0.5);
  EXPECT_EQ(x_s[5], 0.5);
}

TEST(MakeWholeMolecule, RawContactComesFirstAndTheFirstMemberDecides) {
  FileIO io;
  make_cell(io, 2.5, 10, 10);  // C-C bonded below 1.656 angstrom = 0.6624 along a
  const int atypes[3] = {6, 6, 6};
  // Atom 1 is bonded to 0 both in place (0.6) and through the image (-0.4): it stays.
  // Atom 2 is bonded in place to member 1 but first meets member 0 through the image.
  double x_s[9] = {0.1, 0.5, 0.5, 0.7, 0.5, 0.5, 0.95, 0.5, 0.5};
  io.make_whole_molecule(1, 3, atypes, x_s, false);
  EXPECT_EQ(x_s[0], 0.1);
  EXPECT_EQ(x_s[3], 0.7);
  EXPECT_NEAR(x_s[6], -0.05, 1e-15);
}

TEST(MakeWholeMolecule, CentreShiftPerAxis) {
  const struct {
    double in[3];
    double out[3];
  } cases[] = {
      {{1.0, 0.5, 0.5}, {1.0, 0.5, 0.5}},        // exactly 1 stays
      {{-5e-8, 0.5, 0.5}, {-5e-8, 0.5, 0.5}},    // within the lower bound
      {{-1e-7, 0.5, 0.5}, {1.0 - 1e-7, 0.5, 0.5}},
      {{2.3, 0.5, 0.5}, {1.3, 0.5, 0.5}},        // one shift only
      {{1.5, -0.2, 0.5}, {0.5, 0.8, 0.5}},       // several axes in one call
      {{0.25, 0.5, 1.00000007}, {0.25, 0.5, 0.00000007}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in[0]);
    FileIO io;
    make_cell(io, 10, 10, 10);
    const int atypes[1] = {8};
    double x_s[3] = {c.in[0], c.in[1], c.in[2]};
    io.make_whole_molecule(4, 1, atypes, x_s, false);
    for (int k = 0; k < 3; k++) EXPECT_NEAR(x_s[k], c.out[k], 1e-15);
  }
}

TEST(MakeWholeMolecule, OneAtomVerboseShowsItsPosition) {
  FileIO io;
  make_cell(io, 10, 10, 10);
  const int atypes[1] = {17};
  double x_s[3] = {0.25, 0.5, 0.75};
  testing::internal::CaptureStdout();
  io.make_whole_molecule(12, 1, atypes, x_s, true);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "  molecule 12 COM =  0.250000  0.500000  0.750000\n");
}

TEST(FindBondAtomOne, EmptyAndSeedSearches) {
  FileIO io;
  make_cell(io, 10, 10, 10);
  double x_s[6] = {0.1, 0.1, 0.1, 0.9, 0.1, 0.1};
  const double radii[2] = {0.72, 0.72};
  int found = 5, partner = 5;
  double dist = 5;
  const int unplaced[2] = {1, 1};
  io.find_bond_atom_one(0, x_s, radii, unplaced, 0, nullptr, &found, &partner, &dist);
  EXPECT_EQ(found, -1);
  EXPECT_EQ(partner, -1);
  EXPECT_EQ(dist, 9999.99);
  io.find_bond_atom_one(2, x_s, radii, unplaced, 0, nullptr, &found, &partner, &dist);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(partner, 0);
  EXPECT_EQ(dist, 0.0);
  const int rest[2] = {0, 1};
  const int members[1] = {0};
  io.find_bond_atom_one(2, x_s, radii, rest, 1, members, &found, &partner, &dist);
  EXPECT_EQ(found, -1);  // 2 angstrom apart through the face: beyond 1.656
  EXPECT_EQ(x_s[3], 0.9);
}

// A molecule that the joining cannot complete: the two lines of the count, then the first
// unplaced atom that the separation's radii bond to a placed atom, its nearest such placed atom,
// their distance and both bounds. C-H: separation 1.15 x (0.77 + 0.35) = 1.288, covalent
// 1.15 x (0.72 + 0.32) = 1.196 angstrom.
TEST(MakeWholeMoleculeDeathTest, ContactThatCovalentRadiiRefuseIsFatalWithStatus1) {
  struct Case {
    const char* name;
    int imol;
    std::vector<int> atypes;
    std::vector<double> x_s;
    int nplaced;
    const char* contact;
  };
  const char* const kBounds =
      ", below the separation's bound of 1.2880 angstrom \\(1.15 x bonding radii\\) but not "
      "below the covalent bound of 1.1960 angstrom \\(1.15 x covalent radii\\)\n$";
  const Case cases[] = {
      // C-C 1.5 angstrom joins; the H sits 1.25 angstrom from the second C, 2.75 from the first.
      {"partner placed second", 1, {6, 1, 6}, {0.5, 0.5, 0.5, 0.775, 0.5, 0.5, 0.65, 0.5, 0.5}, 2,
       "Molecule 1: atom 2 \\(H\\) lies 1.2500 angstrom from placed atom 3 \\(C\\)"},
      // The H is 1.2806 from the first C and 1.2207 from the second: the nearer one is named.
      {"nearest placed partner", 3, {6, 6, 1}, {0.5, 0.5, 0.5, 0.65, 0.5, 0.5, 0.58, 0.6, 0.5}, 2,
       "Molecule 3: atom 3 \\(H\\) lies 1.2207 angstrom from placed atom 2 \\(C\\)"},
      // Two H left over: the lower-numbered one (1.28 from C 1) is named, not the nearer H 4.
      {"first unplaced atom", 7, {6, 1, 6, 1},
       {0.5, 0.5, 0.5, 0.5, 0.628, 0.5, 0.35, 0.5, 0.5, 0.225, 0.5, 0.5}, 2,
       "Molecule 7: atom 2 \\(H\\) lies 1.2800 angstrom from placed atom 1 \\(C\\)"},
      // Across the face x = 0: measured over the nearest image, 0.125 of the cell.
      {"across a face", 12, {6, 1}, {0.02, 0.5, 0.5, 0.895, 0.5, 0.5}, 1,
       "Molecule 12: atom 2 \\(H\\) lies 1.2500 angstrom from placed atom 1 \\(C\\)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FileIO io;
    make_cell(io, 10, 10, 10);
    std::vector<double> x_s = c.x_s;
    const int natoms = static_cast<int>(c.atypes.size());
    EXPECT_FATAL(io.make_whole_molecule(c.imol, natoms, c.atypes.data(), x_s.data(), false), 1,
                 "line 2670 : \n"
                 "Not all atoms are bonded in the molecule!\n"
                 "nat_bonded = " +
                     std::to_string(c.nplaced) + ", natoms = " + std::to_string(natoms) + "\n" +
                     c.contact + kBounds);
  }
  // Atoms that no set of radii bonds (only a caller outside the crystal runs passes such).
  FileIO io;
  make_cell(io, 10, 10, 10);
  const int atypes[2] = {6, 6};
  double x_s[6] = {0.5, 0.5, 0.5, 0.8, 0.5, 0.5};
  EXPECT_FATAL(io.make_whole_molecule(5, 2, atypes, x_s, false), 1,
               "nat_bonded = 1, natoms = 2\nMolecule 5: no unplaced atom lies within the "
               "separation's bound of a placed atom\n$");
}

TEST(MakeWholeMoleculeDeathTest, UnknownElementIsFatalNotARead) {
  FileIO io;
  make_cell(io, 10, 10, 10);
  const int atypes[1] = {-1};
  double x_s[3] = {0.5, 0.5, 0.5};
  EXPECT_FATAL(io.make_whole_molecule(1, 1, atypes, x_s, false), 255, "Element index -1");
}

}  // namespace
