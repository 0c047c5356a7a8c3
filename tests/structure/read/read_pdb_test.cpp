/*
 * Tests FileIO::read_data_pdb. The reader fills natoms_cif, cif_atypes, cif_x with Cartesian x, y
 * and z, cif_x_s with fractional coordinates from latt3x3_inv, and cell_latt and latt3x3 from the
 * CRYST1 cell. Files are fixtures or text built from kCell102030 and atom_line and written to a
 * temporary folder. read_pdb captures the reader's printed output, so the natoms line, the cell
 * lines and the warnings can be compared exactly. Only ATOM records of the first model are read.
 * HETATM records and later models only produce warnings, and the death tests check status 255 with
 * the message of each fatal case.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "death.h"
#include "fileio.h"
#include "temp_dir.h"

using namespace durezuzir;

namespace {

// Fixture paths are built on the folder given by the CV_TEST_DATA macro.
const std::string kData = CV_TEST_DATA;

// CRYST1 record of an orthogonal 10 x 20 x 30 cell.
const char* const kCell102030 =
    "CRYST1   10.000   20.000   30.000  90.00  90.00  90.00 P 1           1\n";

// An ATOM record with the atom name (columns 13-16), the three 8-column coordinate fields and the
// element symbol (columns 77-78) given as raw text.
std::string atom_line(const std::string& name4, const std::string& x8, const std::string& y8,
                      const std::string& z8, const std::string& elem2) {
  // "ATOM      1 " is 12 characters, so name4 fills columns 13-16. The next 14 characters end at
  // column 30, and the coordinates take columns 31-38, 39-46 and 47-54. After 22 more characters
  // elem2 lands in columns 77-78. The result has no newline; callers add it.
  return "ATOM      1 " + name4 + " MOL A   1    " + x8 + y8 + z8 + "  1.00  0.00          " +
         elem2 + "  ";
}

// Reads path and returns what the reader printed on standard output.
std::string read_pdb(FileIO& io, const std::string& path) {
  testing::internal::CaptureStdout();
  io.read_data_pdb(path.c_str());
  return testing::internal::GetCapturedStdout();
}

// latt3x3_inv times a Cartesian position, summed in the reader's order.
std::vector<double> to_fractional(const FileIO& io, double x, double y, double z) {
  // The grouping (a + b) + c matters because floating-point sums depend on order, and the tests
  // compare these values with EXPECT_EQ for exact equality.
  std::vector<double> f(3);
  for (int r = 0; r < 3; r++) {
    f[r] = (io.latt3x3_inv[r][0] * x + io.latt3x3_inv[r][1] * y) + io.latt3x3_inv[r][2] * z;
  }
  return f;
}

}  // namespace

// Only lines that begin with ATOM or CRYST1 are read. The printed output is one natoms line, the
// six cell values and a warning that counts the HETATM record.
TEST(PdbReader, ReadsOnlyRecordsThatBeginWithTheirName) {
  FileIO io;
  const std::string out = read_pdb(io, kData + "/pdb_remark_mentions_atom_and_cryst1.pdb");
  // REMARK lines mentioning ATOM or CRYST1, ANISOU, HETATM, SCALE, TER and END are not read; the
  // HETATM record is counted in a warning.
  EXPECT_EQ(out,
            "  natoms = 2\n"
            "  Cell lattice a = 10\n"
            "  Cell lattice b = 20\n"
            "  Cell lattice c = 30\n"
            "  Cell lattice alpha = 90\n"
            "  Cell lattice beta  = 90\n"
            "  Cell lattice gamma = 90\n"
            "WARNING: HETATM records not read: 1; atoms are read from ATOM records only\n");
  ASSERT_EQ(io.natoms_cif, 2);
  EXPECT_EQ(io.cif_atypes, (std::vector<int>{6, 7}));
  EXPECT_EQ(io.cif_x, (std::vector<double>{5.0, 5.0, 15.0, -1.0, 22.0, 31.5}));
  const double cell[6] = {10, 20, 30, 90, 90, 90};
  for (int i = 0; i < 6; i++) EXPECT_EQ(io.cell_latt[i], cell[i]);
  EXPECT_EQ(io.latt3x3[0][0], 10.0);
  EXPECT_EQ(io.latt3x3[1][1], 20.0);
  EXPECT_EQ(io.latt3x3[2][1], 0.0);
  ASSERT_EQ(io.cif_x_s.size(), 6u);
  const std::vector<double> f1 = to_fractional(io, 5.0, 5.0, 15.0);
  const std::vector<double> f2 = to_fractional(io, -1.0, 22.0, 31.5);
  EXPECT_EQ(io.cif_x_s, (std::vector<double>{f1[0], f1[1], f1[2], f2[0], f2[1], f2[2]}));
  // For the orthogonal 10 x 20 x 30 cell the inverse divides by the lengths: 5/10 = 0.5, 5/20 =
  // 0.25 and 15/30 = 0.5.
  EXPECT_NEAR(io.cif_x_s[0], 0.5, 1e-12);
  EXPECT_NEAR(io.cif_x_s[1], 0.25, 1e-12);
  EXPECT_NEAR(io.cif_x_s[2], 0.5, 1e-12);
  // Outside the cell stays outside: no wrapping.
  EXPECT_NEAR(io.cif_x_s[3], -0.1, 1e-12);
  // 22/20 = 1.1 and 31.5/30 = 1.05, both kept above 1.
  EXPECT_NEAR(io.cif_x_s[4], 1.1, 1e-12);
  EXPECT_NEAR(io.cif_x_s[5], 1.05, 1e-12);
  // The reader sets nothing of the CIF side.
  EXPECT_STREQ(io.get_identifier(), "cirva");
  EXPECT_TRUE(io.spacegroup_ops.empty());
  EXPECT_TRUE(io.cif_atoms.label.empty());
}

// The natoms line is printed before any cell, and each CRYST1 prints its six values. The values
// are printed to six significant digits (12.345678 shows as 12.3457), but cell_latt keeps the full
// last cell.
TEST(PdbReader, CountComesFirstAndTheLastCellWins) {
  FileIO io;
  const std::string out = read_pdb(io, kData + "/pdb_cell_after_atoms.pdb");
  EXPECT_EQ(out,
            "  natoms = 2\n"
            "  Cell lattice a = 5\n"
            "  Cell lattice b = 5\n"
            "  Cell lattice c = 5\n"
            "  Cell lattice alpha = 90\n"
            "  Cell lattice beta  = 90\n"
            "  Cell lattice gamma = 90\n"
            "  Cell lattice a = 12.3457\n"
            "  Cell lattice b = 11\n"
            "  Cell lattice c = 10.5\n"
            "  Cell lattice alpha = 90\n"
            "  Cell lattice beta  = 100.25\n"
            "  Cell lattice gamma = 120\n");
  const double cell[6] = {12.345678, 11, 10.5, 90, 100.25, 120};
  for (int i = 0; i < 6; i++) EXPECT_EQ(io.cell_latt[i], cell[i]);
  // CA from column 13 is calcium; C1 from column 13 is carbon by the one-letter rule.
  EXPECT_EQ(io.cif_atypes, (std::vector<int>{20, 6}));
  // The second atom's fractional coordinates use the inverse of the last cell, the one read after
  // the atoms.
  const std::vector<double> f = to_fractional(io, 4.0, 5.0, 6.0);
  EXPECT_EQ(io.cif_x_s[3], f[0]);
  EXPECT_EQ(io.cif_x_s[4], f[1]);
  EXPECT_EQ(io.cif_x_s[5], f[2]);
}

// Each case writes one atom at 1, 2, 3 in the 10 x 20 x 30 cell with the given name and symbol
// fields. Together they show that a known symbol in columns 77-78 is used first and the atom name
// is used otherwise. They also show that H-prefixed names in metal-like forms stay hydrogen.
TEST(PdbReader, ElementFromElementSymbolThenAtomName) {
  struct Case {
    const char* name4;
    const char* elem2;
    int atype;
  };
  const Case cases[] = {
      {" CA ", " C", 6},                      // alpha carbon: blank in column 13
      {"CA  ", "CA", 20},                     // calcium written from column 13
      {"C1  ", " C", 6},                      // digit in second place: one-letter rule
      {"CL1 ", "CL", 17},                     // two letters, any case
      {"Fe3+", "FE", 26}, {"    ", " N", 7},  // no atom name: element symbol field
      {"1HB ", " H", 1},                      // name begins with a digit: element symbol field
      {"XX  ", "Br", 35},                     // unknown name text: element symbol field
      {"HG21", " H", 1},                      // hydrogen names that begin like a metal
      {"HE22", " H", 1},
      {"HO5'", " H", 1},
      {"HG  ", "HG", 80},  // mercury itself
      {"CA  ", "10", 20},  // digits in the symbol field: the atom name
      {"C1  ", " X", 6},   // no known symbol: the atom name
      {"    ", "C1", 6},   // nor a name: the symbol field by the one-letter rule
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name4);
    TempDir dir;
    const std::string path = dir.file("e.pdb");
    write_file(path, std::string(kCell102030) +
                         atom_line(c.name4, "   1.000", "   2.000", "   3.000", c.elem2) + "\n");
    FileIO io;
    read_pdb(io, path);
    ASSERT_EQ(io.natoms_cif, 1);
    EXPECT_EQ(io.cif_atypes[0], c.atype);
  }
}

TEST(PdbReader, HydrogenNamesThatSpellMetalsStayHydrogen) {
  FileIO io;
  read_pdb(io, kData + "/pdb_hydrogen_names_like_metals.pdb");
  // HE21, HO3', HG21 with H; real mercury and calcium; an alpha carbon; then three old-style lines
  // (no symbols), read by their names: CA from column 13 is calcium, HG21 mercury, " CA " carbon.
  EXPECT_EQ(io.cif_atypes, (std::vector<int>{1, 1, 1, 80, 20, 6, 20, 80, 6}));
}

// Two larger files from the corpus folder given by CV_CORPUS; if either reads as empty, the test
// is skipped.
TEST(PdbReader, CorpusFilesKeepTheirHydrogensAndOldFilesTheirNames) {
  const std::string corpus = std::string(CV_CORPUS) + "/pdb/";
  const std::string nmr = corpus + "pdb_2n0n_nmr_cryst1_unit_cube_nonstandard_residues.pdb";
  const std::string old = corpus + "pdb_1gdr_p6422_resolvase_old_format_no_elements.pdb";
  if (read_file(nmr).empty() || read_file(old).empty()) GTEST_SKIP() << "no PDB corpus";
  FileIO io;
  read_pdb(io, nmr);
  ASSERT_EQ(io.natoms_cif, 141);
  int hydrogens = 0;
  for (int atype : io.cif_atypes) {
    // Only H, C, N and O may appear in the NMR file.
    EXPECT_TRUE(atype == 1 || atype == 6 || atype == 7 || atype == 8) << atype;
    hydrogens += atype == 1;
  }
  EXPECT_EQ(hydrogens, 66);  // 3 of them HG21-HG23, which columns 13-14 alone would make mercury
  FileIO old_io;
  read_pdb(old_io, old);
  ASSERT_EQ(old_io.natoms_cif, 105);
  EXPECT_EQ(old_io.cif_atypes, std::vector<int>(105, 6));  // " CA " alpha carbons
}

// x and z get the same field while y stays at 2.0, which shows that a bad field changes only its
// own value. A field reads as its longest decimal prefix: "1e" gives 1 and "-." gives 0, while
// hexadecimal, nan and inf give 0.
TEST(PdbReader, NumberFieldsReadTheirDecimalPrefix) {
  struct Case {
    const char* field8;
    double value;
  };
  const Case cases[] = {
      {"        ", 0.0}, {"  1.5e2 ", 150.0}, {"12abc   ", 12.0}, {"  -3.25 ", -3.25},
      {"  .5    ", 0.5}, {"  1e    ", 1.0},   {"  -.    ", 0.0},  {"  0x10  ", 0.0},
      {"   nan  ", 0.0}, {"  inf   ", 0.0},   {"  +7.E-1", 0.7},  {"abc     ", 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field8);
    TempDir dir;
    const std::string path = dir.file("n.pdb");
    write_file(path, std::string(kCell102030) +
                         atom_line(" C  ", c.field8, "   2.000", c.field8, " C") + "\n");
    FileIO io;
    read_pdb(io, path);
    ASSERT_EQ(io.cif_x.size(), 3u);
    EXPECT_EQ(io.cif_x[0], c.value);
    EXPECT_EQ(io.cif_x[1], 2.0);
    EXPECT_EQ(io.cif_x[2], c.value);
  }
}

TEST(PdbReader, ShortLinesKeepWhatTheyHold) {
  TempDir dir;
  const std::string path = dir.file("short.pdb");
  // z takes columns 47-54, so cutting at 50 keeps "  33" and gives 33. A cut at 46 ends right
  // after y, so z is 0. A cut at 34 keeps "   1" of x, the carriage return is not read as part of
  // it, and y and z are 0.
  const std::string full = atom_line(" O  ", "   1.000", "   2.000", "  33.250", " O");
  write_file(path, std::string(kCell102030) + full.substr(0, 50) + "\n" +  // z cut after "  33": 33
                       full.substr(0, 46) + "\n" +  // z starts at the line end: 0
                       full.substr(0, 34) +
                       "\r\n");  // x cut before the carriage return; y, z missing
  FileIO io;
  read_pdb(io, path);
  ASSERT_EQ(io.natoms_cif, 3);
  EXPECT_EQ(io.cif_atypes, (std::vector<int>{8, 8, 8}));
  EXPECT_EQ(io.cif_x, (std::vector<double>{1, 2, 33, 1, 2, 0, 1, 0, 0}));
}

TEST(PdbReader, CrlfLinesReadLikeLfLines) {
  const std::string lf = read_file(kData + "/pdb_remark_mentions_atom_and_cryst1.pdb");
  std::string crlf;
  for (char c : lf) {
    // A carriage return is put before each line feed, so every line ends in CR LF.
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  TempDir dir;
  write_file(dir.file("crlf.pdb"), crlf);
  FileIO a;
  FileIO b;
  const std::string out_lf = read_pdb(a, kData + "/pdb_remark_mentions_atom_and_cryst1.pdb");
  const std::string out_crlf = read_pdb(b, dir.file("crlf.pdb"));
  EXPECT_EQ(out_lf, out_crlf);
  EXPECT_EQ(a.cif_atypes, b.cif_atypes);
  EXPECT_EQ(a.cif_x, b.cif_x);
  EXPECT_EQ(a.cif_x_s, b.cif_x_s);
}

// The same FileIO reads two files. Everything from the first, including the fractional coordinates
// and the cell, is replaced rather than added to.
TEST(PdbReader, ASecondReadReplacesTheFirst) {
  TempDir dir;
  const std::string first = dir.file("first.pdb");
  const std::string second = dir.file("second.pdb");
  write_file(first, std::string(kCell102030) +
                        atom_line(" C  ", "   1.000", "   2.000", "   3.000", " C") + "\n" +
                        atom_line(" N  ", "   4.000", "   5.000", "   6.000", " N") + "\n");
  write_file(second, "CRYST1    8.000    8.000    8.000  90.00  90.00  90.00 P 1           1\n" +
                         atom_line(" O  ", "   7.000", "   0.500", "   1.000", " O") + "\n");
  FileIO io;
  read_pdb(io, first);
  ASSERT_EQ(io.natoms_cif, 2);
  read_pdb(io, second);
  EXPECT_EQ(io.natoms_cif, 1);
  EXPECT_EQ(io.cif_atypes, (std::vector<int>{8}));
  EXPECT_EQ(io.cif_x, (std::vector<double>{7.0, 0.5, 1.0}));
  EXPECT_EQ(io.cif_x_s.size(), 3u);
  EXPECT_EQ(io.cell_latt[0], 8.0);
}

// The atoms are those of the first model: the read ends at the first ENDMDL or END record, the
// cell is the last CRYST1 before it, and the HETATM records counted are those before it too.
TEST(PdbReader, ReadsTheFirstModelAndWarnsOfTheRest) {
  FileIO io;
  const std::string out = read_pdb(io, kData + "/pdb_three_models_water_and_hetatm_ion.pdb");
  EXPECT_EQ(out,
            "  natoms = 3\n"
            "  Cell lattice a = 12\n"
            "  Cell lattice b = 12\n"
            "  Cell lattice c = 12\n"
            "  Cell lattice alpha = 90\n"
            "  Cell lattice beta  = 90\n"
            "  Cell lattice gamma = 90\n"
            "WARNING: HETATM records not read: 1; atoms are read from ATOM records only\n"
            "WARNING: further models or frames not read: 2; the atoms are those before the ENDMDL "
            "record at line 8\n");
  EXPECT_EQ(io.cif_atypes, (std::vector<int>{8, 1, 1}));
  EXPECT_EQ(io.cif_x, (std::vector<double>{6.0, 6.0, 6.0, 6.957, 6.0, 6.0, 5.76, 6.927, 6.0}));
}

// Frames of a trajectory, each with its own cell and an END record (the last may lack it), and
// the forms of the records that end a model.
TEST(PdbReader, TheFirstEndOrEndmdlRecordEndsTheRead) {
  const std::string cell1 = kCell102030;
  const std::string cell2 =
      "CRYST1   40.000   40.000   40.000  90.00  90.00  90.00 P 1           1\n";
  const std::string a1 = atom_line(" C  ", "   1.000", "   1.000", "   1.000", " C") + "\n";
  const std::string a2 = atom_line(" N  ", "   2.000", "   2.000", "   2.000", " N") + "\n";
  const std::string a3 = atom_line(" O  ", "   3.000", "   3.000", "   3.000", " O") + "\n";
  const std::string het = "HETATM    9 NA    NA A   2       5.000   5.000   5.000  1.00  0.00"
                          "          NA  \n";
  struct Case {
    const char* name;
    std::string text;
    std::vector<int> atypes;
    double cell_a;
    const char* warnings;
  };
  const Case cases[] = {
      {"frames ended by END, the last one without", cell1 + a1 + a2 + "END\n" + cell2 + a3 +
       "END\n" + cell2 + a3 + a3, {6, 7}, 10.0,
       "WARNING: further models or frames not read: 2; the atoms are those before the END record "
       "at line 4\n"},
      {"one model, its ENDMDL, CONECT and END", "MODEL        1\n" + cell1 + a1 + het +
       "ENDMDL\nCONECT    1    2\nEND\n", {6}, 10.0,
       "WARNING: HETATM records not read: 1; atoms are read from ATOM records only\n"},
      {"ENDMDL then END after each model", cell1 + "MODEL 1\n" + a1 + "ENDMDL\nEND\nMODEL 2\n" +
       a2 + a3 + "ENDMDL\nEND\n", {6}, 10.0,
       "WARNING: further models or frames not read: 1; the atoms are those before the ENDMDL "
       "record at line 4\n"},
      {"HETATM of later models not counted", cell1 + a1 + het + "ENDMDL\n" + a2 + het + het,
       {6}, 10.0,
       "WARNING: HETATM records not read: 1; atoms are read from ATOM records only\n"
       "WARNING: further models or frames not read: 1; the atoms are those before the ENDMDL "
       "record at line 4\n"},
      {"only HETATM after the END", cell1 + a1 + "END\n" + het + "END\n", {6}, 10.0, ""},
      {"CR LF, padded END", cell1 + a1 + "END   \r\n" + a2, {6}, 10.0,
       "WARNING: further models or frames not read: 1; the atoms are those before the END record "
       "at line 3\n"},
      {"old file: END with its identifier in columns 73-80",
       cell1 + a1 + "END" + std::string(69, ' ') + "1GDR 216\n" + a2, {6}, 10.0,
       "WARNING: further models or frames not read: 1; the atoms are those before the END record "
       "at line 3\n"},
      {"ENDX, ENDING and REMARK END are no end", cell1 + a1 + "ENDX\nENDING\nREMARK END\n" + a2,
       {6, 7}, 10.0, ""},
      {"a cell after the end is not read", cell1 + a1 + "END\n" + cell2, {6}, 10.0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir.file("m.pdb");
    write_file(path, c.text);
    FileIO io;
    const std::string out = read_pdb(io, path);
    // "  natoms = " has 11 characters and every case here has fewer than ten atoms, so 12
    // characters hold the whole count.
    EXPECT_EQ(out.substr(0, 12), "  natoms = " + std::to_string(c.atypes.size()));
    const std::string::size_type warning = out.find("WARNING");
    // The warnings are compared as the tail of the output from the first WARNING on, or as an
    // empty string when there is none.
    EXPECT_EQ(warning == std::string::npos ? "" : out.substr(warning), c.warnings);
    EXPECT_EQ(io.cif_atypes, c.atypes);
    EXPECT_EQ(io.cell_latt[0], c.cell_a);
  }
}

TEST(PdbReaderDeathTest, NoAtomRecordToReadIsFatal) {
  const std::string het = "HETATM    9 NA    NA A   2       5.000   5.000   5.000  1.00  0.00"
                          "          NA  \n";
  const std::string a1 = atom_line(" C  ", "   1.000", "   1.000", "   1.000", " C") + "\n";
  struct Case {
    const char* name;
    std::string text;
    std::string regex;
  };
  const Case cases[] = {
      {"HETATM records only", std::string(kCell102030) + het + het + "END\n",
       "^\nERROR  durezuzir : fileio : line 5202 : \nNo ATOM record in PDB file \"[^\"]*in.pdb\": "
       "atoms are read from ATOM records only; HETATM records \\(2 here\\) are not read\n$"},
      {"no record at all", "", "line 5202 : \nNo ATOM record in PDB file .*\\(0 here\\)"},
      {"atoms after the first model only",
       std::string(kCell102030) + "MODEL 1\n" + het + "ENDMDL\nMODEL 2\n" + a1 + "ENDMDL\n",
       "^\nERROR  durezuzir : fileio : line 5203 : \nNo ATOM record before the first ENDMDL or END "
       "record \\(line 4\\) of PDB file \"[^\"]*in.pdb\": only the first model or frame is read, "
       "and HETATM records are not read\n$"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir.file("in.pdb");
    write_file(path, c.text);
    // The FileIO is built inside the statement, so the whole read runs in the child process.
    EXPECT_FATAL(
        {
          FileIO io;
          io.read_data_pdb(path.c_str());
        },
        255, c.regex);
  }
  FileIO io;
  const std::string path = kData + "/pdb_hetatm_only_framework.pdb";
  EXPECT_FATAL(io.read_data_pdb(path.c_str()), 255,
               "line 5202 : \nNo ATOM record in PDB file \"" + path + "\": .*\\(3 here\\)");
}

TEST(PdbReaderDeathTest, MissingFileStopsAtPlace950) {
  FileIO io;
  const std::string path = kData + "/pdb_no_such_file.pdb";
  EXPECT_FATAL(
      io.read_data_pdb(path.c_str()), 255,
      "ERROR  durezuzir : fileio : line 950 : \nFailed to open input file \"" + path + "\"\n");
}

// The atoms are counted and the natoms line is printed before the missing cell stops the read.
TEST(PdbReaderDeathTest, FileWithoutCellStops) {
  FileIO io;
  const std::string path = kData + "/pdb_no_cryst1.pdb";
  EXPECT_FATAL(
      io.read_data_pdb(path.c_str()), 255,
      "  natoms = 1\n\nERROR  durezuzir : fileio : line 5200 : \nNo CRYST1 line: the cell "
      "of PDB file \"" +
          path + "\" is missing\n");
}

TEST(PdbReaderDeathTest, BadCellStopsNamingTheFile) {
  FileIO io;
  const std::string angles = kData + "/pdb_impossible_angles.pdb";
  EXPECT_FATAL(io.read_data_pdb(angles.c_str()), 255,
               "Invalid cell in file \"" + angles + "\": .*cannot close a cell");
  TempDir dir;
  const std::string cut = dir.file("cut_cell.pdb");  // c, alpha, beta and gamma cut off: c = 0
  // The cut CRYST1 line holds only a and b, so c reads as 0 and the length check fails before the
  // angles are considered.
  write_file(cut, "CRYST1   10.000   10.000\n" +
                      atom_line(" C  ", "   1.000", "   2.000", "   3.000", " C") + "\n");
  EXPECT_FATAL(io.read_data_pdb(cut.c_str()), 255,
               "Invalid cell in file \"" + cut + "\": cell length c = 0 is not above 0");
  // Accepted, a cell of 1e-99 would write fractional coordinates of a hundred digits.
  const std::string tiny = kData + "/pdb_cell_too_small_to_invert.pdb";
  // Three lengths of 1e-99 at right angles give the determinant 1e-99 cubed, 1e-297, which the
  // message reports as below the 1e-30 limit.
  EXPECT_FATAL(io.read_data_pdb(tiny.c_str()), 255,
               "line 5006 : \nInvalid cell in file \"" + tiny +
                   "\": the lattice matrix has the determinant 1e-297, below 1e-30: it cannot be "
                   "inverted\n");
}

TEST(PdbReaderDeathTest, UnknownElementNamesTextLineAndFile) {
  TempDir dir;
  const std::string path = dir.file("unknown.pdb");
  write_file(path, std::string(kCell102030) + "REMARK\n" +
                       atom_line("XX  ", "   1.000", "   2.000", "   3.000", "Qq") + "\n");
  FileIO io;
  EXPECT_FATAL(
      io.read_data_pdb(path.c_str()), 255,
      "line 5201 : \nUnknown element in atom name \"XX\" .* element symbol \"Qq\" .* at "
      "line 3 of PDB file \"" +
          path + "\"\n");
}

TEST(PdbReaderDeathTest, AtomLineWithoutFieldsHasNoElement) {
  TempDir dir;
  const std::string path = dir.file("bare.pdb");
  write_file(path, std::string(kCell102030) + "ATOM  \n");
  FileIO io;
  EXPECT_FATAL(
      io.read_data_pdb(path.c_str()), 255,
      "line 5201 : \nUnknown element in atom name \"\" .* element symbol \"\" .* at line 2 "
      "of PDB file \"" +
          path + "\"\n");
}
