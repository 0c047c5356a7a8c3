/*
 * Checks FileIO's XYZ and V2000 molecule-file writers through both overloads: one takes an atom
 * count, a type array and a flat coordinate array, and the other writes the structure held in
 * natoms_cif, cif_atypes and cif_x. Each test writes into a TempDir, reads the file back with
 * read_file and compares exact text, or line counts and widths from lines_of. XYZ lines may widen
 * freely for big numbers. The mol writer is expected to stop with a fatal error before touching
 * its target when a coordinate or the atom count overflows its columns. EXPECT_FATAL runs those
 * calls in a child process.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "death.h"
#include "fileio.h"
#include "temp_dir.h"
#include "text_lines.h"

using namespace durezuzir;

namespace {

// Carbon at the origin and chlorine off it: the smallest pair that shows both symbol widths.
struct TwoAtoms {
  // Atomic numbers: 6 prints as C, right-aligned behind a blank, and 17 as Cl, filling both symbol
  // columns.
  std::vector<int> atypes{6, 17};
  // Flat x, y, z triples, with atom i at indices 3i to 3i+2; the second atom mixes a negative
  // value with a two-digit integer part.
  std::vector<double> x{0.0, 0.0, 0.0, 1.5, -2.25, 10.0};
};

using AtomsWriter = void (FileIO::*)(const char* path, int natoms, int* atypes, double* x);

// The lines of the file that write gives for n hydrogen atoms at the origin.
std::vector<std::string> hydrogens_at_origin(const std::string& path, int n, AtomsWriter write) {
  // One hydrogen (type 1) per atom, all at the origin, so only the count and the number of lines
  // change with n.
  std::vector<int> atypes(static_cast<size_t>(n), 1);
  std::vector<double> coords(3 * atypes.size(), 0.0);
  FileIO io;
  (io.*write)(path.c_str(), n, atypes.data(), coords.data());
  // The result comes from the file on disk, not from the writer, so it shows exactly what was
  // written.
  return lines_of(read_file(path));
}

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
  // Each atom line is a two-column symbol plus three 15-column coordinates (a blank, then the
  // number right-aligned in 14 with ten decimals): 2 + 3 × 15 = 47.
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
  // The counts line is ten three-column fields, then "999" and " V2000": 30 + 3 + 6 = 39.
  EXPECT_EQ(lines[3].size(), 39u);
  // An atom line is three 10-column coordinates, a blank and a left-aligned three-column symbol,
  // then " 0" and nine "  0" fields: 30 + 4 + 2 + 27 = 63.
  EXPECT_EQ(lines[4].size(), 63u);
  EXPECT_EQ(lines[5].size(), 63u);
}

TEST(XyzMolWriters, NoAtomsWriteOnlyTheFixedLines) {
  TempDir dir;
  FileIO io;
  // An empty held structure should give the same text as the null-pointer list call below.
  io.natoms_cif = 0;
  io.write_data_xyz(dir.file("whole.xyz").c_str());
  // With zero atoms the arrays are never read, so null pointers are accepted.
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
  // Type 0 has no symbol; the expected lines keep two blanks in its place, so the coordinates stay
  // in their columns.
  int atype = 0;
  double x[3] = {1, 2, 3};
  io.write_data_xyz(dir.file("z.xyz").c_str(), 1, &atype, x);
  io.write_data_mol(dir.file("z.mol").c_str(), 1, &atype, x);
  EXPECT_EQ(lines_of(read_file(dir.file("z.xyz")))[2],
            "     1.0000000000   2.0000000000   3.0000000000");
  EXPECT_EQ(lines_of(read_file(dir.file("z.mol")))[4],
            "    1.0000    2.0000    3.0000     0  0  0  0  0  0  0  0  0  0");
}

TEST(XyzWriter, WideNumbersAndManyAtomsWidenItsFreeLayout) {
  TempDir dir;
  FileIO io;
  int atype = 6;
  double x[3] = {-1000.0, 10000.0, 0.5};
  io.write_data_xyz(dir.file("w.xyz").c_str(), 1, &atype, x);
  // A coordinate gets one blank and then its full text, so -1000.0000000000 (16 characters) takes
  // 17 columns instead of 15.
  EXPECT_EQ(lines_of(read_file(dir.file("w.xyz")))[2],
            " C -1000.0000000000 10000.0000000000   0.5000000000");
  const std::vector<std::string> lines =
      hydrogens_at_origin(dir.file("many.xyz"), 4096, &FileIO::write_data_xyz);
  // The count line plus the comment line plus 4096 atom lines; the count itself has no width limit
  // in XYZ.
  ASSERT_EQ(lines.size(), 4098u);
  EXPECT_EQ(lines[0], "4096");
}

// The edges of the nine coordinate columns: what rounds to at most nine characters is written.
TEST(MolWriter, CoordinatesThatRoundIntoNineColumnsAreWritten) {
  struct Case {
    double value;
    const char* field;
  };
  // Rounding decides the width: -999.99994 rounds to -999.9999 and -99.99996 rounds up to
  // -100.0000, both nine characters; -0.0 keeps its sign.
  const Case cases[] = {
      {-999.9999, "-999.9999"}, {-999.99994, "-999.9999"}, {9999.9999, "9999.9999"},
      {9999.99994, "9999.9999"}, {-0.0, "  -0.0000"},      {-99.99996, "-100.0000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    TempDir dir;
    FileIO io;
    int atype = 6;
    double x[3] = {0.0, c.value, 0.0};
    io.write_data_mol(dir.file("edge.mol").c_str(), 1, &atype, x);
    const std::string line = lines_of(read_file(dir.file("edge.mol")))[4];
    EXPECT_EQ(line.size(), 63u);
    // substr(11, 9) is the last nine columns of the y field; its first column stays the blank that
    // parts it from x.
    EXPECT_EQ(line.substr(11, 9), c.field);
  }
  // 999 atoms still fit the three columns of the count.
  TempDir dir;
  const std::vector<std::string> lines =
      hydrogens_at_origin(dir.file("999.mol"), 999, &FileIO::write_data_mol);
  ASSERT_EQ(lines.size(), 1004u);
  // 999 fills the three count columns exactly, so the line starts without a blank and is still 39
  // wide.
  EXPECT_EQ(lines[3], "999  0  0  0  0  0  0  0  0  0999 V2000");
}

// A value that takes a tenth column (by itself or by its rounding), or a count of four digits,
// stops the writer before it writes anything: an existing file keeps its text.
TEST(MolWriterDeathTest, WhatTheV2000ColumnsCannotHoldIsFatalBeforeWriting) {
  struct Case {
    const char* name;
    int natoms;
    int atom;        // atom (from 1) given the wide value, 0 for none
    int axis;        // 0, 1, 2 for x, y, z
    double value;
    const char* regex;
  };
  // Each regex is searched for in the child's output; "[^\"]*" accepts whatever directory the
  // TempDir has. -999.99996 shows rounding alone pushing a value to ten columns (-1000.0000).
  const Case cases[] = {
      {"1000 atoms", 1000, 0, 0, 0.0,
       "line 5410 : \nThe molecule of mol file \"[^\"]*old.mol\" has 1000 atoms, more than the "
       "999 that the counts line of a V2000 file holds; XYZ files \\(xyzsplit\\) have no such "
       "limit\n"},
      {"4096 atoms", 4096, 0, 0, 0.0, "line 5410 : \nThe molecule of mol file .* has 4096 atoms"},
      {"x of -1000", 3, 2, 0, -1000.0,
       "line 5411 : \nAtom 2 of the molecule of mol file \"[^\"]*old.mol\" has the coordinate "
       "x = -1000, which takes 10 columns with 4 decimals, more than the 9 of a V2000 atom line"},
      {"y rounding to -1000.0000", 3, 3, 1, -999.99996,
       "line 5411 : \nAtom 3 of .* has the coordinate y = -999.99996, which takes 10 columns"},
      {"z of 10000", 3, 1, 2, 10000.0, "line 5411 : \nAtom 1 of .* coordinate z = 10000, "},
      {"x rounding to 10000.0000", 3, 1, 0, 9999.99996, "line 5411 .*x = 9999.99996, "},
      {"a 200,000 angstrom cell", 3, 3, 2, 123456.789,
       "line 5411 .*z = 123456.789, which takes 11"},
      {"far beyond", 3, 2, 1, -1e300, "line 5411 .*y = -1e\\+300, which takes 307 columns"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir.file("old.mol");
    // Seeded text lets the test tell an untouched target from a truncated or rewritten one.
    write_file(path, "old text\n");
    std::vector<int> atypes(static_cast<size_t>(c.natoms), 6);
    std::vector<double> coords(3 * atypes.size(), 1.5);
    if (c.atom > 0)
      coords[3 * static_cast<size_t>(c.atom - 1) + static_cast<size_t>(c.axis)] = c.value;
    // The statement runs in a child, so its exit ends only the child; 255 must be that child's
    // exit status.
    EXPECT_FATAL(
        {
          FileIO io;
          io.write_data_mol(path.c_str(), c.natoms, atypes.data(), coords.data());
        },
        255, c.regex);
    // The whole-structure overload holds the same limits.
    EXPECT_FATAL(
        {
          FileIO io;
          io.natoms_cif = c.natoms;
          io.cif_atypes = atypes;
          io.cif_x = coords;
          io.write_data_mol(path.c_str());
        },
        255, c.regex);
    // The child shares the filesystem, so any open or truncate it did before failing would show
    // here.
    EXPECT_EQ(read_file(path), "old text\n");
    const auto entries = std::distance(std::filesystem::directory_iterator(dir.path()),
                                       std::filesystem::directory_iterator());
    // One entry, old.mol itself, means no staging file was left next to it.
    EXPECT_EQ(entries, 1) << "a temporary file left beside old.mol";
  }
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
  // 500 bytes are far more than the 14 the writer puts out, so a writer that only overwrote would
  // leave x characters behind.
  write_file(path, std::string(500, 'x'));
  io.write_data_xyz(path.c_str(), 0, nullptr, nullptr);
  EXPECT_EQ(read_file(path), "0\nmol xyz file\n");
}

// One open-failure check: the writer call, the number its error header must carry, and the text
// that must follow the header.
struct OpenFailureCase {
  const char* name;
  int place;
  void (*write)(FileIO& io, const char* path);
  const char* message;
};

TEST(XyzMolWritersDeathTest, UnopenableFileStopsAtTheWritersPlace) {
  TempDir dir;
  // The parent folder does not exist, so opening the output fails for every writer.
  const std::string path = dir.file("missing_folder/out");
  // Static, so the captureless lambdas below can use them; only a lambda without captures converts
  // to the plain function pointer that write holds.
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
    // The header names the place number, then a newline, the message and the quoted path;
    // EXPECT_FATAL moves standard output to standard error so that gtest can see it.
    const std::string regex = "ERROR  durezuzir : fileio : line " + std::to_string(c.place) +
                              " : \n" + c.message + path + "\"\n";
    EXPECT_FATAL(c.write(io, path.c_str()), 255, regex);
  }
}
