// Molecule numbering in output names and crystals without molecules, run through the programs.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "run_program.h"

namespace {

// Cubic P1 cell of 100 angstrom; the atom rows follow the header.
const char* const kCellHeader =
    "data_grid\n"
    "_cell_length_a 100.0\n_cell_length_b 100.0\n_cell_length_c 100.0\n"
    "_cell_angle_alpha 90.0\n_cell_angle_beta 90.0\n_cell_angle_gamma 90.0\n"
    "\nloop_\n_symmetry_equiv_pos_as_xyz\n  'x, y, z'\n";
const char* const kAtomLoopHeader =
    "\nloop_\n_atom_site_label\n_atom_site_type_symbol\n"
    "_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n";
// One argon atom row: label number and the fractional position.
const char* const kArgonRowFormat = "Ar%d Ar %.2f %.2f %.2f\n";

// 100 argon atoms 20 angstrom apart on a 5 x 5 x 4 grid: 100 one-atom molecules.
std::string hundred_argon_cif() {
  // The header and the loop tags come first, so every row appended below lands in the atom-site
  // loop.
  std::string text = std::string(kCellHeader) + kAtomLoopHeader;
  char row[64];
  for (int i = 0; i < 100; ++i) {
    // Atoms fill x fastest, then y, then z, at 0.2 steps that are 20 angstrom in the 100 angstrom
    // cell; for i = 6 the row is Ar7 at (0.3, 0.3, 0.1), and for i = 99 it is Ar100 at (0.9, 0.9,
    // 0.7).
    std::snprintf(row, sizeof row, kArgonRowFormat, i + 1, 0.1 + 0.2 * (i % 5),
                  0.1 + 0.2 * ((i / 5) % 5), 0.1 + 0.2 * (i / 25));
    text += row;
  }
  return text;
}

// Builds the expected listing lines for first to last inclusive, each indented by two spaces; %02d
// pads to at least two digits, so 7 gives run_07 and 100 stays run_100.
std::string name_lines(const std::string& stub, int first, int last, const char* ext) {
  std::string lines;
  char name[64];
  for (int k = first; k <= last; ++k) {
    std::snprintf(name, sizeof name, "  %s_%02d.%s\n", stub.c_str(), k, ext);
    lines += name;
  }
  return lines;
}

TEST(MoleculeFilesTest, NumbersGetTwoDigitsAndAThirdFromTheHundredthMolecule) {
  TempDir dir;
  write_file(dir.file("grid.cif"), hundred_argon_cif());
  const ProgramRun run = run_program("xyzsplit", {"grid.cif", "run"}, dir.path());
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  // Only the tail of the output is compared, so any lines printed before the name listing are
  // free.
  const std::string expected_tail = name_lines("run", 1, 100, "xyz") + "Successfully done.\n";
  ASSERT_GE(run.out.size(), expected_tail.size());
  EXPECT_EQ(run.out.substr(run.out.size() - expected_tail.size()), expected_tail);
  // Ar7 at fractional (0.3, 0.3, 0.1) times the 100 angstrom edge gives the 30, 30, 10 written
  // here.
  EXPECT_EQ(read_file(dir.file("run_07.xyz")),
            "1\nmol xyz file\nAr  30.0000000000  30.0000000000  10.0000000000\n");
  // Molecules keep the atom order: the hundredth is the last atom, at (0.9, 0.9, 0.7).
  EXPECT_EQ(read_file(dir.file("run_100.xyz")),
            "1\nmol xyz file\nAr  90.0000000000  90.0000000000  70.0000000000\n");
  // Exactly one file per molecule is written beside grid.cif, and nothing else.
  EXPECT_EQ(written_files(dir.path(), {"grid.cif"}).size(), 100u);
}

TEST(MoleculeFilesTest, OutputNamesHaveNoLengthLimit) {
  TempDir dir;
  write_file(dir.file("grid.cif"), hundred_argon_cif());
  // A stub of more than 600 characters, in nested folders that exist.
  std::string folder;
  // Twelve folders of 48 letters each, a to l, plus slashes make 588 characters; with the
  // 100-character name below the stub is 688 characters long, while each single path component
  // stays short.
  for (int depth = 0; depth < 12; ++depth) folder += std::string(48, 'a' + depth) + "/";
  std::filesystem::create_directories(dir.file(folder));
  const std::string stub = folder + std::string(100, 's');
  const ProgramRun run = run_program("xyzsplit", {"grid.cif", stub}, dir.path());
  ASSERT_EQ(run.status, 0) << run.err;
  // The listing prints the stub exactly as it was given, long path included.
  EXPECT_NE(run.out.find("  " + stub + "_100.xyz\n"), std::string::npos);
  // The first line of an xyz file is its atom count, 1 here.
  EXPECT_EQ(read_file(dir.file(stub + "_01.xyz")).compare(0, 2, "1\n"), 0);
  EXPECT_TRUE(std::filesystem::is_regular_file(dir.file(stub + "_100.xyz")));
}

TEST(MoleculeFilesTest, CellWithoutAtomsWritesNoMoleculeFileButAHeaderOnlyCif) {
  TempDir dir;
  // An atom-site loop whose tags end the file: a cell without atoms.
  write_file(dir.file("empty.cif"), std::string(kCellHeader) + kAtomLoopHeader);

  const ProgramRun split = run_program("molsplit", {"empty.cif"}, dir.path());
  EXPECT_EQ(split.status, 0) << split.out << split.err;
  const std::string split_tail = "Split empty.cif to separated MDL mol files...\nSuccessfully done.\n";
  ASSERT_GE(split.out.size(), split_tail.size());
  EXPECT_EQ(split.out.substr(split.out.size() - split_tail.size()), split_tail);
  // With no molecules, molsplit still reports success but leaves only the input in the folder.
  EXPECT_TRUE(written_files(dir.path(), {"empty.cif"}).empty());

  const ProgramRun expand = run_program("symexpand", {"empty.cif", "p1.cif"}, dir.path());
  EXPECT_EQ(expand.status, 0) << expand.out << expand.err;
  const std::string line = "Writting crystal file \"p1.cif\"\n";
  ASSERT_GE(expand.out.size(), line.size());
  EXPECT_EQ(expand.out.substr(expand.out.size() - line.size()), line);
  const std::string cif = read_file(dir.file("p1.cif"));
  EXPECT_EQ(cif.compare(0, 10, "data_grid\n"), 0) << cif;
  // The expanded CIF ends with the occupancy tag of its atom-site loop, so the loop header is
  // written with no atom rows after it.
  const std::string last = "_atom_site_occupancy\n";
  ASSERT_GE(cif.size(), last.size());
  EXPECT_EQ(cif.substr(cif.size() - last.size()), last);
}

// Without any atom-site loop the file is refused, not taken for a cell without atoms.
TEST(MoleculeFilesTest, CellWithoutAtomSiteLoopStopsAndWritesNothing) {
  TempDir dir;
  write_file(dir.file("cell.cif"), kCellHeader);
  const struct {
    const char* program;
    std::vector<std::string> args;
  } runs[] = {{"xyzsplit", {"cell.cif"}}, {"molsplit", {"cell.cif"}},
              {"symexpand", {"cell.cif", "p1.cif"}}};
  for (const auto& r : runs) {
    SCOPED_TRACE(r.program);
    const ProgramRun run = run_program(r.program, r.args, dir.path());
    // Each program refuses the file with exit status 255 and prints the missing-loop error rather
    // than a success line.
    EXPECT_EQ(run.status, 255) << run.out << run.err;
    EXPECT_NE(run.out.find("ERROR  durezuzir : fileio : line 5101 : \nNo atom-site loop in file "
                           "\"cell.cif\"\n"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find("Successfully done."), std::string::npos) << run.out;
    // Only cell.cif remains, so the refused symexpand run has not created p1.cif either.
    EXPECT_TRUE(written_files(dir.path(), {"cell.cif"}).empty());
  }
}

}  // namespace
