#include "fileio.h"

#include <gtest/gtest.h>

TEST(FileIOObject, FreshObjectHasItsDefaults) {
  FileIO f;
  EXPECT_STREQ(f.get_identifier(), "cirva");
  EXPECT_EQ(f.output_dir, "data");
  EXPECT_EQ(f.bond_factor, 1.15);
  EXPECT_EQ(f.spacegroup_number, -1);
  EXPECT_FALSE(f.bcif_loaded);
  EXPECT_FALSE(f.bdebug);
  EXPECT_EQ(f.get_cif_atypes(), nullptr);
  EXPECT_EQ(f.get_cif_x(), nullptr);
  EXPECT_EQ(f.get_cif_x_s(), nullptr);
  EXPECT_TRUE(f.spacegroup_ops.empty());
  EXPECT_TRUE(f.cif_atoms.label.empty());
  EXPECT_TRUE(f.cif_bonds.label_1.empty());
  EXPECT_TRUE(f.v3000_atom_map.empty());
  EXPECT_EQ(f.supercell_na, 1);
  EXPECT_EQ(f.supercell_nb, 1);
  EXPECT_EQ(f.supercell_nc, 1);
  EXPECT_EQ(f.orca_output_block.size(), 140u);
  EXPECT_EQ(f.orca_output_block.substr(0, 8), "%output\n");
}

TEST(FileIOObject, LatticeVectorsAreTheColumns) {
  FileIO f;
  const double m[3][3] = {{10, 0.5, 0.25}, {0, 11, 0.75}, {0, 0, 12}};
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) f.latt3x3[i][j] = m[i][j];
  double a[3], b[3], c[3];
  f.get_cif_lattice_vectors(a, b, c);
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(a[i], m[i][0]);
    EXPECT_EQ(b[i], m[i][1]);
    EXPECT_EQ(c[i], m[i][2]);
  }
  EXPECT_EQ(a[0], 10);
  EXPECT_EQ(a[1], 0);
}

TEST(FileIOObject, AccessorsHandOutTheHeldArrays) {
  FileIO f;
  f.natoms_cif = 2;
  f.cif_atypes = {6, 8};
  f.cif_x = {1, 2, 3, 4, 5, 6};
  f.cif_x_s = {0.1, 0.2, 0.3, 0.4, 0.5, 0.6};
  f.cif_atoms.type_symbol = {"C", "O"};
  EXPECT_EQ(f.get_cif_atypes()[1], 8);
  EXPECT_EQ(f.get_cif_x()[5], 6);
  EXPECT_EQ(f.get_cif_x_s()[3], 0.4);
  EXPECT_STREQ(f.get_cif_atom_symbol(1), "O");
  EXPECT_STREQ(f.get_cif_atom_symbol(2), "");
  f.get_cell_latt()[0] = 7.5;
  EXPECT_EQ(f.cell_latt[0], 7.5);
}
