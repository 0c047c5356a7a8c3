/*
 * Checks FileIO's XYZ and V2000 molecule writers through both overloads, the atom-list call and
 * the whole-structure call that reads natoms_cif, cif_atypes and cif_x. Each test writes into a
 * TempDir and compares the text that read_file gives back, exactly or by line counts and widths.
 * Here a coordinate or an atom count wider than its columns is expected to be written at full
 * width, pushing the rest of the line right rather than stopping the writer. A death test checks
 * the error text when the output cannot be opened.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "death.h"
#include "fileio.h"
#include "temp_dir.h"
#include "text_lines.h"

namespace {

// Carbon at the origin and chlorine off it: the smallest pair that shows both symbol widths.
struct TwoAtoms {
  // 6 prints as C, right-aligned behind a blank, and 17 as Cl, filling both symbol columns.
  std::vector<int> atypes{6, 17};
  // Flat x, y, z triples; atom i sits at indices 3i to 3i+2.
  std::vector<double> x{0.0, 0.0, 0.0, 1.5, -2.25, 10.0};
};

}  // namespace

TEST(XyzWriter, WritesCountCommentAndFixedWidthAtomLines) {
  TempDir dir;
  FileIO io;
  TwoAtoms atoms;
  const std::string path = dir.file("two.xyz");
  io.write_data_xyz(path.c_str(), 2, atoms.atypes.data(), atoms.x.data());
  const std::string expected =
      "2\n"
      "mol xyz file\n"
      " C   0.0000000000   0.0000000000   0.0000000000\n"
      "Cl   1.5000000000  -2.2500000000  10.0000000000\n";
  EXPECT_EQ(read_file(path), expected);
  const std::vector<std::string> lines = lines_of(read_file(path));
  ASSERT_EQ(lines.size(), 4u);
  // A two-column symbol plus three 15-column coordinates gives 2 + 3 × 15 = 47.
  EXPECT_EQ(lines[2].size(), 47u);
  EXPECT_EQ(lines[3].size(), 47u);
}

TEST(MolWriter, WritesV2000HeaderCountsAtomsAndEnd) {
  TempDir dir;
  FileIO io;
  TwoAtoms atoms;
  const std::string path = dir.file("two.mol");
  io.write_data_mol(path.c_str(), 2, atoms.atypes.data(), atoms.x.data());
  const std::string expected =
      "Molecule\n"
      "Created by CIRVA\n"
      "\n"
      "  2  0  0  0  0  0  0  0  0  0999 V2000\n"
      "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0\n"
      "    1.5000   -2.2500   10.0000 Cl  0  0  0  0  0  0  0  0  0  0\n"
      "M  END\n";
  EXPECT_EQ(read_file(path), expected);
  const std::vector<std::string> lines = lines_of(read_file(path));
  ASSERT_EQ(lines.size(), 7u);
  // Ten three-column fields, then "999" and " V2000": 30 + 3 + 6 = 39.
  EXPECT_EQ(lines[3].size(), 39u);
  // Three 10-column coordinates, a blank and a three-column symbol, then " 0" and nine "  0"
  // fields: 30 + 4 + 2 + 27 = 63.
  EXPECT_EQ(lines[4].size(), 63u);
  EXPECT_EQ(lines[5].size(), 63u);
}

TEST(XyzMolWriters, NoAtomsWriteOnlyTheFixedLines) {
  TempDir dir;
  FileIO io;
  // An empty held structure should match the null-pointer list call.
  io.natoms_cif = 0;
  io.write_data_xyz(dir.file("whole.xyz").c_str());
  io.write_data_xyz(dir.file("none.xyz").c_str(), 0, nullptr, nullptr);
  io.write_data_mol(dir.file("whole.mol").c_str());
  io.write_data_mol(dir.file("none.mol").c_str(), 0, nullptr, nullptr);
  const std::string xyz = "0\nmol xyz file\n";
  const std::string mol =
      "Molecule\nCreated by CIRVA\n\n  0  0  0  0  0  0  0  0  0  0999 V2000\nM  END\n";
  EXPECT_EQ(read_file(dir.file("whole.xyz")), xyz);
  EXPECT_EQ(read_file(dir.file("none.xyz")), xyz);
  EXPECT_EQ(read_file(dir.file("whole.mol")), mol);
  EXPECT_EQ(read_file(dir.file("none.mol")), mol);
}

TEST(XyzMolWriters, PlaceholderRowPrintsTwoBlanks) {
  TempDir dir;
  FileIO io;
  // Type 0 has no symbol; two blanks keep the coordinates in their usual columns.
  int atype = 0;
  double x[3] = {1, 2, 3};
  io.write_data_xyz(dir.file("z.xyz").c_str(), 1, &atype, x);
  io.write_data_mol(dir.file("z.mol").c_str(), 1, &atype, x);
  EXPECT_EQ(lines_of(read_file(dir.file("z.xyz")))[2],
            "     1.0000000000   2.0000000000   3.0000000000");
  EXPECT_EQ(lines_of(read_file(dir.file("z.mol")))[4],
            "    1.0000    2.0000    3.0000     0  0  0  0  0  0  0  0  0  0");
}

TEST(XyzMolWriters, WideNumbersPushTheRestOfTheLineRight) {
  TempDir dir;
  FileIO io;
  int atype = 6;
  double x[3] = {-1000.0, 10000.0, 0.5};
  io.write_data_mol(dir.file("w.mol").c_str(), 1, &atype, x);
  io.write_data_xyz(dir.file("w.xyz").c_str(), 1, &atype, x);
  // Each mol coordinate is a blank and then at least nine columns; -1000.0000 and 10000.0000 each
  // take ten, so the line grows from 63 to 65 columns.
  EXPECT_EQ(lines_of(read_file(dir.file("w.mol")))[4],
            " -1000.0000 10000.0000    0.5000 C   0  0  0  0  0  0  0  0  0  0");
  EXPECT_EQ(lines_of(read_file(dir.file("w.xyz")))[2],
            " C -1000.0000000000 10000.0000000000   0.5000000000");

  // A thousand atoms widen the count field of the counts line.
  std::vector<int> atypes(1000, 1);
  // Three zero coordinates for each of the 1000 atoms.
  std::vector<double> coords(3000, 0.0);
  io.write_data_mol(dir.file("many.mol").c_str(), 1000, atypes.data(), coords.data());
  const std::vector<std::string> lines = lines_of(read_file(dir.file("many.mol")));
  // Three header lines, the counts line, 1000 atom lines and "M  END".
  ASSERT_EQ(lines.size(), 1005u);
  // 1000 needs four columns, so it starts the line and the counts line grows to 40.
  EXPECT_EQ(lines[3], "1000  0  0  0  0  0  0  0  0  0999 V2000");
  EXPECT_EQ(lines[1004], "M  END");
}

TEST(XyzMolWriters, WholeStructureAndAtomListOverloadsWriteIdenticalFiles) {
  TempDir dir;
  FileIO io;
  TwoAtoms atoms;
  io.natoms_cif = 2;
  io.cif_atypes = atoms.atypes;
  io.cif_x = atoms.x;
  // Nines would stand out in the text if these values were written.
  io.cif_x_s = {9, 9, 9, 9, 9, 9};  // never written: only Cartesian coordinates go out
  io.write_data_xyz(dir.file("whole.xyz").c_str());
  io.write_data_xyz(dir.file("list.xyz").c_str(), 2, atoms.atypes.data(), atoms.x.data());
  io.write_data_mol(dir.file("whole.mol").c_str());
  io.write_data_mol(dir.file("list.mol").c_str(), 2, atoms.atypes.data(), atoms.x.data());
  EXPECT_EQ(read_file(dir.file("whole.xyz")), read_file(dir.file("list.xyz")));
  EXPECT_EQ(read_file(dir.file("whole.mol")), read_file(dir.file("list.mol")));
  EXPECT_NE(read_file(dir.file("whole.xyz")).find("Cl   1.5000000000"), std::string::npos);
}

TEST(XyzMolWriters, ExistingFileIsTruncated) {
  TempDir dir;
  FileIO io;
  const std::string path = dir.file("old.xyz");
  // 500 bytes are far more than the 14 written, so leftover x characters would show if the file
  // were not truncated.
  write_file(path, std::string(500, 'x'));
  io.write_data_xyz(path.c_str(), 0, nullptr, nullptr);
  EXPECT_EQ(read_file(path), "0\nmol xyz file\n");
}

struct OpenFailureCase {
  const char* name;
  int place;
  void (*write)(FileIO& io, const char* path);
  const char* message;
};

TEST(XyzMolWritersDeathTest, UnopenableFileStopsAtTheWritersPlace) {
  TempDir dir;
  const std::string path = dir.file("missing_folder/out");
  // Static, so the captureless lambdas can use them and still convert to the plain function
  // pointer in OpenFailureCase.
  static int atype = 6;
  static double x[3] = {0, 0, 0};
  const OpenFailureCase cases[] = {
      {"xyz whole", 780, [](FileIO& io, const char* p) { io.write_data_xyz(p); },
       "ERROR: Failed to open output file \""},
      {"xyz atoms", 810, [](FileIO& io, const char* p) { io.write_data_xyz(p, 1, &atype, x); },
       "Failed to open output file \""},
      {"mol whole", 840, [](FileIO& io, const char* p) { io.write_data_mol(p); },
       "Failed to open output file \""},
      {"mol atoms", 874, [](FileIO& io, const char* p) { io.write_data_mol(p, 1, &atype, x); },
       "Failed to open output file \""},
  };
  for (const OpenFailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    FileIO io;
    io.natoms_cif = 0;
    // The header carries the writer's place number, then a newline, the message and the quoted
    // path.
    const std::string regex = "ERROR  durezuzir : fileio : line " + std::to_string(c.place) +
                              " : \n" + c.message + path + "\"\n";
    EXPECT_FATAL(c.write(io, path.c_str()), 255, regex);
  }
}
