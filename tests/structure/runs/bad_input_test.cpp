// Hostile and broken inputs of the four readers and the symmetry expansion: each ends with a
// complete, correct result or with its documented fatal error, never with a crash, a hang, an
// allocation the file cannot back, or non-numbers carried into the result.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "death.h"
#include "fileio.h"
#include "temp_dir.h"
#include "util/parallel.h"

using namespace durezuzir;

namespace {

// Two atoms of one molecule (C-O 1.4 angstrom) and their inversion copies: 4 atoms, 2 molecules.
// X, B and OPS are replaced by the x coordinate of O1, the cell length b and the operation rows.
const char* const kCifTemplate =
    "data_bad\n"
    "_cell_length_a 5.0\n"
    "_cell_length_b B\n"
    "_cell_length_c 7.0\n"
    "_cell_angle_alpha 90\n"
    "_cell_angle_beta 90\n"
    "_cell_angle_gamma 90\n"
    "loop_\n"
    "_symmetry_equiv_pos_as_xyz\n"
    "OPS"
    "\n"
    "loop_\n"
    "_atom_site_label\n"
    "_atom_site_type_symbol\n"
    "_atom_site_fract_x\n"
    "_atom_site_fract_y\n"
    "_atom_site_fract_z\n"
    "C1 C 0.10 0.20 0.30\n"
    "O1 O X 0.20 0.50\n";

// Identity and inversion, as the quoted rows of a CIF loop; each row is one operation, so the two
// template atoms become four.
const char* const kTwoOps = "'x, y, z'\n'-x, -y, -z'\n";

// Resumes each search just past the inserted text, so a replacement that contains from is not
// rescanned. Turning "\n" into "\r\n" steps over the new "\r\n" instead of matching its "\n"
// again.
std::string replace_all(std::string text, const std::string& from, const std::string& to) {
  for (size_t p = text.find(from); p != std::string::npos; p = text.find(from, p + to.size()))
    text.replace(p, from.size(), to);
  return text;
}

// Each placeholder is matched together with its neighbouring text ("_b B", "O X"), so only the
// intended spot changes. The defaults put O1 at (0.10, 0.20, 0.50) and C1 at (0.10, 0.20, 0.30):
// 0.20 of c = 7.0 is the 1.4 angstrom bond.
std::string cif_text(const std::string& x = "0.10", const std::string& b = "6.0",
                     const std::string& ops = kTwoOps) {
  std::string text = kCifTemplate;
  text = replace_all(text, "OPS", ops);
  text = replace_all(text, "_b B", "_b " + b);
  return replace_all(text, "O X", "O " + x);
}

// The count line says 2, matching the two atom lines; O and H are 0.96 apart along z.
const char* const kXyzText = "2\nwater fragment\nO 0.0 0.0 0.0\nH 0.0 0.0 0.96\n";

// V2000 molecule of two atoms; coordinates at fixed columns.
const char* const kMolV2000Text =
    "two atoms\n"
    "  hand-written\n"
    "\n"
    "  2  0  0  0  0  0  0  0  0  0999 V2000\n"
    "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "    1.2000    0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "M  END\n";

const char* const kMolV3000Head =
    "two atoms\n"
    "  hand-written\n"
    "\n"
    "  0  0  0     0  0            999 V3000\n";

std::string mol_v3000(const std::string& o_x) {
  return std::string(kMolV3000Head) +
         "M  V30 BEGIN CTAB\n"
         "M  V30 COUNTS 2 0 0 0 0\n"
         "M  V30 BEGIN ATOM\n"
         "M  V30 1 C 0 0 0 0\n"
         "M  V30 2 O " + o_x + " 0 0 0\n"
         "M  V30 END ATOM\n"
         "M  V30 END CTAB\n"
         "M  END\n";
}

// Fixed columns: CRYST1 cell values in 9/9/9/7/7/7 columns, ATOM x, y, z in 8 columns from 31.
const char* const kPdbCell =
    "CRYST1    5.000    6.000    7.000  90.00  90.00  90.00 P 1           1\n";

// Builds one ATOM record with x8 in columns 31-38, followed by y = 1.000 and z = 2.000. x8 must be
// exactly 8 characters, or y and z leave their columns. The record is 67 characters with its
// newline, well inside the 96-byte buffer.
std::string pdb_atom(int serial, const char* name, const std::string& x8) {
  char line[96];
  std::snprintf(line, sizeof line, "ATOM  %5d %-4s UNK A   1    %8s   1.000   2.000  1.00  0.00\n",
                serial, name, x8.c_str());
  return line;
}

std::string pdb_text(const std::string& x8 = "   0.500") {
  return std::string(kPdbCell) + pdb_atom(1, " C", "   0.000") + pdb_atom(2, " O", x8) + "END\n";
}

// Turns every line end into a lone carriage return, the layout the readers refuse for a whole
// file.
std::string cr_only(const std::string& text) { return replace_all(text, "\n", "\r"); }

enum class Reader { kCif, kXyz, kMol, kPdb };

// Reads path with the reader the case names, as the programs and molecule-file mode do.
void read_with(Reader reader, FileIO& io, const std::string& path) {
  switch (reader) {
    case Reader::kCif:
      io.read_data_cif(path.c_str(), false);
      break;
    case Reader::kXyz:
      io.read_data_xyz(path.c_str());
      break;
    case Reader::kMol:
      io.read_data_mol(path.c_str(), 0, false);
      break;
    case Reader::kPdb:
      io.read_data_pdb(path.c_str());
      break;
  }
}

// One death case: the file text, the reader that reads it, the exit status the run must end with
// and a pattern its output must match.
struct FatalCase {
  const char* name;
  Reader reader;
  std::string text;
  int status;
  const char* regex;  // matched against standard output and standard error of the run
};

// gtest prints parameters through this overload; printing only the name keeps failure reports
// short even when text holds a whole seed file.
void PrintTo(const FatalCase& c, std::ostream* os) { *os << c.name; }

class BadInputDeathTest : public ::testing::TestWithParam<FatalCase> {};

// Each case writes its text to a fresh temporary file and reads it with the named reader inside
// EXPECT_FATAL, which checks the status and the pattern.
TEST_P(BadInputDeathTest, StopsWithItsFatalError) {
  const FatalCase& c = GetParam();
  TempDir dir;
  const std::string path = dir.file("input");
  write_file(path, c.text);
  EXPECT_FATAL(
      {
        FileIO io;
        read_with(c.reader, io, path);
      },
      c.status, c.regex);
}

// Message fragments shared by cases that check only the wording, not where it was raised.
const char* const kNotFinite = "is not a finite number";
const char* const kCrOnly = "end in carriage returns alone";

// Worked numbers: "1e999" already overflows a double while it is parsed. "1e308" parses, but times
// a = 5.0 it is 5e308, beyond the largest double (about 1.8e308), so only the Cartesian position
// fails. In the PDB fractional case a = 0.5, so 1e308 / 0.5 = 2e308. The lambda's names must be
// valid identifiers, as gtest requires.
INSTANTIATE_TEST_SUITE_P(
    NonNumbersAndLineEnds, BadInputDeathTest,
    ::testing::Values(
        // nan and inf are no decimal numbers: the coordinate text is refused as such.
        FatalCase{"cif_nan_coordinate", Reader::kCif, cif_text("nan"), 255,
                  "line 5107 .*Fractional coordinate x \"nan\" of atom O1 in file .* is not a "
                  "number"},
        FatalCase{"cif_inf_coordinate", Reader::kCif, cif_text("inf"), 255, "line 5107"},
        FatalCase{"cif_minus_inf_coordinate", Reader::kCif, cif_text("-INF"), 255, "line 5107"},
        FatalCase{"cif_coordinate_beyond_double", Reader::kCif, cif_text("1e999"), 255,
                  "line 5500 .*A coordinate of atom O1 in file .* is not a finite number"},
        FatalCase{"cif_cartesian_beyond_double", Reader::kCif, cif_text("1e308"), 255,
                  "line 5500 .*The Cartesian position of unit-cell atom 2 in file"},
        FatalCase{"cif_nan_cell", Reader::kCif, cif_text("0.1", "nan"), 255,
                  "line 5001 .*cell parameter b is not a finite number"},
        FatalCase{"cif_inf_cell", Reader::kCif, cif_text("0.1", "inf"), 255, "line 5001"},
        FatalCase{"cif_cell_beyond_double", Reader::kCif, cif_text("0.1", "1e999"), 255,
                  "line 5001"},
        FatalCase{"cif_cr_only", Reader::kCif, cr_only(cif_text()), 255, "line 5510 .*alone"},
        FatalCase{"xyz_nan_coordinate", Reader::kXyz,
                  "2\nc\nO 0 0 0\nH 0 nan 0.96\n", 255,
                  "line 5501 .*A coordinate at line 4 in file .* is not a finite number"},
        FatalCase{"xyz_coordinate_beyond_double", Reader::kXyz, "1\nc\nO 0 0 -1e400\n", 255,
                  kNotFinite},
        FatalCase{"xyz_cr_only", Reader::kXyz, cr_only(kXyzText), 255, "line 5511 .*alone"},
        FatalCase{"xyz_count_beyond_long", Reader::kXyz, "99999999999999999999999\nc\n", 255,
                  "line 5300"},
        FatalCase{"xyz_count_beyond_lines", Reader::kXyz, "2000000000\nc\nO 0 0 0\n", 255,
                  "line 5301 .*gives 2000000000 atoms, the file holds 1 atom lines"},
        FatalCase{"mol_v2000_coordinate_beyond_double", Reader::kMol,
                  replace_all(kMolV2000Text, "    1.2000    0.0000", "     1e999    0.0000"),
                  255, "line 5502 .*A coordinate at line 6 in file .* is not a finite number"},
        FatalCase{"mol_v3000_coordinate_beyond_double", Reader::kMol, mol_v3000("-1e999"), 255,
                  "line 5502 .*A coordinate at line 9 in file"},
        FatalCase{"mol_cr_only", Reader::kMol, cr_only(kMolV2000Text), 255, "line 5512"},
        FatalCase{"mol_v3000_count_beyond_lines", Reader::kMol,
                  replace_all(mol_v3000("1.2"), "COUNTS 2", "COUNTS 2000000000"), 255,
                  "line 5314"},
        FatalCase{"pdb_coordinate_beyond_double", Reader::kPdb, pdb_text("   1e999"), 255,
                  "line 5503 .*A coordinate at line 3 in file .* is not a finite number"},
        FatalCase{"pdb_fractional_beyond_double", Reader::kPdb,
                  replace_all(pdb_text(" 1e308.0"), "    5.000", "    0.500"), 255,
                  "line 5503 .*The fractional position of atom 2 in file"},
        FatalCase{"pdb_cr_only", Reader::kPdb, cr_only(pdb_text()), 255, kCrOnly},
        // Carriage returns alone in one line only: the lines they join would be lost silently.
        FatalCase{"cif_atom_header_joined_by_cr", Reader::kCif,
                  replace_all(cif_text(), "loop_\n_atom_site_label\n", "loop_\r_atom_site_label\r"),
                  255, "line 5510 .*alone"},
        FatalCase{"xyz_atom_lines_joined_by_cr", Reader::kXyz, "1\nc\nO 0 0 0\rH 0 0 0.96\n", 255,
                  "line 5511 .*alone"},
        FatalCase{"xyz_count_line_joined_by_cr", Reader::kXyz, "1\rc\nO 0 0 0\n", 255,
                  "line 5511 .*alone"},
        FatalCase{"mol_header_joined_by_cr", Reader::kMol,
                  replace_all(kMolV2000Text, "two atoms\n", "two atoms\r"), 255, "line 5512"},
        FatalCase{"mol_v2000_atom_lines_joined_by_cr", Reader::kMol,
                  replace_all(kMolV2000Text, "\n    1.2000", "\r    1.2000"), 255, "line 5512"},
        FatalCase{"mol_v3000_lines_joined_by_cr", Reader::kMol,
                  replace_all(mol_v3000("1.2"), "M  V30 END ATOM\n", "M  V30 END ATOM\r"), 255,
                  "line 5512 .*alone"},
        FatalCase{"pdb_atom_lines_joined_by_cr", Reader::kPdb,
                  replace_all(pdb_text(), "\nATOM      2", "\rATOM      2"), 255,
                  "line 5513 .*alone"}),
    [](const ::testing::TestParamInfo<FatalCase>& info) { return std::string(info.param.name); });

// Cells that cannot be inverted and CIF layouts that would otherwise lose the atoms or the cell.
INSTANTIATE_TEST_SUITE_P(
    CellsAndCifLayouts, BadInputDeathTest,
    ::testing::Values(
        FatalCase{"cif_cell_too_flat_to_invert", Reader::kCif, cif_text("0.10", "1e-40"), 255,
                  "line 5006 .*determinant 3.5e-39, below 1e-30: it cannot be inverted"},
        FatalCase{"pdb_cell_too_small_to_invert", Reader::kPdb,
                  replace_all(pdb_text(), "    5.000    6.000    7.000", " 1.00e-99 1.00e-99 1.00e-99"),
                  255, "line 5006 .*Invalid cell in file \".*input\""},
        FatalCase{"cif_cell_value_unknown", Reader::kCif, cif_text("0.10", "?"), 255,
                  "line 5106 .*_cell_length_b at line 3 of file .* holds no number on its line"},
        FatalCase{"cif_blank_line_after_atom_tags", Reader::kCif,
                  replace_all(cif_text(), "_fract_z\n", "_fract_z\n\n"), 255,
                  "line 2165 : \nNot enough columns: \n"},
        FatalCase{"cif_text_field_never_closed", Reader::kCif, ";\n" + cif_text(), 255,
                  "line 5105 .*opened at line 1 of file"},
        // Coordinates that are no numbers would put their atoms at 0.
        FatalCase{"cif_unknown_coordinate", Reader::kCif, cif_text("?"), 255,
                  "line 5107 .*Fractional coordinate x \"\\?\" of atom O1 in file .*input\""},
        FatalCase{"cif_inapplicable_coordinate", Reader::kCif, cif_text("."), 255,
                  "line 5107 .*Fractional coordinate x \"\\.\" of atom O1"},
        FatalCase{"cif_hexadecimal_coordinate", Reader::kCif, cif_text("0x1p-3"), 255,
                  "line 5107 .*\"0x1p-3\""},
        // Atoms after the first of a line would be dropped.
        FatalCase{"cif_two_atoms_on_one_line", Reader::kCif,
                  replace_all(cif_text(), "0.30\nO1", "0.30 O1"), 255,
                  "line 5108 .*Atom-site row at line 19 of file .*input\" holds more values than "
                  "the loop's 5 tags"},
        FatalCase{"cif_without_atom_site_loop", Reader::kCif,
                  cif_text().substr(0, cif_text().find("loop_\n_atom_site_label")), 255,
                  "line 5101 .*No atom-site loop in file .*input\""}),
    [](const ::testing::TestParamInfo<FatalCase>& info) { return std::string(info.param.name); });

// The crowded shapes of the fuzz seeds, read as the programs read them.
std::string crowd_seed(const char* name) {
  // Seeds are found relative to CV_TEST_DATA, two directories up; the file's whole text becomes
  // the case text.
  return read_file(std::string(CV_TEST_DATA) + "/../../fuzz/seeds/cif/" + name);
}

// The crowded-region pattern accepts any atom count; the other patterns pin the counts in their
// messages.
INSTANTIATE_TEST_SUITE_P(
    Crowding, BadInputDeathTest,
    ::testing::Values(
        FatalCase{"cif_crowded_small_cell", Reader::kCif, crowd_seed("crowded_small_cell.cif"),
                  255, "line 5630 .*Crowded cell in file .*: 200 atoms in 27 cubic angstrom"},
        FatalCase{"cif_crowded_flat_cell", Reader::kCif, crowd_seed("crowded_flat_cell.cif"), 255,
                  "line 5630 .*1800 atoms in 1505.74 cubic angstrom"},
        FatalCase{"cif_crowded_region", Reader::kCif, crowd_seed("crowded_region.cif"), 255,
                  "line 5631 .*Crowded atoms in file .*: [0-9]+ atoms in a region of"},
        FatalCase{"cif_crowded_bonding_partners", Reader::kCif,
                  crowd_seed("crowded_bonding_partners.cif"), 255,
                  "line 5632 .*unit-cell atom 1 has more than 64 bonding partners"}),
    [](const ::testing::TestParamInfo<FatalCase>& info) { return std::string(info.param.name); });

// Runs read in-process on text written to a file.
void read_text(Reader reader, FileIO& io, const std::string& text) {
  // The reader runs while dir is in scope, and what it reads stays in the caller's io.
  TempDir dir;
  const std::string path = dir.file("input");
  write_file(path, text);
  read_with(reader, io, path);
}

// The whole-structure coordinates hold only finite numbers.
void expect_all_finite(const std::vector<double>& x) {
  // Each non-finite entry is reported by its index, so one NaN among many coordinates can be
  // found.
  for (size_t i = 0; i < x.size(); i++) EXPECT_TRUE(std::isfinite(x[i])) << "entry " << i;
}

TEST(BadInput, PdbAndMolNonNumbersReadAsZeroByTheirNumericPrefixRule) {
  // "nan", "inf" and hexadecimal have no decimal prefix (or only "0"), so the field reads as 0.
  for (const char* word : {"nan", "inf", "0x1A"}) {
    SCOPED_TRACE(word);
    const std::string field = word;
    FileIO pdb;
    // Pads the word on the left to fill the 8-column x field, so y and z keep their columns;
    // cif_x[3] is the x of the second atom, at three values per atom.
    read_text(Reader::kPdb, pdb, pdb_text(std::string(8 - field.size(), ' ') + field));
    ASSERT_EQ(pdb.natoms_cif, 2);
    EXPECT_EQ(pdb.cif_x[3], 0.0);
    expect_all_finite(pdb.cif_x_s);
    FileIO v2000;
    read_text(
        Reader::kMol, v2000,
        replace_all(kMolV2000Text, "    1.2000", std::string(10 - field.size(), ' ') + field));
    ASSERT_EQ(v2000.mol_natoms[0], 2);
    // Molecule 0, x of its second atom.
    EXPECT_EQ(v2000.mol_x[0][3], 0.0);
    FileIO v3000;
    // V3000 values are separated by blanks, so the word goes in unpadded.
    read_text(Reader::kMol, v3000, mol_v3000(field));
    ASSERT_EQ(v3000.mol_natoms[0], 2);
    EXPECT_EQ(v3000.mol_x[0][3], 0.0);
  }
}

TEST(BadInput, HugeFiniteNumbersGiveTheResultTheFileStates) {
  FileIO cif;
  // With b = 1e300 the cell volume is 5 x 1e300 x 7 = 3.5e301, still finite, so the expansion to 4
  // atoms goes on.
  read_text(Reader::kCif, cif, cif_text("0.10", "1e300"));
  EXPECT_EQ(cif.cell_latt[1], 1e300);
  EXPECT_EQ(cif.natoms_cif, 4);
  FileIO xyz;
  // Plus and minus 1e308 stay below the largest double; cif_x[0] and cif_x[1] are the x and y of
  // the only atom.
  read_text(Reader::kXyz, xyz, "1\nc\nO 1e308 -1e308 0\n");
  EXPECT_EQ(xyz.cif_x[0], 1e308);
  EXPECT_EQ(xyz.cif_x[1], -1e308);
}

TEST(BadInput, HugeFractionalCoordinateIsTakenAsItsPeriodicImage) {
  // 1e20 is a whole number of cells as a double: O1 joins C1 as the image at 0.
  TempDir dir;
  // 1e20 is above 2^53, where doubles carry no fraction, so its fractional part is 0 and O1's x
  // wraps to 0.
  write_file(dir.file("c.cif"), cif_text("1e20"));
  FileIO io;
  io.read_crystal_molecules(dir.file("c.cif").c_str(), false, false);
  // The second molecule comes from the inversion operation.
  ASSERT_EQ(io.nmols, 2);
  ASSERT_EQ(io.mol_natoms[0], 2);
  EXPECT_DOUBLE_EQ(io.mol_x_s[0][3], 0.1);
  for (const std::vector<double>& x : io.mol_x) expect_all_finite(x);
}

TEST(BadInputDeathTest, HugeFractionalCoordinateThatCannotBeJoinedStops) {
  // In urea, an H at x = 1e20 cannot be placed next to its N after the one-step wrap.
  const std::string urea = read_file(std::string(CV_TEST_DATA) + "/../../examples/urea.cif");
  // Guards the replacement: without this text in the example, replace_all would change nothing and
  // the run would not stop.
  ASSERT_NE(urea.find("H2  H  0.1428"), std::string::npos);
  TempDir dir;
  write_file(dir.file("c.cif"), replace_all(urea, "H2  H  0.1428", "H2  H  1e20"));
  // Unlike the readers' cases, this stop is expected with exit status 1.
  EXPECT_FATAL(
      {
        FileIO io;
        io.read_crystal_molecules(dir.file("c.cif").c_str(), false, false);
      },
      1, "Not all atoms are bonded in the molecule!");
}

// Lines of megabytes: a comment, a label and a name, each of 4 MB, change nothing else.
TEST(BadInput, LinesOfMegabytesAreReadWhole) {
  // 4u << 20 is 4194304 bytes.
  const std::string big(4u << 20, 'q');
  FileIO cif;
  const std::string name_line = "_chemical_name_common " + big + "\n";
  std::string text =
      "# " + big + "\n" + replace_all(cif_text(), "data_bad\n", "data_bad\n" + name_line);
  text = replace_all(text, "C1 C", "C" + big + " C");
  read_text(Reader::kCif, cif, text);
  EXPECT_EQ(cif.natoms_cif, 4);
  EXPECT_EQ(cif.chemical_name.size(), big.size());
  // The label is "C" followed by big, so it is one character longer than big.
  EXPECT_EQ(cif.cif_atoms.label[0].size(), big.size() + 1);

  FileIO xyz;
  read_text(Reader::kXyz, xyz, "2\n" + big + "\nO 0 0 0\nH 0 0 0.96\n");
  EXPECT_EQ(xyz.natoms_cif, 2);

  FileIO mol;
  // Removing the title leaves its line empty, and big is put in front of it, so the 4 MB text
  // becomes the title line.
  read_text(Reader::kMol, mol, big + replace_all(kMolV2000Text, "two atoms", ""));
  EXPECT_EQ(mol.mol_natoms[0], 2);

  FileIO pdb;
  read_text(Reader::kPdb, pdb, "REMARK " + big + "\n" + pdb_text());
  EXPECT_EQ(pdb.natoms_cif, 2);
}

TEST(BadInput, NulBytesOutsideTheReadFieldsChangeNothing) {
  const std::string nul(1, '\0');
  FileIO clean;
  read_text(Reader::kCif, clean, cif_text());
  FileIO cif;
  // The NUL right after "7.0" ends the number text; without it the value would read 7.09. Reading
  // 7.0 shows the NUL is taken as an end, and matching the clean read's positions shows the
  // comment's NULs changed nothing.
  read_text(Reader::kCif, cif,
            "#" + nul + "comment" + nul + "\n" +
                replace_all(cif_text(), "_cell_length_c 7.0", "_cell_length_c 7.0" + nul + "9"));
  EXPECT_EQ(cif.cell_latt[2], 7.0);
  EXPECT_EQ(cif.cif_x_s, clean.cif_x_s);

  FileIO xyz;
  read_text(Reader::kXyz, xyz, "2\nnul" + nul + "in comment\nO 0 0 0\nH 0 0 0.96\n");
  EXPECT_EQ(xyz.natoms_cif, 2);

  FileIO pdb;
  read_text(Reader::kPdb, pdb, "REMARK " + nul + nul + "\n" + pdb_text());
  EXPECT_EQ(pdb.natoms_cif, 2);
}

// A NUL ends the text of a field as the C library reads it.
TEST(BadInputDeathTest, NulBytesInAFieldEndAsThatFieldsError) {
  const std::string nul(1, '\0');
  TempDir dir;
  // Read as a C string, the row ends at the NUL after "C1 ", so it has a single column; the
  // message shows "C1".
  write_file(dir.file("c.cif"), replace_all(cif_text(), "C1 C", "C1 " + nul + "C"));
  EXPECT_FATAL(
      {
        FileIO io;
        io.read_data_cif(dir.file("c.cif").c_str(), false);
      },
      255, "line 2165 .*Not enough columns: C1");
  // The second atom line holds only a NUL, so it reads as an empty line.
  write_file(dir.file("n.xyz"), "2\nc\nO 0 0 0\n" + nul + "\n");
  EXPECT_FATAL(
      {
        FileIO io;
        io.read_data_xyz(dir.file("n.xyz").c_str());
      },
      255, "line 5302");
}

// CR LF line ends stay readable: only carriage returns alone are refused.
TEST(BadInput, CrLfLineEndsAreRead) {
  FileIO cif;
  // replace_all steps over each inserted "\r\n", so no "\r\r\n" arises.
  read_text(Reader::kCif, cif, replace_all(cif_text(), "\n", "\r\n"));
  EXPECT_EQ(cif.natoms_cif, 4);
  FileIO xyz;
  read_text(Reader::kXyz, xyz, replace_all(kXyzText, "\n", "\r\n"));
  EXPECT_EQ(xyz.natoms_cif, 2);
  FileIO pdb;
  read_text(Reader::kPdb, pdb, replace_all(pdb_text(), "\n", "\r\n"));
  EXPECT_EQ(pdb.natoms_cif, 2);
  for (const std::string& text : {std::string(kMolV2000Text), mol_v3000("1.2")}) {
    SCOPED_TRACE(text);
    FileIO mol;
    read_text(Reader::kMol, mol, replace_all(text, "\n", "\r\n"));
    // A single molecule: the CR before each LF must not start a second record. 6 and 8 are the
    // atomic numbers of C and O, so the element symbols were read without the CR.
    ASSERT_EQ(mol.mol_natoms.size(), 1u);
    EXPECT_EQ(mol.mol_natoms[0], 2);
    EXPECT_EQ(mol.mol_atypes[0], (std::vector<int>{6, 8}));
  }
}

TEST(BadInput, TabsBetweenCifTagsAndValuesSeparateLikeBlanks) {
  FileIO io;
  // Only the blank between this tag and its value becomes a tab.
  read_text(Reader::kCif, io, replace_all(cif_text(), "_cell_length_b ", "_cell_length_b\t"));
  EXPECT_EQ(io.cell_latt[1], 6.0);
  EXPECT_EQ(io.natoms_cif, 4);
}

// Writes op count times, one per line; the reserve makes the 6000000 bytes of a million "x,y,z"
// lines a single allocation.
std::string many_ops(size_t count, const char* op) {
  std::string ops;
  ops.reserve(count * (std::strlen(op) + 1));
  for (size_t i = 0; i < count; i++) ops.append(op).push_back('\n');
  return ops;
}

// A million identity operations copy C1 onto its own site a million times; the copies merge into
// one atom, while every operation stays listed.
TEST(BadInput, AMillionSymmetryOperationsOnOneSiteLeaveOneAtom) {
  FileIO io;
  std::string text = cif_text("0.10", "6.0", many_ops(1000000, "x,y,z"));
  // Drops O1, whose row holds the default x of 0.10, so C1 is the only site.
  text = replace_all(text, "O1 O 0.10 0.20 0.50\n", "");
  read_text(Reader::kCif, io, text);
  EXPECT_EQ(io.spacegroup_ops.size(), 1000000u);
  ASSERT_EQ(io.natoms_cif, 1);
  // Index 2 is the z of the only atom, C1's 0.30.
  EXPECT_DOUBLE_EQ(io.cif_x_s[2], 0.30);
}

TEST(BadInputDeathTest, ExpansionBeyondTheCopyLimitStopsBeforeAllocating) {
  // 10^6 operations x 26 atoms = 26 million copies, one million beyond the limit.
  std::string atoms;
  // 26 sites, C0 to C25, all at (0.1, 0.2, 0.3). 26 x 1000000 = 26000000 copies against the limit
  // of 20000000 that the message gives.
  for (int k = 0; k < 26; k++) atoms += "C" + std::to_string(k) + " C 0.1 0.2 0.3\n";
  TempDir dir;
  write_file(dir.file("c.cif"),
             replace_all(cif_text("0.10", "6.0", many_ops(1000000, "x,y,z")),
                         "C1 C 0.10 0.20 0.30\nO1 O 0.10 0.20 0.50\n", atoms));
  EXPECT_FATAL(
      {
        FileIO io;
        io.read_data_cif(dir.file("c.cif").c_str(), false);
      },
      255, "line 5012 .*1000000 operations x 26 atoms exceeds 20000000");
}

TEST(BadInputDeathTest, OperationThatLeavesTheNumberRangeStops) {
  // A translation of 10^400 is infinite as a double.
  TempDir dir;
  // "1" followed by 400 zeros. The identity comes first, so the overflowing translation is the
  // second operation.
  const std::string ops = "x,y,z\nx,y,z+1" + std::string(400, '0') + "\n";
  write_file(dir.file("c.cif"), cif_text("0.10", "6.0", ops));
  EXPECT_FATAL(
      {
        FileIO io;
        io.read_data_cif(dir.file("c.cif").c_str(), false);
      },
      255, "line 5520 .*gives a position out of range");
}

TEST(BadInputDeathTest, CartesianBeyondDoubleNamesTheFirstSuchAtomOfAManyAtomCell) {
  // 70000 atoms on a grid, two of them (40000 and 60000) far enough out that the Cartesian
  // position overflows: the first is named whatever the threads. 1e308 is a whole number of
  // cells, so the far atoms sit off the grid's y values, where no atom at x = 0 overlaps them.
  std::string atoms;
  // Grid: x takes 42 values in steps of 0.02, y the next 42, and z moves by 0.02 every 1764 = 42 x
  // 42 atoms; 70000 / 1764 takes z up to 0.78.
  for (int k = 0; k < 70000; k++) {
    // k = 39999 and 59999 are unit-cell atoms 40000 and 60000, counting from 1. Their x of 1e308
    // overflows once it is multiplied by a = 5.0, and their y is 0.01 off the grid.
    const bool far = k == 39999 || k == 59999;
    atoms += "C" + std::to_string(k) + " C " +
             (far ? std::string("1e308") : std::to_string((k % 42) * 0.02)) + " " +
             std::to_string((k / 42 % 42) * 0.02 + (far ? 0.01 : 0.0)) + " " +
             std::to_string((k / 1764) * 0.02) + "\n";
  }
  TempDir dir;
  write_file(dir.file("c.cif"),
             replace_all(cif_text("0.10", "6.0", "x,y,z\n"),
                         "C1 C 0.10 0.20 0.30\nO1 O 0.10 0.20 0.50\n", atoms));
  for (int threads : {1, 4}) {
    SCOPED_TRACE(threads);
    // Runs with 1 and with 4 worker threads must name the same atom, so a parallel scan has to
    // report the lowest index rather than whichever thread finds one first.
    limit_worker_threads(threads);
    EXPECT_FATAL(
        {
          FileIO io;
          io.read_data_cif(dir.file("c.cif").c_str(), false);
        },
        255, "line 5500 .*The Cartesian position of unit-cell atom 40000 in file");
  }
  // Comes after the loop, so later tests do not keep the thread limit of the last pass.
  limit_worker_threads(0);
}

// The V3000 reader counts block depth instead of recursing: deep nesting cannot exhaust the stack.
TEST(BadInput, DeeplyNestedV3000BlocksEndWithoutExhaustingTheStack) {
  // 200000 nested CTAB blocks, each with a COUNTS line for one atom, then one ATOM block and
  // 200000 closing lines.
  const int depth = 200000;
  std::string body = kMolV3000Head;
  for (int k = 0; k < depth; k++) body += "M  V30 BEGIN CTAB\nM  V30 COUNTS 1 0 0 0 0\n";
  body += "M  V30 BEGIN ATOM\nM  V30 1 C 0 0 0 0\nM  V30 END ATOM\n";
  for (int k = 0; k < depth; k++) body += "M  V30 END CTAB\n";
  body += "M  END\n";
  TempDir dir;
  write_file(dir.file("deep.mol"), body);
  // EXPECT_EXIT matches its pattern against standard error, so the count is printed there.
  // _exit(0) gives the expected code but does not flush stdio, which is why fflush comes before
  // it.
  EXPECT_EXIT(
      {
        CV_STDOUT_TO_STDERR();
        FileIO io;
        io.read_data_mol(dir.file("deep.mol").c_str(), 0, false);
        std::fprintf(stderr, "atoms %d\n", io.mol_natoms[0]);
        std::fflush(stderr);
        ::_exit(0);
      },
      ::testing::ExitedWithCode(0), "atoms 1");
}

}  // namespace
