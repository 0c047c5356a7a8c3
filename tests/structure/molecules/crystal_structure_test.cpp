/*
 * Tests the crystal step of FileIO. read_data_cif loads the cell and the fractional atoms,
 * input_mode 2 selects crystal mode, and read_crystal_strcuture_files splits the atoms into
 * molecules, makes each molecule whole across cell faces, stores fractional and Cartesian
 * coordinates per molecule and rebuilds the lattice fields. When asked, it also writes a bond list
 * per molecule and cellvec.dat under output_dir. Death tests pin the status and message for other
 * input modes, output files that cannot be opened and element indices outside the table; the last
 * runs under one and four threads.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "death.h"
#include "fileio.h"
#include "molecules/bond_graph.h"
#include "temp_dir.h"
#include "util/parallel.h"
#include "util/vector_matrix.h"

using namespace durezuzir;

namespace {

std::string fixture(const std::string& name) { return std::string(CV_TEST_DATA) + "/" + name; }

// A cubic cell of 10 angstrom with right angles, so the lattice is diagonal and a fractional step
// of 0.1 is 1 angstrom along each axis.
const std::string kCell10 =
    "_cell_length_a 10\n_cell_length_b 10\n_cell_length_c 10\n"
    "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n";
// The identity operation alone; the blank line closes the loop so that an atom-site loop written
// after it is still read.
const std::string kIdentityLoop = "loop_\n_symmetry_equiv_pos_as_xyz\nx,y,z\n\n";
// Each row appended after these tags must hold a label, a type symbol and three fractional
// coordinates.
const std::string kAtomTags =
    "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
    "_atom_site_fract_z\n";

// Reads a CIF text from a file in dir, then builds the molecules in crystal mode.
void read_crystal(FileIO& io, const TempDir& dir, const std::string& text, bool verbose,
                  bool write_bond_files) {
  const std::string path = dir.file("in.cif");
  write_file(path, text);
  io.read_data_cif(path.c_str(), false);
  // Set after the read and before the build; modes 0 and -3 are fatal in the death test below.
  io.input_mode = 2;
  io.read_crystal_strcuture_files(verbose, write_bond_files);
}

// Cartesian position of a fractional one, component sums in the lattice order.
void expect_cartesian(const FileIO& io, const std::vector<double>& x_s,
                      const std::vector<double>& x) {
  // Three values per atom in both arrays. The sum is grouped as (a + b) + c so that EXPECT_EQ can
  // demand bit-equal results; in the 10 angstrom cube, for example, the fractional (-0.05, 0.5,
  // 0.5) gives (-0.5, 5, 5).
  ASSERT_EQ(x.size(), x_s.size());
  for (size_t a = 0; a < x_s.size() / 3; a++) {
    const double* f = &x_s[3 * a];
    for (int r = 0; r < 3; r++) {
      const double expected =
          (io.latt3x3[r][0] * f[0] + io.latt3x3[r][1] * f[1]) + io.latt3x3[r][2] * f[2];
      EXPECT_EQ(x[3 * a + static_cast<size_t>(r)], expected) << a << " " << r;
    }
  }
}

}  // namespace

TEST(CrystalStructureTest, CrystalModeCopiesMoleculesAndRebuildsTheLattice) {
  FileIO io;
  io.read_data_cif(fixture("cif_atoms_after_symops.cif").c_str(), false);
  const std::vector<double> cell_x_s = io.cif_x_s;
  io.input_mode = 2;
  io.read_crystal_strcuture_files(false, false);

  ASSERT_EQ(io.nmols, 2);
  EXPECT_EQ(io.mol_natoms, (std::vector<int>{2, 2}));
  EXPECT_EQ(io.mol_files, (std::vector<std::string>{"mol1.mol", "mol2.mol"}));
  EXPECT_EQ(io.mol_atypes, (std::vector<std::vector<int>>{{6, 8}, {6, 8}}));
  EXPECT_EQ(io.mol_scalar.size(), 2u);
  // Both molecules lie inside the cell already: the coordinates are copied unchanged.
  EXPECT_EQ(io.mol_x_s[0], std::vector<double>(cell_x_s.begin(), cell_x_s.begin() + 6));
  EXPECT_EQ(io.mol_x_s[1], std::vector<double>(cell_x_s.begin() + 6, cell_x_s.end()));
  for (int k = 0; k < 2; k++) expect_cartesian(io, io.mol_x_s[k], io.mol_x[k]);

  // The cell vectors are the columns of latt3x3 (cellvec_a is column 0), cellvec is a copy of
  // latt3x3, and latt3x3_inv must match invert to the bit.
  double inverse[3][3];
  invert(io.latt3x3, inverse);
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(io.cellvec_a[i], io.latt3x3[i][0]);
    EXPECT_EQ(io.cellvec_b[i], io.latt3x3[i][1]);
    EXPECT_EQ(io.cellvec_c[i], io.latt3x3[i][2]);
    for (int c = 0; c < 3; c++) {
      EXPECT_EQ(io.cellvec[i][c], io.latt3x3[i][c]);
      EXPECT_EQ(io.latt3x3_inv[i][c], inverse[i][c]);
    }
  }
  EXPECT_EQ(io.latt3x3[0][0], 10.0);
  EXPECT_EQ(io.latt3x3[1][1], 11.0);
  EXPECT_EQ(io.latt3x3[2][2], 12.0);
  const double* b = io.cellvec_b;
  // Each length is the Euclidean norm of its column, summed in the same order so the comparison
  // can be exact; a lies along x, so its length is exactly 10.
  EXPECT_EQ(io.cellvec_len[1], std::sqrt((b[0] * b[0] + b[1] * b[1]) + b[2] * b[2]));
  EXPECT_EQ(io.cellvec_len[0], 10.0);
}

TEST(CrystalStructureTest, CartesianCoordinatesFollowTheWholeMolecule) {
  TempDir dir;
  FileIO io;
  testing::internal::CaptureStdout();
  // The two atoms are 8.5 angstrom apart inside the cell but 1.5 through the x face. Joining moves
  // C2 to 1.10, which puts the centre at 1.025, past 1, so both atoms shift by -1: C1 ends at
  // -0.05 and C2 at 0.10, which is -0.5 angstrom in Cartesian x.
  read_crystal(io, dir,
               kCell10 + kIdentityLoop + kAtomTags + "C1 C 0.95 0.5 0.5\nC2 C 0.10 0.5 0.5\n", true,
               false);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.substr(0, 24), "Make whole molecules...\n");
  ASSERT_EQ(io.nmols, 1);
  ASSERT_EQ(io.mol_x_s[0].size(), 6u);
  EXPECT_NEAR(io.mol_x_s[0][0], -0.05, 1e-12);
  EXPECT_NEAR(io.mol_x_s[0][3], 0.10, 1e-12);
  expect_cartesian(io, io.mol_x_s[0], io.mol_x[0]);
  EXPECT_NEAR(io.mol_x[0][0], -0.5, 1e-10);
}

TEST(CrystalStructureTest, BondListAndCellVectorFiles) {
  TempDir dir;
  FileIO io;
  io.output_dir = dir.file("out");
  io.read_data_cif(fixture("cif_atoms_after_symops.cif").c_str(), false);
  io.input_mode = 2;
  io.read_crystal_strcuture_files(false, true);
  // Each file holds the bond count, then one line per bond: two 1-based atom numbers followed by
  // two zero columns.
  EXPECT_EQ(read_file(dir.file("out/mol1_bonds.dat")), "1\n  1   2  0  0\n");
  EXPECT_EQ(read_file(dir.file("out/mol2_bonds.dat")), "1\n  1   2  0  0\n");
  // The text must match as printed, including the tiny nonzero components that the lattice build
  // leaves off the diagonal.
  EXPECT_EQ(read_file(dir.file("out/cellvec.dat")),
            "a =        10         0         0\n"
            "b = -3.84063e-14        11         0\n"
            "c = -4.18978e-14 -4.18978e-14        12\n");
}

TEST(CrystalStructureTest, NothingIsWrittenWithoutBondFiles) {
  TempDir dir;
  FileIO io;
  io.output_dir = dir.file("out");
  io.read_data_cif(fixture("cif_atoms_after_symops.cif").c_str(), false);
  io.input_mode = 2;
  io.read_crystal_strcuture_files(true, false);
  EXPECT_FALSE(std::filesystem::exists(io.output_dir));
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(CrystalStructureTest, CrystalWithoutAtoms) {
  TempDir dir;
  FileIO io;
  io.output_dir = dir.file("out");
  testing::internal::CaptureStdout();
  // An atom-site loop without rows.
  read_crystal(io, dir, "data_empty\n" + kCell10 + kAtomTags, true, true);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "Make whole molecules...\n");
  // With an empty atom loop and no symmetry loop there are zero molecules, yet the lattice is
  // still rebuilt: lengths of 10 and an inverse diagonal of 1/10 = 0.1.
  EXPECT_EQ(io.nmols, 0);
  EXPECT_TRUE(io.mol_natoms.empty());
  EXPECT_TRUE(io.mol_x.empty());
  EXPECT_EQ(io.cellvec_len[2], 10.0);
  EXPECT_EQ(io.cellvec[1][1], 10.0);
  EXPECT_EQ(io.latt3x3_inv[0][0], 0.1);
  std::vector<std::string> made;
  for (const auto& entry : std::filesystem::directory_iterator(io.output_dir)) {
    made.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(made, std::vector<std::string>{"cellvec.dat"});
}

TEST(CrystalStructureTest, MoleculeNumbersHaveNoLeadingZeros) {
  TempDir dir;
  FileIO io;
  io.output_dir = dir.file("out");
  std::string atoms;
  // Ten helium atoms at x = 0.05, 0.15, ..., 0.95 on a 50 angstrom axis lie 5 angstrom apart, also
  // across the face, so each forms its own molecule with an empty bond list.
  for (int i = 0; i < 10; i++) {
    atoms += "He" + std::to_string(i + 1) + " He 0." + std::to_string(i) + "5 0.5 0.5\n";
  }
  read_crystal(io, dir,
               "_cell_length_a 50\n_cell_length_b 10\n_cell_length_c 10\n_cell_angle_alpha 90\n"
               "_cell_angle_beta 90\n_cell_angle_gamma 90\n" +
                   kIdentityLoop + kAtomTags + atoms,
               false, true);
  ASSERT_EQ(io.nmols, 10);
  EXPECT_EQ(io.mol_files[9], "mol10.mol");
  EXPECT_EQ(io.mol_files[0], "mol1.mol");
  for (int k = 1; k <= 10; k++) {
    SCOPED_TRACE(k);
    EXPECT_EQ(read_file(dir.file("out/mol" + std::to_string(k) + "_bonds.dat")), "0\n");
  }
  EXPECT_FALSE(std::filesystem::exists(dir.file("out/mol01_bonds.dat")));
}

TEST(CrystalStructureTest, BondedPairsUseCovalentRadiiStrictlyAndInOrder) {
  TempDir dir;
  FileIO io;
  io.output_dir = dir.file("out");
  // An H radius of 80/250 = 0.32 angstrom; a pair bonds only when its distance is strictly below
  // (0.32 + 0.32) times bond_factor.
  const double radius_h = 80 / 250.0;
  const double threshold = (radius_h + radius_h) * io.bond_factor;
  io.nmols = 3;
  io.mol_natoms = {2, 2, 3};
  io.mol_atypes = {{1, 1}, {1, 1}, {6, 6, 6}};
  // Molecule 1 sits exactly on the threshold and is not bonded; molecule 2 is one representable
  // step below it and is. In molecule 3, atoms 2 and 3 are each 1.4 from atom 1 but 1.98 from each
  // other, so only the two pairs with atom 1 are listed, lower number first.
  io.mol_x = {{0, 0, 0, threshold, 0, 0},
              {0, 0, 0, std::nextafter(threshold, 0.0), 0, 0},
              {0, 0, 0, 1.4, 0, 0, 0, 1.4, 0}};
  io.write_bond_list_files();
  EXPECT_EQ(read_file(dir.file("out/mol1_bonds.dat")), "0\n");
  EXPECT_EQ(read_file(dir.file("out/mol2_bonds.dat")), "1\n  1   2  0  0\n");
  EXPECT_EQ(read_file(dir.file("out/mol3_bonds.dat")), "2\n  1   2  0  0\n  1   3  0  0\n");
  EXPECT_TRUE(std::filesystem::exists(dir.file("out/cellvec.dat")));
}

TEST(CrystalStructureDeathTest, InputModesOtherThanCrystal) {
  struct Case {
    int mode;
    std::string regex;
  } cases[] = {
      {0, "line 3469 : \nNo input molecule data is available. \\(0\\)"},
      {-3, "line 3469 : \nNo input molecule data is available. \\(-3\\)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    FileIO io;
    io.input_mode = c.mode;
    EXPECT_FATAL(io.read_crystal_strcuture_files(false, false), 255,
                 "ERROR  durezuzir : fileio : " + c.regex);
  }
}

TEST(CrystalStructureDeathTest, OutputFilesThatCannotBeOpened) {
  TempDir dir;
  // The parent of output_dir is never created, so the first file the writer opens fails:
  // mol1_bonds.dat when there are molecules, cellvec.dat when the atom loop is empty.
  const std::string missing = dir.file("missing/out");
  {
    FileIO io;
    io.output_dir = missing;
    io.read_data_cif(fixture("cif_atoms_after_symops.cif").c_str(), false);
    io.input_mode = 2;
    EXPECT_FATAL(io.read_crystal_strcuture_files(false, true), 255,
                 "ERROR  durezuzir : fileio : line 3594 : \nFailed to open output file " + missing +
                     "/mol1_bonds.dat");
  }
  {
    FileIO io;
    io.output_dir = missing;
    const std::string path = dir.file("empty.cif");
    write_file(path, kCell10 + kAtomTags);
    io.read_data_cif(path.c_str(), false);
    io.input_mode = 2;
    EXPECT_FATAL(io.read_crystal_strcuture_files(false, true), 255,
                 "ERROR  durezuzir : fileio : line 3616 : \nFailed to open output file " + missing +
                     "/cellvec.dat");
  }
}

namespace {

// Molecules on a grid of 11 x 10 x 10 sites 5 angstrom apart, in a 55 x 50 x 50 cell, listed
// molecule by molecule: molecule k (from 1) is atoms 2k - 1 and 2k. 1100 molecules make three
// chunks of the parallel joining. Each is C-O 1.2 angstrom apart, except the one numbered
// loose: C-H 1.25 apart, which the separation's radii bond and the covalent ones do not.
std::string molecule_grid_cif(int loose) {
  std::string atoms;
  // k numbers the molecules from 1 in the order they are written, with x outermost, so molecule k
  // holds the CIF's atoms 2k-1 and 2k.
  int k = 0;
  for (int i = 0; i < 11; i++) {
    for (int j = 0; j < 10; j++) {
      for (int l = 0; l < 10; l++) {
        k++;
        // Each site sits 1 angstrom in from its grid corner. The second atom sits 1.2 angstrom
        // (O), or 1.25 angstrom (H) for the loose molecule, further along a, written as a fraction
        // of 55.
        const double x = (5.0 * i + 1.0) / 55.0;
        const std::string yz =
            " " + std::to_string((5.0 * j + 1.0) / 50.0) + " " + std::to_string((5.0 * l + 1.0) / 50.0);
        const bool is_loose = k == loose;
        atoms += "C" + std::to_string(k) + " C " + std::to_string(x) + yz + "\n";
        atoms += (is_loose ? "H" : "O") + std::to_string(k) + (is_loose ? " H " : " O ") +
                 std::to_string(x + (is_loose ? 1.25 : 1.2) / 55.0) + yz + "\n";
      }
    }
  }
  return "_cell_length_a 55\n_cell_length_b 50\n_cell_length_c 50\n"
         "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n" +
         kIdentityLoop + kAtomTags + atoms;
}

}  // namespace

// An element index without a row of the table (only a caller that edits the arrays between the
// steps makes one) stops the joining of many molecules at the first failing molecule in order,
// reported by the calling thread as the element lookup reports it, whatever the threads.
TEST(CrystalStructureDeathTest, FirstFailingMoleculeOfTheParallelJoiningIsReported) {
  struct Case {
    const char* what;
    int loose;                                  // molecule not whole, 0 for none
    std::vector<std::pair<int, int>> unknown;  // molecule, element index of its second atom
    int status;
    std::string regex;
  };
  const std::string kOutside = " is outside the element table \\(0 to 103\\)\n$";
  // The second case lists molecule 1050 first, yet 1000 is reported. In the third, the loose
  // molecule 900 stops the joining with status 1 before molecule 1000's element is looked up. In
  // the fourth, the unknown element at 900 comes before the loose molecule 1000.
  const Case cases[] = {
      {"one unknown element", 0, {{1000, 200}}, 255, "line 5000 : \nElement index 200" + kOutside},
      {"two, the later first", 0, {{1050, -7}, {1000, 200}}, 255, "Element index 200" + kOutside},
      {"a molecule not whole before", 900, {{1000, 200}}, 1,
       "line 2670 : \nNot all atoms are bonded in the molecule!\nnat_bonded = 1, natoms = 2\n"
       "Molecule 900: atom 2 \\(H\\)"},
      {"an unknown element before", 1000, {{900, 150}}, 255, "Element index 150" + kOutside},
  };
  TempDir dir;
  for (const Case& c : cases) {
    const std::string path = dir.file("grid.cif");
    write_file(path, molecule_grid_cif(c.loose));
    FileIO io;
    const std::optional<CellBondGraph> near_pairs = io.read_cif_crystal(path.c_str(), false);
    ASSERT_TRUE(near_pairs.has_value());  // the joining takes its candidates from the list
    // Index 2 * molecule - 1 counts from 0, so it is the second atom of that molecule; the type is
    // changed after the read, so the read itself never meets it.
    for (const auto& [molecule, index] : c.unknown) io.cif_atypes[2 * molecule - 1] = index;
    io.input_mode = 2;
    for (int threads : {1, 4}) {
      for (bool verbose : {false, true}) {
        SCOPED_TRACE(std::string(c.what) + ", threads " + std::to_string(threads) +
                     (verbose ? ", verbose" : ""));
        // The comma expression sets the worker limit inside the statement under test, so the limit
        // holds where the fatal path runs.
        EXPECT_FATAL((limit_worker_threads(threads),
                      io.read_crystal_strcuture_files(verbose, false, near_pairs)),
                     c.status, c.regex);
      }
    }
  }
  // Back to a limit of 0, so later tests are not held to four threads.
  limit_worker_threads(0);
}
