// Small hostile crystals, generated at run time: positions millions of cells out, cells and
// regions crowded beyond any matter, atoms with more bonding partners than chemistry allows.
// Each run must end within seconds with its result or its documented fatal error; the table of
// inputs and times is printed (docs/performance.md, "Hostile inputs").
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "crystal/cell_list.h"
#include "death.h"
#include "element_tables.h"
#include "fileio.h"
#include "molecules/bond_graph.h"
#include "run_program.h"

using namespace durezuzir;

namespace {

// Wall time a hostile run may take: seconds in an optimised build, more under the sanitizers.
#ifdef NDEBUG
constexpr double kMaxSeconds = 5.0;
#else
constexpr double kMaxSeconds = 60.0;
#endif

struct Site {
  const char* symbol;
  double x, y, z;
};

// A CIF text of the sites under the operations; coordinates with every digit a double holds.
std::string crystal_cif(const double cell[6], const std::vector<std::string>& ops,
                        const std::vector<Site>& sites) {
  const char* tags[6] = {"_cell_length_a",    "_cell_length_b",   "_cell_length_c",
                         "_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma"};
  std::string s = "data_hostile\n";
  char buf[160];
  for (int k = 0; k < 6; k++) {
    std::snprintf(buf, sizeof buf, "%s %.10g\n", tags[k], cell[k]);
    s += buf;
  }
  s += "loop_\n_symmetry_equiv_pos_as_xyz\n";
  for (const std::string& op : ops) s += "'" + op + "'\n";
  s += "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n"
       "_atom_site_fract_y\n_atom_site_fract_z\n";
  for (size_t a = 0; a < sites.size(); a++) {
    std::snprintf(buf, sizeof buf, "%s%zu %s %.17g %.17g %.17g\n", sites[a].symbol, a + 1,
                  sites[a].symbol, sites[a].x, sites[a].y, sites[a].z);
    s += buf;
  }
  return s;
}

// Atoms of one element on a grid of counts[0] x counts[1] x counts[2] points, step (fractional)
// apart on each axis from origin.
std::vector<Site> grid_sites(const char* symbol, double origin, double step,
                             const std::array<int, 3>& counts) {
  std::vector<Site> sites;
  for (int i = 0; i < counts[0]; i++) {
    for (int j = 0; j < counts[1]; j++) {
      for (int k = 0; k < counts[2]; k++) {
        sites.push_back({symbol, origin + step * i, origin + step * j, origin + step * k});
      }
    }
  }
  return sites;
}

// Operations that move every atom by k * step along one axis (k from 0), as decimals.
std::vector<std::string> translations(int count, double step, char axis) {
  std::vector<std::string> ops;
  char buf[64];
  for (int k = 0; k < count; k++) {
    const double t = k * step;
    if (axis == 'x') std::snprintf(buf, sizeof buf, "x+%.6f,y,z", t);
    if (axis == 'z') std::snprintf(buf, sizeof buf, "x,y,z+%.6f", t);
    ops.emplace_back(buf);
  }
  return ops;
}

// 1000 carbon atoms 10 angstrom apart in a 100 angstrom cube, each made a chain of 50 atoms
// 0.12 angstrom apart by 50 operations; x_offset whole cells (plus the rounding it brings) out.
std::string chains_cif(double x_offset) {
  const double cell[6] = {100, 100, 100, 90, 90, 90};
  std::vector<Site> sites;
  for (int i = 0; i < 10; i++) {
    for (int j = 0; j < 10; j++) {
      for (int k = 0; k < 10; k++) {
        sites.push_back({"C", x_offset + 0.1 * i + 0.013, 0.1 * j + 0.017, 0.1 * k + 0.011});
      }
    }
  }
  return crystal_cif(cell, translations(50, 0.0012, 'z'), sites);
}

// natoms random carbon atoms of the cell, each copied by nops operations 0.01 cells apart.
std::string random_copies_cif(const double cell[6], int natoms, int nops) {
  std::mt19937 rng(12345);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<Site> sites;
  for (int a = 0; a < natoms; a++) sites.push_back({"C", unit(rng), unit(rng), unit(rng)});
  return crystal_cif(cell, translations(nops, 0.01, 'x'), sites);
}

// A grid of n x n x m carbon atoms spaced step (fractional) from 0.5 in a cube of side a,
// copied by nops operations m * step apart along z.
std::string grid_crowd_cif(double a, int n, int m, double step, int nops) {
  const double cell[6] = {a, a, a, 90, 90, 90};
  return crystal_cif(cell, translations(nops, m * step, 'z'),
                     grid_sites("C", 0.5, step, {n, n, m}));
}

// A caesium atom amid 124 more on a 5 x 5 x 5 grid 1.2 angstrom apart, in a 40 angstrom cube:
// the bonding reach of caesium (5.4 angstrom) holds all of them, its bins stay sparse enough.
std::string caesium_crowd_cif() {
  const double cell[6] = {40, 40, 40, 90, 90, 90};
  std::vector<Site> sites = {{"Cs", 0.5, 0.5, 0.5}};
  for (int i = -2; i <= 2; i++) {
    for (int j = -2; j <= 2; j++) {
      for (int k = -2; k <= 2; k++) {
        if (i != 0 || j != 0 || k != 0) {
          sites.push_back({"Cs", 0.5 + 0.03 * i, 0.5 + 0.03 * j, 0.5 + 0.03 * k});
        }
      }
    }
  }
  return crystal_cif(cell, {"x,y,z"}, sites);
}

// 200 caesium atoms 0.14 angstrom apart on a line in a 40 angstrom cube: each inner atom has 76
// bonding partners for the separation, though most are queued before it joins; the bins hold
// fewer atoms than the crowding bound.
std::string caesium_line_cif() {
  const double cell[6] = {40, 40, 40, 90, 90, 90};
  std::vector<Site> sites;
  for (int i = 0; i < 200; i++) sites.push_back({"Cs", 0.1 + 0.14 * i / 40.0, 0.5, 0.5});
  return crystal_cif(cell, {"x,y,z"}, sites);
}

// A 7 x 7 x 7 block of nickel atoms 1.2 angstrom apart in a 40 angstrom cube: 32 bonding
// partners for the separation, up to 122 for the joining (its covalent radius is larger).
std::string nickel_block_cif() {
  const double cell[6] = {40, 40, 40, 90, 90, 90};
  return crystal_cif(cell, {"x,y,z"}, grid_sites("Ni", 0.4, 0.03, {7, 7, 7}));
}

// 1000 hydrogen atoms 1.1 angstrom apart (none bonded), copied by 100 operations into a block of
// 59 x 59 x 44 angstrom at 0.65 atoms per cubic angstrom, in an otherwise empty 1000 A cube.
std::string hydrogen_block_cif() {
  const double cell[6] = {1000, 1000, 1000, 90, 90, 90};
  const std::vector<Site> sites = grid_sites("H", 0.5, 0.0011, {5, 5, 40});
  std::vector<std::string> ops;
  char buf[64];
  for (int k = 0; k < 100; k++) {
    std::snprintf(buf, sizeof buf, "x+%.4f,y+%.4f,z", 0.0055 * (k % 10), 0.0055 * (k / 10));
    ops.emplace_back(buf);
  }
  return crystal_cif(cell, ops, sites);
}

struct HostileCase {
  const char* name;
  const char* shape;
  std::function<std::string()> cif;
  int status;
  const char* expect;  // regex searched in standard output
};

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

const double kCube6[6] = {6, 6, 6, 90, 90, 90};
const double kFlat100[6] = {100, 100, 100, 120, 120, 119.9999};

const HostileCase kHostileCases[] = {
    {"chains_in_cell", "50 ops x 1000 atoms in the cell", [] { return chains_cif(0.0); }, 0,
     "Writting crystal file"},
    {"chains_two_million_cells_out", "the same, x = 2,000,000 + r", [] { return chains_cif(2e6); },
     0, "Writting crystal file"},
    {"chains_a_trillion_cells_out", "the same, x = -10^12 + r", [] { return chains_cif(-1e12); }, 0,
     "Writting crystal file"},
    {"chains_2_to_the_51_cells_out", "the same, x = 2^51 + r (halves of a cell left)",
     [] { return chains_cif(0x1p51); }, 0, "Writting crystal file"},
    {"carbon_crowd_in_6A_cell", "100 ops x 1000 C atoms in a 6 A cube",
     [] { return random_copies_cif(kCube6, 1000, 100); }, 255,
     "line 5630 :\\s+Crowded cell in file \"in.cif\": 100000 atoms in 216 cubic angstrom"},
    {"flat_cell_20000_atoms", "100 A, angles 120, 120, 119.9999, 100 ops x 200 atoms",
     [] { return random_copies_cif(kFlat100, 200, 100); }, 255,
     "line 5630 :\\s+Crowded cell in file \"in.cif\": 20000 atoms in"},
    {"flat_cell_40000_atoms", "the same, 100 ops x 400 atoms",
     [] { return random_copies_cif(kFlat100, 400, 100); }, 255,
     "line 5630 :\\s+Crowded cell in file \"in.cif\": 40000 atoms in"},
    {"grid_crowd_in_100A_cell", "20 ops x 1000 atoms 0.15 A apart in a 100 A cube",
     [] { return grid_crowd_cif(100.0, 10, 10, 0.0015, 20); }, 255,
     "line 5631 :\\s+Crowded atoms in file \"in.cif\": [0-9]+ atoms in a region of"},
    {"hydrogen_block_in_1000A_cell", "100 ops x 1000 H atoms 1.1 A apart in a 1000 A cube",
     [] { return hydrogen_block_cif(); }, 0, "Writting crystal file"},
    {"bonded_crowd_in_40A_cell", "75 atoms 0.08 A apart in a 40 A cube",
     [] { return grid_crowd_cif(40.0, 5, 3, 0.002, 1); }, 255,
     "line 5631 :\\s+Crowded atoms in file \"in.cif\": 75 atoms in a region of"},
    {"caesium_crowd_in_40A_cell", "125 Cs atoms 1.2 A apart in a 40 A cube",
     [] { return caesium_crowd_cif(); }, 255,
     "line 5632 :\\s+Crowded atoms in file \"in.cif\": unit-cell atom 1 has more than 64 bonding "
     "partners"},
    {"caesium_line_in_40A_cell", "200 Cs atoms 0.14 A apart on a line in a 40 A cube",
     [] { return caesium_line_cif(); }, 255,
     "line 5632 :\\s+Crowded atoms in file \"in.cif\": unit-cell atom 28 has more than 64 "
     "bonding partners"},
    {"nickel_block_in_40A_cell", "7 x 7 x 7 Ni atoms 1.2 A apart in a 40 A cube",
     [] { return nickel_block_cif(); }, 255,
     "line 5633 :\\s+Crowded atoms in file \"in.cif\": atom of a whole molecule [0-9]+ has more "
     "than 64 bonding partners"},
};

class HostileInputTest : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileInputTest, EndsWithinSecondsWithItsResultOrFatalError) {
  const HostileCase& c = GetParam();
  TempDir dir;
  const std::string text = c.cif();
  write_file(dir.file("in.cif"), text);
  const auto start = std::chrono::steady_clock::now();
  const ProgramRun run = run_program("symexpand", {"in.cif", "out.cif"}, dir.path());
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("| %-30s | %-55s | %6.1f KB | %6.2f s | status %d |\n", c.name, c.shape,
              text.size() / 1024.0, seconds, run.status);
  ASSERT_TRUE(run.started);
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.status, c.status) << run.out;
  EXPECT_TRUE(std::regex_search(run.out, std::regex(c.expect))) << run.out;
  EXPECT_LT(seconds, kMaxSeconds);
}

INSTANTIATE_TEST_SUITE_P(Shapes, HostileInputTest, ::testing::ValuesIn(kHostileCases),
                         [](const ::testing::TestParamInfo<HostileCase>& info) {
                           return std::string(info.param.name);
                         });

// The output of a crystal two million cells out is the output of the same crystal in the cell,
// up to the rounding of the far positions: the same molecules of the same sizes.
TEST(HostileInput, FarOutCrystalGivesTheMoleculesOfTheCellCrystal) {
  TempDir dir;
  write_file(dir.file("near.cif"), chains_cif(0.0));
  write_file(dir.file("far.cif"), chains_cif(2e6));
  FileIO near_io;
  near_io.read_data_cif(dir.file("near.cif").c_str(), false);
  FileIO far_io;
  far_io.read_data_cif(dir.file("far.cif").c_str(), false);
  EXPECT_EQ(near_io.ucell_mol_natoms, std::vector<int>(1000, 50));
  EXPECT_EQ(far_io.ucell_mol_natoms, near_io.ucell_mol_natoms);
  EXPECT_EQ(far_io.ucell_mol_atoms, near_io.ucell_mol_atoms);
}

struct XyzAtom {
  std::string symbol;
  double p[3];
};

// The atom lines of an XYZ text (after its count and comment lines).
std::vector<XyzAtom> xyz_atoms(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  std::getline(in, line);
  std::getline(in, line);
  std::vector<XyzAtom> atoms;
  XyzAtom a;
  while (in >> a.symbol >> a.p[0] >> a.p[1] >> a.p[2]) atoms.push_back(a);
  return atoms;
}

// Urea's sites moved by whole cells, also two million cells out, under its operations (four of
// them rotations, so the copies of one site land cells apart): xyzsplit prints what it prints for
// urea (24 coinciding copies removed, 16 atoms in two molecules) and writes the same molecules,
// moved as a whole by whole cells.
TEST(HostileInput, UreaMovedByWholeCellsGivesTheMoleculesOfUrea) {
  const double cell[6] = {5.565, 5.565, 4.684, 90, 90, 90};
  const std::vector<std::string> ops = {"x,y,z",          "-x,-y,z",        "y,-x,-z",
                                        "-y,x,-z",        "1/2+x,1/2-y,-z", "1/2-x,1/2+y,-z",
                                        "1/2+y,1/2+x,z",  "1/2-y,1/2-x,z"};
  const std::vector<Site> sites = {{"C", 0.0, 0.5, 0.3328},       {"O", 0.0, 0.5, 0.5971},
                                   {"N", 0.1447, 0.6447, 0.1792}, {"H", 0.2552, 0.7552, 0.2845},
                                   {"H", 0.1428, 0.6428, -0.0352}};
  const auto run_moved = [&](const double shift[3], FolderFiles* files) {
    std::vector<Site> moved = sites;
    for (Site& s : moved) {
      s.x += shift[0];
      s.y += shift[1];
      s.z += shift[2];
    }
    TempDir dir;
    write_file(dir.file("urea.cif"), crystal_cif(cell, ops, moved));
    const ProgramRun run = run_program("xyzsplit", {"urea.cif"}, dir.path());
    *files = written_files(dir.path(), {"urea.cif"});
    return run;
  };
  const double none[3] = {0, 0, 0};
  FolderFiles urea_files;
  const ProgramRun urea = run_moved(none, &urea_files);
  ASSERT_EQ(urea.status, 0) << urea.out;
  ASSERT_NE(urea.out.find("Number of remaining atoms is 16\n"), std::string::npos) << urea.out;
  ASSERT_EQ(urea_files.size(), 2u);
  const double shifts[][3] = {{2, 0, 0}, {3, 0, 0}, {-4, 1, 2}, {2e6, 2e6, -2e6}};
  for (const auto& shift : shifts) {
    SCOPED_TRACE(testing::Message() << shift[0] << " " << shift[1] << " " << shift[2]);
    FolderFiles files;
    const ProgramRun run = run_moved(shift, &files);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, urea.out);
    ASSERT_EQ(files.size(), urea_files.size());
    for (const auto& [name, text] : urea_files) {
      SCOPED_TRACE(name);
      const std::vector<XyzAtom> want = xyz_atoms(text);
      const std::vector<XyzAtom> got = xyz_atoms(files[name]);
      ASSERT_EQ(got.size(), want.size());
      ASSERT_EQ(want.size(), 8u);
      for (int k = 0; k < 3; k++) {
        // The molecule moved by whole cells (orthogonal cell: axis k by cell[k]).
        const double cells = (got[0].p[k] - want[0].p[k]) / cell[k];
        EXPECT_NEAR(cells, std::round(cells), 1e-6) << "axis " << k;
        for (size_t a = 0; a < want.size(); a++) {
          EXPECT_EQ(got[a].symbol, want[a].symbol);
          EXPECT_NEAR(got[a].p[k] - got[0].p[k], want[a].p[k] - want[0].p[k], 1e-6)
              << "atom " << a << " axis " << k;
        }
      }
    }
  }
}

// An operation whose letters are no axes would put every copy at the origin and lose the atoms:
// the run stops and names the operation as the file gives it, without its blanks.
TEST(HostileInput, OperationWithLettersOtherThanTheAxesStopsTheRun) {
  const double cell[6] = {10, 10, 10, 90, 90, 90};
  TempDir dir;
  write_file(dir.file("in.cif"),
             crystal_cif(cell, {"x, y, z", "q, r, s"}, {{"C", 0.1, 0.2, 0.3}}));
  const ProgramRun run = run_program("symexpand", {"in.cif", "out.cif"}, dir.path());
  EXPECT_EQ(run.status, 255);
  EXPECT_TRUE(std::regex_search(
      run.out, std::regex("line 5010 :\\s+Symmetry operation \"q,r,s\" holds the letter \"q\"")))
      << run.out;
  EXPECT_EQ(written_files(dir.path(), {"in.cif"}).size(), 0u);
}

// The library steps name the file the reader stored: a crowded bin of the separation, and a
// whole molecule whose atoms bond to more partners than the bound, stop as the reader's runs do.
TEST(HostileInputDeathTest, SeparationStopsAtACrowdedBin) {
  // 64 atoms 0.11 angstrom apart in each of four corners of a 1.4 angstrom square, in a 20 A
  // cell: bins of the separation 2.2 angstrom wide hold more than 64 of them.
  FileIO io;
  const double cell[6] = {20, 20, 20, 90, 90, 90};
  io.cell_cell6_to_latt3x3(cell, io.latt3x3);
  io.crystal_file = "crowd.cif";
  for (int corner = 0; corner < 4; corner++) {
    for (int g = 0; g < 64; g++) {
      io.cif_x_s.insert(io.cif_x_s.end(), {0.5 + 0.05 * (corner & 1) + 0.0055 * (g % 4),
                                           0.5 + 0.05 * (corner >> 1) + 0.0055 * (g / 4 % 4),
                                           0.5 + 0.0055 * (g / 16)});
      io.cif_atypes.push_back(1);
      io.cif_bond_radius.push_back(0.9);
    }
  }
  io.natoms_cif = 256;
  EXPECT_FATAL(io.separate_cif_molecules(false), 255,
               "line 5631 :\\s+Crowded atoms in file \"crowd.cif\": [0-9]+ atoms in a region of");
}

// 1000 carbon atoms 2 angstrom apart (none bonded) copied by 1000 translations into a cube of
// 200 angstrom: a million one-atom molecules, the heaviest cell per copy.
std::string million_molecules_cif() {
  const int block = 10;
  const int tiles = 10;
  const double a = 2.0 * block * tiles;
  const double cell[6] = {a, a, a, 90, 90, 90};
  std::vector<std::string> ops;
  char buf[64];
  for (int i = 0; i < tiles; i++) {
    for (int j = 0; j < tiles; j++) {
      for (int k = 0; k < tiles; k++) {
        std::snprintf(buf, sizeof buf, "x+%.1f,y+%.1f,z+%.1f", 0.1 * i, 0.1 * j, 0.1 * k);
        ops.emplace_back(buf);
      }
    }
  }
  const double n = block * tiles;
  return crystal_cif(cell, ops, grid_sites("C", 0.5 / n, 1.0 / n, {block, block, block}));
}

// Whatever step memory runs out in, on whichever thread, the run ends with the error header,
// status 255 and a message that names the step, and leaves no file behind: symexpand on a
// million copies under address-space limits from 48 MiB up, until one is enough.
TEST(HostileInput, MemoryRunningOutEndsWithAFatalErrorNamingTheStep) {
#ifdef CV_SANITIZE
  GTEST_SKIP() << "the sanitizers' runtime needs more address space than the limits";
#endif
  TempDir dir;
  write_file(dir.file("in.cif"), million_molecules_cif());
  const std::regex named_step("Out of memory in (the [a-z ]+) of file \"in.cif\"\n$");
  std::set<std::string> steps;
  bool finished = false;
  for (size_t mib = 48; mib <= 1024 && !finished; mib += 48) {
    SCOPED_TRACE(std::to_string(mib) + " MiB");
    const ProgramRun run =
        run_program("symexpand", {"in.cif", "out.cif"}, dir.path(), "", 300, mib << 20);
    ASSERT_TRUE(run.started);
    ASSERT_EQ(run.signal, 0) << run.out << run.err;
    if (run.status == 0) {
      finished = true;
      continue;
    }
    ASSERT_EQ(run.status, 255) << run.out << run.err;
    std::smatch m;
    if (run.out.find("line 5621 :") == std::string::npos) {
      EXPECT_NE(run.out.find("\nERROR  durezuzir : fileio : line 5640 : \n"), std::string::npos)
          << run.out;
      ASSERT_TRUE(std::regex_search(run.err, m, named_step)) << run.err;
      steps.insert(m[1]);
    }
    EXPECT_EQ(written_files(dir.path(), {"in.cif"}), FolderFiles()) << "left behind";
  }
  EXPECT_TRUE(finished) << "not even 1 GiB was enough";
  // The copies of the expansion and the molecules' arrays each take a large share.
  EXPECT_GE(steps.size(), 2U);
}

TEST(HostileInputDeathTest, JoiningStopsAtAnAtomWithTooManyPartners) {
  FileIO io;
  const double cell[6] = {40, 40, 40, 90, 90, 90};
  io.cell_cell6_to_latt3x3(cell, io.latt3x3);
  io.crystal_file = "partners.cif";
  std::vector<double> x_s;
  std::vector<double> radii(80, io.find_element_radius_from_index(6));
  for (int a = 0; a < 80; a++) x_s.insert(x_s.end(), {0.5 + 0.0005 * a, 0.5, 0.5});
  EXPECT_FATAL(io.join_molecule_atoms(80, radii.data(), x_s.data()), 255,
               "line 5633 :\\s+Crowded atoms in file \"partners.cif\": atom of a whole molecule 1 "
               "has more than 64");
}

// A crowd amid 3375 lone hydrogen atoms: few near pairs on average, so the pairs are listed, yet
// the crowd's inner atoms have more than 64 bonding partners, most of them queued before those
// atoms join: 200 caesium atoms 0.14 angstrom apart on a line (76 partners in the separation), a
// 5 x 5 x 5 block of nickel atoms 1.2 angstrom apart (32 in the separation, up to 116 in the
// joining).
TEST(HostileInputDeathTest, ListedStepsCountEveryPartner) {
  struct Case {
    const char* what;
    int type;
    int line;   // atoms on a line along x, 0.14 angstrom apart, if not 0
    int block;  // else a block of block^3 atoms 1.2 angstrom apart
    const char* expect;
  };
  const Case cases[] = {
      {"caesium line", 55, 200, 0,
       "line 5632 :\\s+Crowded atoms in file \"listed.cif\": unit-cell atom"},
      {"nickel block", 28, 0, 5,
       "line 5633 :\\s+Crowded atoms in file \"listed.cif\": atom of a whole molecule"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FileIO io;
    const double a = 100.0;
    const double cell[6] = {a, a, a, 90, 90, 90};
    io.cell_cell6_to_latt3x3(cell, io.latt3x3);
    io.crystal_file = "listed.cif";
    const auto add = [&](int type, double x, double y, double z) {
      io.cif_x_s.insert(io.cif_x_s.end(), {x / a, y / a, z / a});
      io.cif_atypes.push_back(type);
      io.cif_bond_radius.push_back(nw_elem_radius_m[type]);
    };
    for (int i = 0; i < c.line; i++) add(c.type, 2.0 + 0.14 * i, 2.0, 2.0);
    for (int i = 0; i < c.block; i++) {
      for (int j = 0; j < c.block; j++) {
        for (int k = 0; k < c.block; k++) add(c.type, 2.0 + 1.2 * i, 2.0 + 1.2 * j, 2.0 + 1.2 * k);
      }
    }
    for (int i = 0; i < 15; i++) {
      for (int j = 0; j < 15; j++) {
        for (int k = 0; k < 15; k++) add(1, 45.0 + 3.5 * i, 45.0 + 3.5 * j, 45.0 + 3.5 * k);
      }
    }
    const int n = static_cast<int>(io.cif_atypes.size());
    io.natoms_cif = n;
    // The pairs are listed (as the separation lists them, before it grows its molecules).
    std::vector<double> joining;
    for (int type : io.cif_atypes) joining.push_back(covalent_radii()[type]);
    const PeriodicCellList cells =
        bonding_cell_list(io.latt3x3, io.bond_factor, io.cif_x_s.data(), n,
                          split_wide_radii(io.cif_bond_radius.data(), n));
    ASSERT_TRUE(CellBondGraph::build(io.latt3x3, io.bond_factor, io.cif_x_s.data(), n,
                                     {io.cif_bond_radius.data(), joining.data()}, cells));
    EXPECT_FATAL(
        {
          io.separate_cif_molecules(false);
          io.input_mode = 2;
          io.read_crystal_strcuture_files(false, false);
        },
        255, c.expect);
  }
}

}  // namespace
