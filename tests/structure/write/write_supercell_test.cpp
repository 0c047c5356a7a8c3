/*
 * Tests the supercell CIF and PDB writers, the unit-cell CIF, write_mol_files and write_cif_expand
 * against reference files in CV_TEST_DATA. Audit dates are masked because they change with the day
 * of the run. Molecules keeps molecules as vectors and builds the count and row-pointer arrays the
 * writers take. set_cell (from the cell fixture) and set_lattice fill the cell parameters and
 * matrix that the writers read from the FileIO object. Other tests pin copy order, PDB column
 * layout, counter wrap-around, header-only output, naming from the stem, and fatal stops.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "cell_fixture.h"
#include "death.h"
#include "fileio.h"
#include "scoped_cwd.h"
#include "temp_dir.h"
#include "text_lines.h"

using namespace durezuzir;

namespace {

std::string data_file(const std::string& name) { return std::string(CV_TEST_DATA) + "/" + name; }

// Dates change with the day of the run: the CIF date and the PDB creation line are masked.
std::string mask_dates(const std::string& text) {
  // The regexes are static so they are compiled once per run, not on every masked file. The
  // captured prefix is kept and only the date is replaced.
  static const std::regex cif_date("(_audit_creation_date +)[0-9]{4}-[0-9]{2}-[0-9]{2}");
  // Everything after the "Created:" prefix, up to the line end, becomes "<date>".
  static const std::regex pdb_date("(REMARK   Created:  )[^\n]*");
  return std::regex_replace(std::regex_replace(text, cif_date, "$1<date>"), pdb_date, "$1<date>");
}

std::string masked_file(const std::string& path) { return mask_dates(read_file(path)); }

// Molecules as the writers take them: counts, then arrays of arrays.
struct Molecules {
  // natoms[k] is the size of types[k], and xs[k] should hold three fractional coordinates per
  // atom. add keeps these in step, but it does not check the coordinate count.
  std::vector<int> natoms;
  std::vector<std::vector<int>> types;
  std::vector<std::vector<double>> xs;
  std::vector<int*> type_rows;
  std::vector<double*> x_rows;

  void add(std::vector<int> t, std::vector<double> x) {
    natoms.push_back(static_cast<int>(t.size()));
    types.push_back(std::move(t));
    xs.push_back(std::move(x));
  }
  int count() const { return static_cast<int>(natoms.size()); }
  // The pointer rows are rebuilt on every call, so they are taken after all add calls. The
  // returned array stays valid only until the next call or the end of this object.
  int** type_ptrs() {
    type_rows.clear();
    for (auto& t : types) type_rows.push_back(t.data());
    return type_rows.data();
  }
  double** x_ptrs() {
    x_rows.clear();
    for (auto& x : xs) x_rows.push_back(x.data());
    return x_rows.data();
  }
};

// Only latt3x3 is set here; the cell lengths and angles come from set_cell. The PDB coordinates in
// these tests come from this matrix.
void set_lattice(FileIO& f, const double m[3][3]) {
  for (int r = 0; r < 3; r++)
    for (int k = 0; k < 3; k++) f.latt3x3[r][k] = m[r][k];
}

// Carbon, an empty molecule, then oxygen and hydrogen partly outside the cell.
Molecules three_molecules() {
  Molecules m;
  m.add({6}, {0.25, 0.5, 0.75});
  m.add({}, {});
  m.add({8, 1}, {-0.1, 0.2, 1.05, 0.0, 0.3, 0.9});
  return m;
}

// A matrix with entries above the diagonal, so that a transposed product shows.
const double kSkewLattice[3][3] = {{10.0, 1.0, 0.5}, {0.0, 11.0, 2.0}, {0.0, 0.0, 12.0}};

}  // namespace

// With one copy, the supercell file must match the unit-cell file exactly. The label "Cl4" shows
// the label counter running over the whole file: molecule one has three atoms, so the chlorine of
// molecule two is the fourth.
TEST(SupercellCif, OneByOneByOneIsTheUnitCellCif) {
  TempDir dir;
  FileIO f;
  set_cell(f, 10, 11, 12, 80, 85, 95);
  Molecules m;
  m.add({6, 6, 1}, {0.1, 0.2, 0.3, -0.1, 1.05, 0.5, 0.9, 0.9, 0.9});
  m.add({17, 8}, {0.5, 0.5, 0.5, 0.6, 0.4, -0.2});
  f.write_supercell_cif(dir.file("super.cif").c_str(), m.count(), m.natoms.data(), m.type_ptrs(),
                        m.x_ptrs(), 1, 1, 1);
  f.write_unitcell_cif(dir.file("unit.cif").c_str(), m.count(), m.natoms.data(), m.type_ptrs(),
                       m.x_ptrs());
  EXPECT_EQ(masked_file(dir.file("super.cif")), masked_file(dir.file("unit.cif")));
  EXPECT_NE(read_file(dir.file("super.cif")).find("\nCl4 "), std::string::npos);
}

TEST(SupercellCif, TwoCopiesAlongAOfOneAtom) {
  TempDir dir;
  FileIO f;
  set_cell(f, 10, 11, 12, 90, 90, 90);
  Molecules m;
  m.add({6}, {0.25, 0.5, 0.75});
  f.write_supercell_cif(dir.file("s.cif").c_str(), m.count(), m.natoms.data(), m.type_ptrs(),
                        m.x_ptrs(), 2, 1, 1);
  // A single atom in a rectangular cell, copied twice along a, is compared with a stored
  // reference.
  EXPECT_EQ(masked_file(dir.file("s.cif")), read_file(data_file("supercell_2x1x1_one_atom.cif")));
}

// Copies run c outermost, then b, then a, then molecules; labels run over the whole file.
TEST(SupercellWriters, CopyOrderAndCountersOverTheWholeFile) {
  TempDir dir;
  FileIO f;
  set_cell(f, 10, 11, 12, 80, 85, 95);
  set_lattice(f, kSkewLattice);
  Molecules m = three_molecules();
  // Repeats of 2 x 1 x 2 give four copies of the three molecules. Their 1 + 0 + 2 atoms make 12
  // atom rows in each file.
  f.write_supercell_cif(dir.file("s.cif").c_str(), m.count(), m.natoms.data(), m.type_ptrs(),
                        m.x_ptrs(), 2, 1, 2);
  f.write_supercell_pdb(dir.file("s.pdb").c_str(), m.count(), m.natoms.data(), m.type_ptrs(),
                        m.x_ptrs(), 2, 1, 2);
  EXPECT_EQ(masked_file(dir.file("s.cif")),
            read_file(data_file("supercell_2x1x2_three_molecules.cif")));
  EXPECT_EQ(masked_file(dir.file("s.pdb")),
            read_file(data_file("supercell_2x1x2_three_molecules.pdb")));
}

TEST(SupercellPdb, Cryst1OfSeventyCharactersAndFirstAtomRecord) {
  TempDir dir;
  FileIO f;
  set_cell(f, 10, 11, 12, 90, 90, 90);
  const double lattice[3][3] = {{10, 0, 0}, {0, 10, 0}, {0, 0, 10}};
  set_lattice(f, lattice);
  Molecules m;
  // The diagonal lattice of 10 turns fractions 0.15, -0.225 and 1.0 into 1.500, -2.250 and 10.000.
  // The ATOM line shows these values written as they are, not moved into the cell.
  m.add({6}, {0.15, -0.225, 1.0});
  f.write_supercell_pdb(dir.file("s.pdb").c_str(), m.count(), m.natoms.data(), m.type_ptrs(),
                        m.x_ptrs(), 1, 1, 1);
  const std::vector<std::string> lines = lines_of(read_file(dir.file("s.pdb")));
  // Five lines: the two REMARK lines, CRYST1, one ATOM record and TER.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "REMARK   CIRVA PDB file");
  // The creation stamp has the form of a C asctime line, such as "Mon Jan  1 00:00:00 2024"
  // without its trailing line end.
  EXPECT_TRUE(std::regex_match(lines[1],
                               std::regex("REMARK   Created:  [A-Z][a-z]{2} [A-Z][a-z]{2} [0-9]{1,2} "
                                          "[0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}")))
      << lines[1];
  const std::string& cryst1 = lines[2];
  ASSERT_EQ(cryst1.size(), 70u);
  EXPECT_EQ(cryst1, "CRYST1   10.000   11.000   12.000  90.00  90.00  90.00 P 1           1");
  // substr positions are zero-based, so PDB column 10 is index 9.
  EXPECT_EQ(cryst1.substr(9, 6), "10.000");   // columns 10-15
  EXPECT_EQ(cryst1.substr(35, 5), "90.00");   // columns 36-40
  EXPECT_EQ(cryst1.substr(55, 3), "P 1");     // from column 56
  EXPECT_EQ(cryst1[69], '1');                 // column 70
  ASSERT_EQ(lines[3].size(), 80u);
  EXPECT_EQ(lines[3],
            "ATOM      1  C1  MOL     1       1.500  -2.250  10.000  1.00  0.00           C  ");
  EXPECT_EQ(lines[4], "TER");
}

// The atom-name counter follows 255 with 1, the serial 99999 with 1, the residue 9999 with 1.
TEST(SupercellPdb, CountersStartAgainAtOne) {
  TempDir dir;
  FileIO f;
  // With a = 0.001, copy k along a lies at about k x 0.001 Å. Even copy 100001 stays near 100,
  // inside the fixed coordinate columns.
  set_cell(f, 0.001, 1, 1, 90, 90, 90);
  const double lattice[3][3] = {{0.001, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  set_lattice(f, lattice);
  Molecules m;
  m.add({17}, {0.0, 0.5, 0.5});
  const int copies = 100001;
  f.write_supercell_pdb(dir.file("big.pdb").c_str(), m.count(), m.natoms.data(), m.type_ptrs(),
                        m.x_ptrs(), copies, 1, 1);
  const std::vector<std::string> lines = lines_of(read_file(dir.file("big.pdb")));
  // The file holds three header lines, one ATOM line per copy, and the closing TER.
  ASSERT_EQ(lines.size(), 3u + copies + 1u);
  EXPECT_EQ(lines.back(), "TER");
  // Atom k sits at index 2 + k, because atom 1 follows the three header lines at indices 0 to 2.
  auto atom = [&](int k) { return lines[2 + static_cast<size_t>(k)]; };
  struct {
    int atom;
    const char* serial;   // columns 7-11
    const char* name;     // columns 13-16
    const char* residue;  // columns 23-26
  } cases[] = {
      {1, "    1", "Cl1 ", "   1"},     {10, "   10", "ClA ", "  10"},
      {255, "  255", "ClFF", " 255"},   {256, "  256", "Cl1 ", " 256"},
      {9999, " 9999", "Cl36", "9999"},  {10000, "10000", "Cl37", "   1"},
      {99999, "99999", "Cl27", "   9"}, {100000, "    1", "Cl28", "  10"},
      {100001, "    2", "Cl29", "  11"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.atom);
    const std::string line = atom(c.atom);
    ASSERT_EQ(line.size(), 80u);
    EXPECT_EQ(line.substr(6, 5), c.serial);
    EXPECT_EQ(line.substr(12, 4), c.name);
    EXPECT_EQ(line.substr(22, 4), c.residue);
  }
}

// A repeat count or molecule count of 0 or less leaves the header (and the PDB "TER") alone.
TEST(SupercellWriters, NoCopiesWriteTheHeaderAlone) {
  TempDir dir;
  FileIO f;
  set_cell(f, 10, 11, 12, 90, 90, 90);
  set_lattice(f, kSkewLattice);
  Molecules m = three_molecules();
  struct {
    int nmol, na, nb, nc;
  } cases[] = {{3, 0, 1, 1}, {3, 1, 0, 1}, {3, 1, 1, 0}, {3, -2, 1, 1}, {0, 1, 1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.nmol << " " << c.na << " " << c.nb << " " << c.nc);
    f.write_supercell_cif(dir.file("s.cif").c_str(), c.nmol, m.natoms.data(), m.type_ptrs(),
                          m.x_ptrs(), c.na, c.nb, c.nc);
    f.write_supercell_pdb(dir.file("s.pdb").c_str(), c.nmol, m.natoms.data(), m.type_ptrs(),
                          m.x_ptrs(), c.na, c.nb, c.nc);
    const std::vector<std::string> cif = lines_of(read_file(dir.file("s.cif")));
    // The CIF header is 24 lines and ends with the last atom_site loop column, with no rows after
    // it. The PDB keeps its two remarks, CRYST1 and TER.
    ASSERT_EQ(cif.size(), 24u);
    EXPECT_EQ(cif.back(), "_atom_site_occupancy");
    const std::vector<std::string> pdb = lines_of(read_file(dir.file("s.pdb")));
    ASSERT_EQ(pdb.size(), 4u);
    EXPECT_EQ(pdb[2].substr(0, 6), "CRYST1");
    EXPECT_EQ(pdb[3], "TER");
  }
}

// The supercell CIF, one mol file per molecule and the unit-cell CIF, all under output_dir.
TEST(MolFiles, WritesSupercellMoleculesAndUnitCellIntoOutputDir) {
  TempDir dir;
  TempDir ref;
  FileIO f;
  set_cell(f, 10, 11, 12, 90, 90, 90);
  Molecules m = three_molecules();
  f.output_dir = dir.path();
  f.nmols = m.count();
  f.mol_natoms = m.natoms;
  f.mol_atypes = m.types;
  f.mol_x_s = m.xs;
  f.mol_x = {{1, 2, 3}, {}, {4, 5, 6, -7, 8, 9}};
  f.mol_files = {"mol1.mol", "mol2.mol", "mol3.mol"};
  // write_mol_files reads only object state. It takes the fractional mol_x_s for the two CIFs and
  // the Cartesian mol_x for each mol file, uses the names in mol_files, and takes the repeats
  // given by set_supercell.
  f.set_supercell(2, 1, 2);
  f.write_mol_files();

  f.write_supercell_cif(ref.file("supercell.cif").c_str(), m.count(), m.natoms.data(),
                        m.type_ptrs(), m.x_ptrs(), 2, 1, 2);
  f.write_unitcell_cif(ref.file("unitcell.cif").c_str(), m.count(), m.natoms.data(),
                       m.type_ptrs(), m.x_ptrs());
  EXPECT_EQ(masked_file(dir.file("supercell.cif")), masked_file(ref.file("supercell.cif")));
  EXPECT_EQ(masked_file(dir.file("unitcell.cif")), masked_file(ref.file("unitcell.cif")));
  for (int k = 0; k < 3; k++) {
    SCOPED_TRACE(k);
    const std::string name = f.mol_files[static_cast<size_t>(k)];
    f.write_data_mol(ref.file(name).c_str(), f.mol_natoms[static_cast<size_t>(k)],
                     f.mol_atypes[static_cast<size_t>(k)].data(),
                     f.mol_x[static_cast<size_t>(k)].data());
    EXPECT_EQ(read_file(dir.file(name)), read_file(ref.file(name)));
  }
  // The value -7 exists only in mol_x, not in mol_x_s, so finding it shows that the mol files are
  // written from the Cartesian coordinates.
  EXPECT_NE(read_file(dir.file("mol3.mol")).find("   -7.0000"), std::string::npos);
}

TEST(MolFiles, FreshObjectWritesOneCopy) {
  TempDir dir;
  FileIO f;
  set_cell(f, 10, 11, 12, 90, 90, 90);
  f.output_dir = dir.path();
  f.nmols = 1;
  f.mol_natoms = {1};
  f.mol_atypes = {{6}};
  f.mol_x_s = {{0.25, 0.5, 0.75}};
  f.mol_x = {{2.5, 5.5, 9}};
  f.mol_files = {"mol1.mol"};
  // No set_supercell call is made here, yet the supercell CIF holds a single copy. That gives a
  // 24-line header plus one row, with a still 10.
  f.write_mol_files();
  const std::vector<std::string> cif = lines_of(read_file(dir.file("supercell.cif")));
  ASSERT_EQ(cif.size(), 25u);
  EXPECT_EQ(cif[9], "_cell_length_a                    10.0000");
  EXPECT_EQ(cif[24], "C1     C   0.250000   0.500000   0.750000  0.00000  Uiso   1.00");
}

TEST(CifExpand, WritesSupercellCifAndPdbOfTheWholeMolecules) {
  TempDir dir;
  FileIO f;
  testing::internal::CaptureStdout();
  f.write_cif_expand(data_file("cif_two_molecules_across_face.cif").c_str(),
                     dir.file("out.cif").c_str(), false, false, 2, 1, 1, true);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Output to file: " + dir.file("out.cif") + "\nOutput to file: " +
                     dir.file("out.pdb") + "\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(masked_file(dir.file("out.cif")),
            read_file(data_file("supercell_expand_2x1x1_small.cif")));
  EXPECT_EQ(masked_file(dir.file("out.pdb")),
            read_file(data_file("supercell_expand_2x1x1_small.pdb")));
}

TEST(CifExpand, CrystalWithoutMoleculesWritesHeadersAlone) {
  TempDir dir;
  FileIO f;
  testing::internal::CaptureStdout();
  f.write_cif_expand(data_file("cif_cell_without_atoms.cif").c_str(), dir.file("e.cif").c_str(),
                     false, false, 2, 2, 2, true);
  testing::internal::GetCapturedStdout();
  const std::vector<std::string> cif = lines_of(read_file(dir.file("e.cif")));
  ASSERT_EQ(cif.size(), 24u);
  EXPECT_EQ(cif[0], "data_empty");
  // With repeats of 2 x 2 x 2, the CIF and CRYST1 lengths read 20, 22 and 24, while both files
  // keep only their headers.
  EXPECT_EQ(cif[9], "_cell_length_a                    20.0000");
  const std::vector<std::string> pdb = lines_of(read_file(dir.file("e.pdb")));
  ASSERT_EQ(pdb.size(), 4u);
  EXPECT_EQ(pdb[2], "CRYST1   20.000   22.000   24.000  90.00  90.00  90.00 P 1           1");
  EXPECT_EQ(pdb[3], "TER");
}

// The stem is the output path cut at its last dot; the PDB only on request.
TEST(CifExpand, OutputNamesFromTheStem) {
  TempDir dir;
  ScopedCwd cwd(dir.path());
  ASSERT_TRUE(std::filesystem::create_directory("run.1"));
  struct {
    const char* out;
    const char* cif;
  } cases[] = {{"out.cif", "out.cif"}, {"plain", "plain.cif"}, {"run.1/in", "run.cif"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.out);
    FileIO f;
    testing::internal::CaptureStdout();
    f.write_cif_expand(data_file("cif_two_molecules_across_face.cif").c_str(), c.out, false, false,
                       1, 1, 1, false);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Output to file: " + std::string(c.cif) +
                                                          "\n"),
              std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(c.cif));
  }
  for (const char* pdb : {"out.pdb", "plain.pdb", "run.pdb"}) EXPECT_FALSE(std::filesystem::exists(pdb));
}

TEST(SupercellWritersDeathTest, OpenFailuresOnStandardOutput) {
  TempDir dir;
  FileIO f;
  set_cell(f, 10, 11, 12, 90, 90, 90);
  Molecules m = three_molecules();
  const std::string path = dir.file("missing/s");
  EXPECT_FATAL(f.write_supercell_cif(path.c_str(), m.count(), m.natoms.data(), m.type_ptrs(),
                                     m.x_ptrs(), 1, 1, 1),
               255, "ERROR  durezuzir : fileio : line 1628 : \nFailed to open output file " + path);
  EXPECT_FATAL(f.write_supercell_pdb(path.c_str(), m.count(), m.natoms.data(), m.type_ptrs(),
                                     m.x_ptrs(), 1, 1, 1),
               255, "ERROR  durezuzir : fileio : line 1768 : \nFailed to open output file " + path);
  f.output_dir = dir.file("missing");
  // With output_dir missing, write_mol_files fails at the same location as write_supercell_cif,
  // naming supercell.cif. So the supercell CIF is the first file it opens.
  EXPECT_FATAL(f.write_mol_files(), 255,
               "line 1628 : \nFailed to open output file " + dir.file("missing/supercell.cif"));
}

// More atoms than an int can number as labels stop the CIF writer before any row.
TEST(SupercellWritersDeathTest, SupercellBeyondTheLabelRangeIsFatal) {
  TempDir dir;
  FileIO f;
  set_cell(f, 10, 11, 12, 90, 90, 90);
  Molecules m = three_molecules();
  // Three molecules hold 1 + 0 + 2 = 3 atoms per copy. 1000^3 copies therefore give 3 x 10^9
  // labels, past the int maximum of 2147483647.
  EXPECT_FATAL(f.write_supercell_cif(dir.file("s.cif").c_str(), m.count(), m.natoms.data(),
                                     m.type_ptrs(), m.x_ptrs(), 1000, 1000, 1000),
               255, "line 5400 : \nSupercell 1000 x 1000 x 1000 has too many atoms");
}

TEST(SupercellWritersDeathTest, PdbElementIndexOutsideTheTableIsFatal) {
  TempDir dir;
  FileIO f;
  set_cell(f, 10, 11, 12, 90, 90, 90);
  set_lattice(f, kSkewLattice);
  Molecules m;
  // Index -1 in the second atom is expected to stop the PDB writer with a message naming that
  // index.
  m.add({6, -1}, {0, 0, 0, 0.5, 0.5, 0.5});
  EXPECT_FATAL(f.write_supercell_pdb(dir.file("s.pdb").c_str(), m.count(), m.natoms.data(),
                                     m.type_ptrs(), m.x_ptrs(), 1, 1, 1),
               255, "Element index -1 ");
}
