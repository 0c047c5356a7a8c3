/*
 * Checks FileIO's CIF writers: the whole-structure writer in fractional or Cartesian coordinates,
 * the unit-cell writer across molecules, single atom and molecule rows, the fatal stop on an
 * unopenable path, and the block name taken from the identifier. The helpers build the expected
 * header for one fixed cell. They also mask the creation date after checking it against the local
 * date read before and after the write. set_two_atoms fills both coordinate arrays, and the
 * writer's flag selects which one is printed.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "write/cif_block_name.h"
#include "cell_fixture.h"
#include "death.h"
#include "fileio.h"
#include "temp_dir.h"
#include "text_lines.h"

using namespace durezuzir;

namespace {

// The tag and its padding take 34 characters, so the value starts in column 35, which is the
// column HeaderTagsPutValuesInColumn35 checks on every valued header line.
const char* const kDateTag = "_audit_creation_date              ";

std::string local_date() {
  const std::time_t now = std::time(nullptr);
  const std::tm* t = std::localtime(&now);
  char buf[32];
  // tm_year counts from 1900 and tm_mon from zero, so this builds the year-month-day form that the
  // date line is compared against.
  std::snprintf(buf, sizeof buf, "%4d-%02d-%02d", t->tm_year + 1900, t->tm_mon + 1, t->tm_mday);
  return buf;
}

// Header expected for a 10/11/12 cell with angles 90/95.5/120, the date line masked.
std::string expected_header(const std::string& name, const char* coord_kind) {
  // coord_kind is "fract" or "Cartn", and it only changes the three coordinate tags; name is the
  // block name that follows "data_".
  const std::string k(coord_kind);
  const std::string coords =
      "_atom_site_" + k + "_x\n_atom_site_" + k + "_y\n_atom_site_" + k + "_z\n";
  return "data_" + name + "\n" + kDateTag + "DATE\n" +
         "_audit_creation_method            'CIRVA'\n"
         "_symmetry_space_group_name_H-M    'P1'\n"
         "_symmetry_Int_Tables_number       1\n"
         "_symmetry_cell_setting            triclinic\n"
         "loop_\n"
         "_symmetry_equiv_pos_as_xyz\n"
         "  x,y,z\n"
         "_cell_length_a                    10.0000\n"
         "_cell_length_b                    11.0000\n"
         "_cell_length_c                    12.0000\n"
         "_cell_angle_alpha                 90.0000\n"
         "_cell_angle_beta                  95.5000\n"
         "_cell_angle_gamma                 120.0000\n"
         "loop_\n"
         "_atom_site_label\n"
         "_atom_site_type_symbol\n" +
         coords +
         "_atom_site_U_iso_or_equiv\n"
         "_atom_site_adp_type\n"
         "_atom_site_occupancy\n";
}

// Replaces the value of the creation-date line by DATE after checking it is the local date
// (taken before and after writing, so a run across midnight still passes).
std::string mask_date(const std::string& text, const std::string& before,
                      const std::string& after) {
  const size_t tag = text.find(kDateTag);
  // With no date tag the text is returned unchanged, so the header comparison that follows fails
  // instead of this check.
  if (tag == std::string::npos) return text;
  const size_t start = tag + std::string(kDateTag).size();
  const size_t end = text.find('\n', start);
  const std::string date = text.substr(start, end - start);
  EXPECT_TRUE(date == before || date == after) << date;
  return text.substr(0, start) + "DATE" + text.substr(end);
}

// Carbon at (0.5, 0.25, -0.125) and chlorine, fractional and Cartesian.
void set_two_atoms(FileIO& io) {
  set_cell(io, 10, 11, 12, 90, 95.5, 120);
  // cif_x_s holds the fractional coordinates, which write_data_cif prints when its flag is true,
  // and cif_x holds the Cartesian ones used when the flag is false. A fractional 1.05 is printed
  // as it stands, not wrapped into the cell.
  io.natoms_cif = 2;
  io.cif_atypes = {6, 17};
  io.cif_x_s = {0.5, 0.25, -0.125, 0.75, 1.05, -0.1};
  io.cif_x = {1.5, -2.25, 10.0, 1000.0, -100.0, 3.0};
}

// A label is the element symbol plus the atom number, left-justified in five columns, then the
// symbol right-justified in two columns, three coordinates in "%10.6f", and the fixed
// displacement, type and occupancy fields.
const char* const kRowC1 = "C1     C   0.500000   0.250000  -0.125000  0.00000  Uiso   1.00\n";
const char* const kRowCl2 = "Cl2   Cl   0.750000   1.050000  -0.100000  0.00000  Uiso   1.00\n";

}  // namespace

TEST(CifWriter, WholeStructureFractionalHeaderAndRows) {
  TempDir dir;
  FileIO io;
  set_two_atoms(io);
  const std::string path = dir.file("out.cif");
  const std::string before = local_date();
  io.write_data_cif(path.c_str(), true);
  const std::string after = local_date();
  // With no identifier set, the block name falls back to "cirva".
  EXPECT_EQ(mask_date(read_file(path), before, after),
            expected_header("cirva", "fract") + kRowC1 + kRowCl2);
}

TEST(CifWriter, CartesianOutputChangesOnlyTagsAndCoordinates) {
  TempDir dir;
  FileIO io;
  set_two_atoms(io);
  io.identifier = "form I";
  const std::string path = dir.file("out.cif");
  const std::string before = local_date();
  io.write_data_cif(path.c_str(), false);
  const std::string after = local_date();
  // The row of a coordinate needing more than ten characters widens, and moves the rest right.
  EXPECT_EQ(mask_date(read_file(path), before, after),
            expected_header("form_I", "Cartn") +
                "C1     C   1.500000  -2.250000  10.000000  0.00000  Uiso   1.00\n"
                "Cl2   Cl 1000.000000 -100.000000   3.000000  0.00000  Uiso   1.00\n");
}

TEST(CifWriter, HeaderTagsPutValuesInColumn35) {
  TempDir dir;
  FileIO io;
  set_cell(io, 10, 11, 12, 90, 95.5, 120);
  io.natoms_cif = 0;
  const std::string path = dir.file("empty.cif");
  io.write_data_cif(path.c_str(), true);
  int padded = 0;
  for (const std::string& line : lines_of(read_file(path))) {
    // The loop_ lines, the symmetry operator line and the atom_site tags carry no value in column
    // 35. With zero atoms there are no rows either, so only the header lines with values are
    // counted.
    if (line.size() > 34 && line[0] == '_' && line[33] == ' ' && line[34] != ' ') padded++;
  }
  EXPECT_EQ(padded, 11);  // date, method, three symmetry lines, six cell lines
}

TEST(CifWriter, EmptyStructureEndsWithTheOccupancyTag) {
  TempDir dir;
  FileIO io;
  set_cell(io, 10, 11, 12, 90, 95.5, 120);
  io.natoms_cif = 0;
  const std::string before = local_date();
  io.write_data_cif(dir.file("a.cif").c_str(), true);
  // Zero molecules with null arrays must still give the full header and no rows.
  io.write_unitcell_cif(dir.file("b.cif").c_str(), 0, nullptr, nullptr, nullptr);
  const std::string after = local_date();
  EXPECT_EQ(mask_date(read_file(dir.file("a.cif")), before, after),
            expected_header("cirva", "fract"));
  EXPECT_EQ(mask_date(read_file(dir.file("b.cif")), before, after),
            expected_header("cirva", "fract"));
}

TEST(CifWriter, UnitCellNumbersLabelsAcrossMolecules) {
  TempDir dir;
  FileIO io;
  set_cell(io, 10, 11, 12, 90, 95.5, 120);
  // The empty middle molecule adds no row and does not advance the numbering, so the atoms are
  // labelled 1 to 5 across the molecules: C1, O2, H3, then Cl4, N5.
  std::vector<std::vector<int>> atypes = {{6, 8, 1}, {}, {17, 7}};
  std::vector<std::vector<double>> x = {
      {0.1, 0.2, 0.3, -0.1, 0.5, 0.5, 1.05, 0, 0}, {}, {0.9, 0.8, 0.7, 0.25, 0.5, 0.75}};
  int natoms[3] = {3, 0, 2};
  int* atype_ptrs[3] = {atypes[0].data(), atypes[1].data(), atypes[2].data()};
  double* x_ptrs[3] = {x[0].data(), x[1].data(), x[2].data()};
  const std::string path = dir.file("cell.cif");
  const std::string before = local_date();
  io.write_unitcell_cif(path.c_str(), 3, natoms, atype_ptrs, x_ptrs);
  const std::string after = local_date();
  EXPECT_EQ(mask_date(read_file(path), before, after),
            expected_header("cirva", "fract") +
                "C1     C   0.100000   0.200000   0.300000  0.00000  Uiso   1.00\n"
                "O2     O  -0.100000   0.500000   0.500000  0.00000  Uiso   1.00\n"
                "H3     H   1.050000   0.000000   0.000000  0.00000  Uiso   1.00\n"
                "Cl4   Cl   0.900000   0.800000   0.700000  0.00000  Uiso   1.00\n"
                "N5     N   0.250000   0.500000   0.750000  0.00000  Uiso   1.00\n");
}

TEST(CifWriter, LongLabelsAreWrittenWhole) {
  TempDir dir;
  FileIO io;
  const std::string path = dir.file("rows.txt");
  FILE* fp = std::fopen(path.c_str(), "w");
  ASSERT_NE(fp, nullptr);
  const double xyz[3] = {0, 0, 0};
  // "C10000" and "Cl1000" have six characters, one more than the label field, so they are written
  // whole and push the rest of the row right by one.
  io.write_cif_atom_row(fp, 9999, 6, xyz);
  io.write_cif_atom_row(fp, 10000, 6, xyz);
  io.write_cif_atom_row(fp, 1000, 17, xyz);
  std::fclose(fp);
  EXPECT_EQ(read_file(path),
            "C9999  C   0.000000   0.000000   0.000000  0.00000  Uiso   1.00\n"
            "C10000  C   0.000000   0.000000   0.000000  0.00000  Uiso   1.00\n"
            "Cl1000 Cl   0.000000   0.000000   0.000000  0.00000  Uiso   1.00\n");
}

TEST(CifWriter, MoleculeRowsShiftDivideAndContinueNumbering) {
  TempDir dir;
  FileIO io;
  const std::string path = dir.file("mol.txt");
  FILE* fp = std::fopen(path.c_str(), "w");
  ASSERT_NE(fp, nullptr);
  int atypes[2] = {6, 17};
  double x[6] = {0.2, 0.0, -1.0, 1.0, 3.0, 0.5};
  double no_shift[3] = {0, 0, 0};
  double shift[3] = {1.0, -0.5, 0.25};
  // Labels number on from the offset passed in, so 10 gives C11 and Cl12. Each coordinate comes
  // out as (x + shift + 1) / divisor: with no shift and a divisor of 2, the value 0.2 gives 0.6;
  // with shift 1 and a divisor of 4, the value 1.0 gives 0.75. The last argument is printed as an
  // integer at the end of the row.
  io.write_cif_mol_one(fp, 10, 2, atypes, x, no_shift, 2.0, 7);
  io.write_cif_mol_one(fp, 0, 1, atypes + 1, x + 3, shift, 4.0, -1);
  // The row writers leave the stream open, so later writes to it still land after the rows.
  std::fputs("still open\n", fp);
  std::fclose(fp);
  EXPECT_EQ(read_file(path),
            "C11     C   0.600000   0.500000   0.000000  7\n"
            "Cl12   Cl   1.000000   2.000000   0.750000  7\n"
            "Cl1    Cl   0.750000   0.875000   0.437500  -1\n"
            "still open\n");
}

TEST(CifWriterDeathTest, UnopenableFileStopsAtTheWritersPlace) {
  TempDir dir;
  const std::string path = dir.file("missing_folder/out.cif");
  FileIO io;
  io.natoms_cif = 0;
  // The message names the writer's source place, and it differs between the two writers, so each
  // expectation checks which open failed. The process exits with status 255.
  EXPECT_FATAL(
      io.write_data_cif(path.c_str(), true), 255,
      "ERROR  durezuzir : fileio : line 3841 : \nFailed to open output file " + path + "\n");
  EXPECT_FATAL(
      io.write_unitcell_cif(path.c_str(), 0, nullptr, nullptr, nullptr), 255,
      "ERROR  durezuzir : fileio : line 1136 : \nFailed to open output file " + path + "\n");
}

TEST(CifBlockName, BytesOutsidePrintableAsciiBecomeUnderscoresAndAnEmptyNameTheDefault) {
  struct Case {
    std::string identifier;
    std::string block_name;
  };
  // Only the bytes from "!" to "~" are kept. Space and tab are replaced, so "   " gives "___" and
  // not the default. An empty name, or one whose first byte is NUL, gives "cirva".
  const Case cases[] = {
      {"urea", "urea"},
      {"Silver Assembly", "Silver_Assembly"},
      {" lead and trail ", "_lead_and_trail_"},
      {"a\tb\nc\vd\fe\rf", "a_b_c_d_e_f"},
      {"two  blanks", "two__blanks"},
      {"   ", "___"},
      {"", "cirva"},
      // Printed with "%s", a name ends at its first NUL.
      {std::string("cut\0here", 8), "cut"},
      {std::string("\0rest", 5), "cirva"},
      // Every byte outside printable ASCII: each byte of a UTF-8 letter, a Latin-1 no-break
      // space, control characters and DEL; the printable ends "!" and "~" stay.
      {"caf\xc3\xa9\xa0x", "caf___x"},
      {"\xce\xb1-quartz", "__-quartz"},
      {"bell\x07" "esc\x1b\x7f\x01", "bell_esc___"},
      {"!edge~", "!edge~"},
      {"under_score-and.dot'quote", "under_score-and.dot'quote"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.identifier);
    EXPECT_EQ(cif_block_name(c.identifier), c.block_name);
  }
}

TEST(CifBlockName, EveryCifWriterWritesItAndTheIdentifierStays) {
  TempDir dir;
  FileIO io;
  set_two_atoms(io);
  // The tab and both spaces become underscores, which gives "Silver_Assembly_(form_II)".
  const std::string identifier = "Silver Assembly\t(form II)";
  io.identifier = identifier;
  int natoms[1] = {1};
  int atypes[1] = {6};
  double x[3] = {0.25, 0.5, 0.75};
  int* atype_rows[1] = {atypes};
  double* x_rows[1] = {x};
  io.write_data_cif(dir.file("data.cif").c_str(), true);
  io.write_data_cif(dir.file("cartn.cif").c_str(), false);
  io.write_unitcell_cif(dir.file("cell.cif").c_str(), 1, natoms, atype_rows, x_rows);
  // The supercell writer, here repeating the cell twice along the first axis, must use the same
  // block name as the other three writers.
  io.write_supercell_cif(dir.file("super.cif").c_str(), 1, natoms, atype_rows, x_rows, 2, 1, 1);
  for (const char* name : {"data.cif", "cartn.cif", "cell.cif", "super.cif"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(lines_of(read_file(dir.file(name))).at(0), "data_Silver_Assembly_(form_II)");
  }
  // Building the block name must leave both the stored identifier and the getter's string
  // unchanged, tab and spaces included.
  EXPECT_EQ(io.identifier, identifier);
  EXPECT_STREQ(io.get_identifier(), identifier.c_str());
}
