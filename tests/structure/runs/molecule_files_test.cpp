/*
 * Checks FileIO's molecule-file input mode (input_mode 1), in which the caller sets nmols,
 * mol_files and three cell vectors, then calls read_crystal_strcuture_files. The tests compare
 * atom counts, element numbers, Cartesian and fractional coordinates, cell lengths and angles, and
 * the lattice matrix and its inverse against hand-computed values. They also check the optional
 * bond and cell-vector output files and the fatal exits on bad settings or input. Most molecule
 * files are written in V2000 format into a temporary directory.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "cell_fixture.h"
#include "death.h"
#include "fileio.h"
#include "temp_dir.h"
#include "util/text_format.h"

using namespace durezuzir;

namespace {

// Root of the checked-in test data, taken from the CV_TEST_DATA macro, used here for a V3000 file.
const std::string kData = CV_TEST_DATA;

// V2000 file of the given atom lines (symbol, x, y, z).
std::string v2000_file(const std::vector<std::string>& atoms) {
  // Three header lines come first, then the counts line with the atom count right-aligned in three
  // columns and every other count zero, so the molecule carries no bond lines.
  std::string text = "name\nprogram\n\n" + strprintf("%3d  0  0  0  0  0  0  0  0  0999 V2000\n",
                                                     static_cast<int>(atoms.size()));
  for (const std::string& a : atoms) text += a;
  return text + "M  END\n";
}

std::string v2000_atom(double x, double y, double z, const char* symbol) {
  // Fixed-width fields: each coordinate is ten wide with four decimals (5 gives "    5.0000"), and
  // the symbol is left-aligned in three.
  return strprintf("%10.4f%10.4f%10.4f %-3s 0  0  0  0  0  0  0  0  0  0  0  0\n", x, y, z, symbol);
}

void set_orthorhombic_cell(FileIO& f) {
  // A 10 by 11 by 12 box with right angles, so a fractional coordinate is the Cartesian one
  // divided by that axis length.
  const double a[3] = {10, 0, 0}, b[3] = {0, 11, 0}, c[3] = {0, 0, 12};
  set_cell_vectors(f, a, b, c);
}

TEST(MoleculeFileMode, MoleculesAndCellFromFilesAndVectors) {
  TempDir dir;
  const std::string first = dir.file("first.mol");
  // The Cl atom sits at x 15, beyond the 10-long a axis.
  write_file(first, v2000_file({v2000_atom(5, 5.5, 6, "C"), v2000_atom(15, -5.5, 6, "Cl")}));
  FileIO f;
  f.input_mode = 1;
  f.nmols = 2;
  f.mol_files = {first, kData + "/mol_v3000_atoms_bonds.mol"};
  set_orthorhombic_cell(f);
  f.read_crystal_strcuture_files(false, false);

  EXPECT_EQ(f.mol_natoms, (std::vector<int>{2, 3}));
  EXPECT_EQ(f.mol_atypes[0], (std::vector<int>{6, 17}));
  EXPECT_EQ(f.mol_atypes[1], (std::vector<int>{6, 7, 8}));
  EXPECT_EQ(f.mol_x[0], (std::vector<double>{5, 5.5, 6, 15, -5.5, 6}));
  // The centre of the cell, and an atom outside it that stays outside.
  const std::vector<double> expected_s = {0.5, 0.5, 0.5, 1.5, -0.5, 0.5};
  ASSERT_EQ(f.mol_x_s[0].size(), 6u);
  // C: 5/10, 5.5/11 and 6/12 all give 0.5; Cl: 15/10 = 1.5 and -5.5/11 = -0.5, with no wrapping
  // into the cell.
  for (size_t k = 0; k < 6; k++) EXPECT_EQ(f.mol_x_s[0][k], expected_s[k]) << k;
  // With a diagonal lattice the fractional x is the Cartesian x times latt3x3_inv[0][0]; this
  // expects that atom's x to be 1.5.
  EXPECT_EQ(f.mol_x_s[1][0], 1.5 * f.latt3x3_inv[0][0]);
  // One entry per molecule.
  EXPECT_EQ(f.mol_scalar.size(), 2u);

  EXPECT_EQ(f.cell_latt[0], 10);
  EXPECT_EQ(f.cell_latt[1], 11);
  EXPECT_EQ(f.cell_latt[2], 12);
  for (int k = 3; k < 6; k++) {
    // The stored pi lies above the true one, so a right angle comes out just below 90.
    EXPECT_NEAR(f.cell_latt[k], 89.9999999999998, 1e-13) << k;
    EXPECT_LT(f.cell_latt[k], 90.0) << k;
    EXPECT_EQ(strprintf("%.4f", f.cell_latt[k]), "90.0000");
  }
  EXPECT_EQ(f.latt3x3[1][1], 11);
  EXPECT_EQ(f.latt3x3_inv[0][0], 0.1);
  EXPECT_EQ(f.cellvec[2][2], 12);
}

TEST(MoleculeFileMode, ObliqueCellAngles) {
  FileIO f;
  f.input_mode = 1;
  f.nmols = 0;
  // a along x, b at 60 degrees to a in the xy plane, c along z: gamma 60, alpha and beta 90.
  const double a[3] = {4, 0, 0}, b[3] = {2.5, 2.5 * std::sqrt(3.0), 0}, c[3] = {0, 0, 7};
  set_cell_vectors(f, a, b, c);
  f.read_crystal_strcuture_files(false, false);
  EXPECT_NEAR(f.cell_latt[1], 5, 1e-14);
  EXPECT_NEAR(f.cell_latt[3], 90, 1e-12);
  EXPECT_NEAR(f.cell_latt[4], 90, 1e-12);
  EXPECT_NEAR(f.cell_latt[5], 60, 1e-12);
}

TEST(MoleculeFileMode, NoMoleculesStillGivesTheCell) {
  FileIO f;
  f.input_mode = 1;
  f.nmols = 0;
  set_orthorhombic_cell(f);
  f.read_crystal_strcuture_files(false, false);
  // With zero molecules the per-molecule vectors stay empty, yet the cell is still derived.
  EXPECT_TRUE(f.mol_natoms.empty());
  EXPECT_TRUE(f.mol_x.empty());
  EXPECT_EQ(f.cell_latt[2], 12);
  EXPECT_NEAR(f.cell_latt[4], 90, 1e-12);
  EXPECT_EQ(f.cellvec_len[1], 11);
  EXPECT_DOUBLE_EQ(f.latt3x3_inv[2][2], 1.0 / 12);
}

TEST(MoleculeFileMode, NearlyParallelVectorsGiveAnAngleNotNaN) {
  FileIO f;
  f.input_mode = 1;
  f.nmols = 0;
  // b and c are parallel up to rounding; their cosine rounds to just above 1.
  const double a[3] = {0, 0, 10};
  const double b[3] = {9.70707701184001, -3.3066832070368557, -1.7848764931972116};
  const double c[3] = {38.6864572387133, -13.178411826234628, -7.113423334978745};
  set_cell_vectors(f, a, b, c);
  f.read_crystal_strcuture_files(false, false);
  // An exact 0 rather than NaN means the cosine is held at 1 before the arccosine.
  EXPECT_EQ(f.cell_latt[3], 0.0);
  EXPECT_FALSE(std::isnan(f.cell_latt[4]));
}

TEST(MoleculeFileMode, BondListAndCellVectorFiles) {
  TempDir dir;
  const std::string water = dir.file("water.mol");
  // No bond lines are written, but O–H is about 0.958 apart and H–H 1.514, and only the two O–H
  // pairs appear in the bonds file.
  write_file(water, v2000_file({v2000_atom(0, 0, 0.1173, "O"), v2000_atom(0, 0.7572, -0.4692, "H"),
                                v2000_atom(0, -0.7572, -0.4692, "H")}));
  const std::string ion = dir.file("ion.mol");
  write_file(ion, v2000_file({v2000_atom(3, 3, 3, "Na")}));
  FileIO f;
  f.input_mode = 1;
  f.nmols = 2;
  f.mol_files = {water, ion};
  f.output_dir = dir.file("out");
  set_orthorhombic_cell(f);
  testing::internal::CaptureStdout();
  // Both flags on: progress goes to stdout and the bond and cell-vector files are written under
  // output_dir.
  f.read_crystal_strcuture_files(true, true);
  EXPECT_EQ(
      testing::internal::GetCapturedStdout(),
      "Reading molecular file \"" + water + "\"... \nReading molecular file \"" + ion + "\"... \n");
  // The bond count comes first, then one line per pair of 1-based atom indices.
  EXPECT_EQ(read_file(f.output_dir + "/mol1_bonds.dat"), "2\n  1   2  0  0\n  1   3  0  0\n");
  // A single atom has no bonds, so only the zero count is written.
  EXPECT_EQ(read_file(f.output_dir + "/mol2_bonds.dat"), "0\n");
  EXPECT_EQ(read_file(f.output_dir + "/cellvec.dat"),
            "a =        10         0         0\n"
            "b =         0        11         0\n"
            "c =         0         0        12\n");
  // The caller's cell vectors and file names stay as they were.
  EXPECT_EQ(f.cellvec_b[1], 11);
  EXPECT_EQ(f.mol_files[1], ion);
}

TEST(MoleculeFileModeDeathTest, InconsistentCallerSettingsAndBadInput) {
  TempDir dir;
  const std::string one = dir.file("one.mol");
  write_file(one, v2000_file({v2000_atom(1, 2, 3, "C")}));
  FileIO f;
  f.input_mode = 1;
  set_orthorhombic_cell(f);

  // The checks run in this order: negative nmols, then a file count that disagrees with nmols,
  // then a file that cannot be opened.
  f.nmols = -1;
  EXPECT_FATAL(f.read_crystal_strcuture_files(false, false), 255,
               "line 5340 .*nmols is negative \\(-1\\)");
  f.nmols = 2;
  f.mol_files = {one};
  EXPECT_FATAL(f.read_crystal_strcuture_files(false, false), 255,
               "line 5341 .*nmols is 2 but mol_files names 1 files");
  f.mol_files = {one, dir.file("missing.mol")};
  EXPECT_FATAL(f.read_crystal_strcuture_files(false, false), 255,
               "line 2901 .*Failed to open input file \".*missing.mol\"");

  // Parallel a and b: the lattice cannot be inverted.
  f.nmols = 1;
  // a and b lie along the same axis, so the lattice determinant is zero.
  const double a[3] = {1, 0, 0}, b[3] = {2, 0, 0}, c[3] = {0, 0, 1};
  set_cell_vectors(f, a, b, c);
  // Only the start of the message is matched.
  EXPECT_FATAL(f.read_crystal_strcuture_files(false, false), 255, "cvutil : line 592 : ");
}

}  // namespace
