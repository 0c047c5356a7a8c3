#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "death.h"
#include "fileio.h"
#include "temp_dir.h"
#include "text_columns.h"
#include "util/parallel.h"
#include "util/trim.h"

using namespace durezuzir;

namespace {

std::string fixture(const std::string& name) { return std::string(CV_TEST_DATA) + "/" + name; }

// Cell lines of an orthorhombic 10 x 11 x 12 angstrom cell.
const std::string kCell =
    "_cell_length_a 10\n_cell_length_b 11\n_cell_length_c 12\n"
    "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n";
const std::string kIdentityLoop = "loop_\n_symmetry_equiv_pos_as_xyz\nx,y,z\n\n";
const std::string kAtomTags =
    "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
    "_atom_site_fract_z\n";
const std::string kOneAtom = kAtomTags + "C1 C 0.1 0.2 0.3\n";

// A CIF text in a temporary file that lives as long as the object.
class CifFile {
 public:
  explicit CifFile(const std::string& text) : path_(dir_.file("in.cif")) {
    write_file(path_, text);
  }
  const char* path() const { return path_.c_str(); }

 private:
  TempDir dir_;
  std::string path_;
};

void read_text(FileIO& io, const std::string& text, bool verbose = false) {
  CifFile file(text);
  io.read_data_cif(file.path(), verbose);
}

}  // namespace

TEST(ReadCifTest, HeaderLinesSetIdentifierNamesAndNumber) {
  struct Case {
    std::string text;
    std::string identifier, chemical_name, spacegroup_name;
    int spacegroup_number;
  } cases[] = {
      {"data_abc\n_chemical_name_common ?\n", "?", "?", "", -1},
      {"data_abc\n_chemical_name_common 'form I'\n", "form I", "form I", "", -1},
      // A block line starts afresh: the name of the block before it is dropped.
      {"_chemical_name_common \"x  y\" \ndata_later\n", "later", "", "", -1},
      {"data_later\n_chemical_name_common \"x  y\" \n", "x  y", "x  y", "", -1},
      {"DATA_X\n", "X", "", "", -1},
      {"data_\n", "", "", "", -1},
      {"_symmetry_space_group_name_H-M 'P 21/c'\n_space_group_IT_number 14\n", "cirva", "",
       "'P 21/c'", 14},
      {"_space_group_name_H-M_alt   C2/c  \n_space_group_IT_number ?\n", "cirva", "", "C2/c", 0},
      {"_symmetry_space_group_name_H-M_alt P1\n_space_group_IT_number 2(1)\n", "cirva", "", "P1",
       2},
      // A tab separates a tag from its value as a blank does.
      {"data_t\n_chemical_name_common\t'form I'\n_symmetry_space_group_name_H-M\t'P 21/c'\n"
       "_space_group_IT_number\t14\n",
       "form I", "form I", "'P 21/c'", 14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    FileIO io;
    read_text(io, c.text + kCell + kAtomTags);
    EXPECT_EQ(io.identifier, c.identifier);
    EXPECT_EQ(io.chemical_name, c.chemical_name);
    EXPECT_EQ(io.spacegroup_name, c.spacegroup_name);
    EXPECT_EQ(io.spacegroup_number, c.spacegroup_number);
    EXPECT_TRUE(io.bcif_loaded);
    EXPECT_EQ(io.natoms_cif, 0);
  }
}

TEST(ReadCifTest, CellValuesTakeTheLeadingNumberAndBuildTheLattice) {
  FileIO io;
  read_text(io,
            "_cell_length_a 7.5(2)\n_cell_length_b    11.25\n_cell_length_c 12e0\n"
            "_cell_angle_alpha 90.0(0)\n_cell_angle_beta 100.5\n_cell_angle_gamma 90\n" +
                kAtomTags);
  const double expected[6] = {7.5, 11.25, 12, 90, 100.5, 90};
  for (int i = 0; i < 6; i++) EXPECT_EQ(io.cell_latt[i], expected[i]) << i;
  EXPECT_EQ(io.latt3x3[0][0], 7.5);
  EXPECT_EQ(io.latt3x3[1][0], 0.0);
  EXPECT_EQ(io.latt3x3_inv[0][0], 1 / 7.5);
}

TEST(ReadCifTest, SymmetryLoopLayouts) {
  const std::vector<std::string> pair = {"x,y,z", "-x,-y,-z"};
  struct Case {
    std::string loop;
    std::vector<std::string> ops;
  } cases[] = {
      // Rows then an empty line.
      {"loop_\n_symmetry_equiv_pos_as_xyz\n'x, y, z'\n'-x, -y, -z'\n\n", pair},
      // Rows followed directly by the atom-site loop.
      {"loop_\n_symmetry_equiv_pos_as_xyz\n'x, y, z'\n'-x, -y, -z'\n", pair},
      // Identifier column before the operation.
      {"loop_\n_symmetry_equiv_pos_site_id\n_symmetry_equiv_pos_as_xyz\n1 x,y,z\n"
       "2 -x,1/2+y,1/2-z\n",
       {"x,y,z", "-x,1/2+y,1/2-z"}},
      {"loop_\n_space_group_symop_id\n_space_group_symop_operation_xyz\n1 'x, y, z'\n"
       "-1 '-x, -y, -z'\n",
       pair},
      // Comment lines among the rows are no operations.
      {"loop_\n_space_group_symop_operation_xyz\n# first\nx,y,z\n#second\n-x,-y,-z\n", pair},
      // Rows that begin with an identifier under the operation tag alone keep it.
      {"loop_\n_symmetry_equiv_pos_as_xyz\n1 x,y,z\n\n", {"1x,y,z"}},
      // An identifier tag before something else: the loop is passed over.
      {"loop_\n_symmetry_equiv_pos_site_id\n_publ_author_name\n1 x,y,z\n\n" + kIdentityLoop,
       {"x,y,z"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.loop);
    FileIO io;
    read_text(io, "data_t\n" + kCell + c.loop + kOneAtom);
    EXPECT_EQ(io.spacegroup_ops, c.ops);
    EXPECT_EQ(texts_of(io.cif_atoms.label), std::vector<std::string>{"C1"});
  }
}

TEST(ReadCifTest, TagLineRightAfterSymmetryRowsIsRead) {
  FileIO io;
  read_text(io,
            "loop_\n_symmetry_equiv_pos_site_id\n_symmetry_equiv_pos_as_xyz\n1 x,y,z\n"
            "2 -x,1/2+y,1/2-z\n_cell_length_a 8.5\n_cell_length_b 11\n_cell_length_c 12\n"
            "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n" +
                kOneAtom);
  EXPECT_EQ(io.spacegroup_ops, (std::vector<std::string>{"x,y,z", "-x,1/2+y,1/2-z"}));
  EXPECT_EQ(io.cell_latt[0], 8.5);
  EXPECT_EQ(io.natoms_cif, 2);
}

TEST(ReadCifTest, AtomLoopLayoutsAndTextFields) {
  struct Case {
    std::string body;
    std::vector<std::string> labels;
    std::vector<std::string> fract_x;
  } cases[] = {
      // A label column listed twice: the later one counts.
      {kAtomTags + "_atom_site_label\nA1 C 0.1 0.2 0.3 B1\n", {"B1"}, {"0.1"}},
      // Other columns around the five, values with uncertainties, quotes kept.
      {"loop_\n_atom_site_U_iso_or_equiv\n_atom_site_label\n_atom_site_type_symbol\n"
       "_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n_atom_site_occupancy\n"
       "0.05 'C1' C 0.1234(5) 0.2 0.3 1\n0.05 O1 O 0.3 0.2 0.3 1\n",
       {"'C1'", "O1"},
       {"0.1234(5)", "0.3"}},
      // A text field hides loops and tags, up to a closing ";" in the first column.
      {";\nloop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n"
       "_atom_site_fract_y\n_atom_site_fract_z\nX1 C 0.5 0.5 0.5\n ;\nstill text\n;\n" +
           kOneAtom,
       {"C1"},
       {"0.1"}},
      // An unrecognised loop passes through the line loop.
      {"loop_\n_publ_author_name\n'Smith, J.'\n'Doe, A.'\n\n" + kOneAtom, {"C1"}, {"0.1"}},
      // An incomplete atom-site loop before the complete one is passed over.
      {"loop_\n_atom_site_aniso_label\n_atom_site_aniso_U_11\nC9 0.01\n\n" + kOneAtom,
       {"C1"},
       {"0.1"}},
      // Nothing after the rows is read: not a bond loop, not a second block.
      {kOneAtom + "\nloop_\n_geom_bond_atom_site_label_1\n_geom_bond_atom_site_label_2\n"
                  "_geom_bond_distance\n_geom_bond_site_symmetry_2\n_ccdc_geom_bond_type\n"
                  "C1 C1 1.0 . S\ndata_other\n",
       {"C1"},
       {"0.1"}},
      {kOneAtom + "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n"
                  "_atom_site_fract_y\n_atom_site_fract_z\nN1 N 0.5 0.5 0.5\n",
       {"C1"},
       {"0.1"}},
      // A tag list that ends the file is a loop with no rows.
      {kAtomTags, {}, {}},
      // Comment lines before the first row are passed over.
      {kAtomTags + "# first row\n#\nC1 C 0.1 0.2 0.3\n", {"C1"}, {"0.1"}},
      // A comment after the values of a row is no value.
      {kAtomTags + "C1 C 0.1 0.2 0.3 # C-C 1.54\nO1 O 0.4 0.2 0.3 #\n", {"C1", "O1"},
       {"0.1", "0.4"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    FileIO io;
    read_text(io, "data_t\n" + kCell + kIdentityLoop + c.body);
    EXPECT_EQ(texts_of(io.cif_atoms.label), c.labels);
    EXPECT_EQ(texts_of(io.cif_atoms.fract_x), c.fract_x);
    EXPECT_EQ(io.cif_atoms.type_symbol.size(), c.labels.size());
    EXPECT_EQ(io.cif_atoms.fract_z.size(), c.labels.size());
    EXPECT_TRUE(io.cif_bonds.label_1.empty());
    EXPECT_EQ(io.identifier, "t");
  }
}

TEST(ReadCifTest, TypeSymbolsGiveElementsAndTextsGiveCoordinates) {
  FileIO io;
  read_text(io,
            kCell + kIdentityLoop + kAtomTags +
                "Fe1 Fe3+ 0.1234(5) 0.1 0.1\nCl1 Cl1 0.5 0.1 0.1\nC1 C1 0.1 0.5 0.1\n"
                "O1 O2- 0.1 0.1 0.5\nN1 N+ 1/2 1/4 2/3\nCA1 CA 0.9 0.5 0.1\nc1 c 0.5 0.9 0.1\n");
  EXPECT_EQ(io.cif_atypes, (std::vector<int>{26, 17, 6, 8, 7, 20, 6}));
  ASSERT_EQ(io.natoms_cif, 7);
  EXPECT_EQ(io.cif_x_s[0], 0.1234);
  EXPECT_EQ(io.cif_x_s[3], 0.5);
  EXPECT_EQ(io.cif_x_s[7], 0.5);
  // Fractions of two integers, as older files give special positions.
  EXPECT_EQ(io.cif_x_s[12], 0.5);
  EXPECT_EQ(io.cif_x_s[13], 0.25);
  EXPECT_EQ(io.cif_x_s[14], 2.0 / 3.0);
  for (int i = 0; i < io.natoms_cif; i++) {
    const double* f = &io.cif_x_s[3 * i];
    for (int r = 0; r < 3; r++) {
      const double m0 = io.latt3x3[r][0], m1 = io.latt3x3[r][1], m2 = io.latt3x3[r][2];
      EXPECT_EQ(io.cif_x[3 * i + r], (m0 * f[0] + m1 * f[1]) + m2 * f[2]) << i << " " << r;
    }
  }
  EXPECT_TRUE(io.cif_bond_radius.empty());
}

TEST(ReadCifTest, BondLoops) {
  struct Case {
    std::string bonds;
    std::vector<std::string> label_2;
  } cases[] = {
      {"loop_\n_geom_bond_distance\n_geom_bond_atom_site_label_1\n_geom_bond_atom_site_label_2\n"
       "_geom_bond_site_symmetry_2\n_ccdc_geom_bond_type\n1.2(1) C1 O1 . D\n# c\n1.3 C1 N1 1_555 "
       "S\n"
       "\n",
       {"O1", "N1"}},
      // A loop led by the first label tag counts as an atom-site loop by its name and is passed
      // over, as it lacks the atom columns.
      {"loop_\n_geom_bond_atom_site_label_1\n_geom_bond_atom_site_label_2\n_geom_bond_distance\n"
       "_geom_bond_site_symmetry_2\n_ccdc_geom_bond_type\nC1 O1 1.2(1) . D\n\n",
       {}},
      // Rows ended by a tag line, which is read.
      {"loop_\n_ccdc_geom_bond_type\n_geom_bond_atom_site_label_1\n_geom_bond_atom_site_label_2\n"
       "_geom_bond_distance\n_geom_bond_site_symmetry_2\nD C1 O1 1.2 .\n_cell_length_a 10\n",
       {"O1"}},
      // Without the bond-type column the loop is passed over.
      {"loop_\n_geom_bond_atom_site_label_1\n_geom_bond_atom_site_label_2\n_geom_bond_distance\n"
       "_geom_bond_site_symmetry_2\nC1 O1 1.2 .\n\n",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bonds);
    FileIO io;
    read_text(io, kCell + kIdentityLoop + c.bonds + kOneAtom);
    EXPECT_EQ(texts_of(io.cif_bonds.label_2), c.label_2);
    EXPECT_EQ(io.cif_bonds.label_1.size(), c.label_2.size());
    EXPECT_EQ(io.cif_bonds.bond_type.size(), c.label_2.size());
    EXPECT_EQ(io.cif_atoms.label.size(), 1u);
  }
}

namespace {

// A block with a name, a space group, a cell, two operations and a bond, but no atoms.
const std::string kBlockWithoutAtoms =
    "data_first\n_chemical_name_common first\n_space_group_IT_number 2\n"
    "_symmetry_space_group_name_H-M 'P -1'\n" +
    kCell + "loop_\n_symmetry_equiv_pos_as_xyz\nx,y,z\n-x,-y,-z\n\n" +
    "loop_\n_geom_bond_distance\n_geom_bond_atom_site_label_1\n_geom_bond_atom_site_label_2\n"
    "_geom_bond_site_symmetry_2\n_ccdc_geom_bond_type\n1.2 C9 O9 . S\n\n";

}  // namespace

// A data block line before the atoms starts afresh: cell, operations, names, space group and
// bonds are those of the block that holds the atoms, never mixed with an earlier block's.
TEST(ReadCifTest, BlockThatHoldsTheAtomsGivesEverything) {
  FileIO io;
  read_text(io, kBlockWithoutAtoms +
                    "data_second\n_cell_length_a 5\n_cell_length_b 6\n_cell_length_c 7\n"
                    "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n" +
                    kIdentityLoop + kOneAtom);
  EXPECT_EQ(io.identifier, "second");
  EXPECT_EQ(io.chemical_name, "");
  EXPECT_EQ(io.spacegroup_number, -1);
  EXPECT_EQ(io.spacegroup_name, "");
  EXPECT_EQ(io.spacegroup_ops, std::vector<std::string>{"x,y,z"});
  const double cell[6] = {5, 6, 7, 90, 90, 90};
  for (int i = 0; i < 6; i++) EXPECT_EQ(io.cell_latt[i], cell[i]) << i;
  EXPECT_TRUE(io.cif_bonds.label_1.empty());
  EXPECT_EQ(io.natoms_cif, 1);
}

TEST(ReadCifTest, RealFileLayoutsReadTheAtoms) {
  struct Case {
    const char* file;
    size_t nops;
    std::vector<std::string> labels;
    size_t nbonds;
  } cases[] = {
      {"cif_atoms_after_symops.cif", 2, {"C1", "O1"}, 0},
      {"cif_symop_id_loop.cif", 2, {"C1", "O1"}, 0},
      {"cif_atom_rows_comment_end.cif", 1, {"C1", "O1"}, 0},
      {"cif_atom_rows_then_tag.cif", 1, {"C1", "O1"}, 0},
      {"cif_bonds_then_empty_line.cif", 1, {"C1", "O1"}, 1},
      // Carriage returns inside a text field are its own text.
      {"cif_cr_inside_text_field.cif", 2, {"C1", "O1"}, 0},
      // Tabs between tags and values, and between identifier and operation.
      {"cif_tab_between_tag_and_value.cif", 2, {"C1", "O1"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    FileIO io;
    io.read_data_cif(fixture(c.file).c_str(), false);
    EXPECT_EQ(io.spacegroup_ops.size(), c.nops);
    EXPECT_EQ(texts_of(io.cif_atoms.label), c.labels);
    EXPECT_EQ(io.cif_bonds.label_1.size(), c.nbonds);
    EXPECT_EQ(io.natoms_cif, static_cast<int>(c.nops * c.labels.size()));
    EXPECT_EQ(io.cell_latt[1], 11.0);
  }
}

TEST(ReadCifTest, TabSeparatesTagsFromValues) {
  FileIO io;
  io.read_data_cif(fixture("cif_tab_between_tag_and_value.cif").c_str(), false);
  const double expected[6] = {10, 11, 12, 90, 90, 90};
  for (int i = 0; i < 6; i++) EXPECT_EQ(io.cell_latt[i], expected[i]) << i;
  EXPECT_EQ(io.spacegroup_name, "'P -1'");
  EXPECT_EQ(io.spacegroup_ops, (std::vector<std::string>{"x,y,z", "-x,-y,-z"}));
}

TEST(ReadCifTest, ExpandsAndSeparatesTheUnitCell) {
  FileIO io;
  const std::string path = fixture("cif_atoms_after_symops.cif");
  io.read_data_cif(path.c_str(), false);
  EXPECT_EQ(io.crystal_file, path);
  EXPECT_EQ(io.identifier, "after_symops");
  EXPECT_EQ(io.spacegroup_name, "'P -1'");
  EXPECT_EQ(io.spacegroup_ops, (std::vector<std::string>{"x,y,z", "-x,-y,-z"}));
  ASSERT_EQ(io.natoms_cif, 4);
  EXPECT_EQ(io.cif_atypes, (std::vector<int>{6, 8, 6, 8}));
  EXPECT_EQ(io.cif_x_s[6], -0.1 + 1.0);
  EXPECT_EQ(io.cif_x_s[9], -0.2 + 1.0);
  EXPECT_EQ(io.cif_x.size(), 12u);
  EXPECT_EQ(io.ucell_mol_natoms, (std::vector<int>{2, 2}));
  EXPECT_EQ(io.ucell_mol_atoms, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_TRUE(io.cif_bond_radius.empty());
  EXPECT_TRUE(io.bcif_loaded);
}

TEST(ReadCifTest, VerboseLines) {
  FileIO io;
  const std::string path = fixture("cif_atoms_after_symops.cif");
  testing::internal::CaptureStdout();
  io.read_data_cif(path.c_str(), true);
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string head = "Reading crystal file \"" + path +
                           "\"... \n"
                           "  Identifier: after_symops\n"
                           "  Spacegroup name: 'P -1'\n"
                           "  Spacegroup operations: \n"
                           "    x,y,z\n"
                           "    -x,-y,-z\n"
                           "  Cell lattice a = 10\n"
                           "  Cell lattice b = 11\n"
                           "  Cell lattice c = 12\n"
                           "  Cell lattice alpha = 90\n"
                           "  Cell lattice beta  = 90\n"
                           "  Cell lattice gamma = 90\n"
                           "  natoms_cif = 2\n"
                           "  First atom: C1 C 0.1 0.1 0.1\n"
                           "  ...\n"
                           "  Last  atom: O1 O 0.2 0.1 0.1\n";
  EXPECT_EQ(out.substr(0, head.size()), head);
  const std::string tail = "Crystal file " + path + " parsing done.\n";
  ASSERT_GE(out.size(), tail.size());
  EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
}

TEST(ReadCifTest, VerboseWithoutAtomsShowsNoFirstOrLastAtom) {
  FileIO io;
  CifFile file(
      "data_empty\n_cell_length_a 10.5\n_cell_length_b 11\n_cell_length_c 12\n"
      "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 120\n" +
      kAtomTags);
  testing::internal::CaptureStdout();
  io.read_data_cif(file.path(), true);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("  Spacegroup operations: \n  Cell lattice a = 10.5\n"), std::string::npos);
  EXPECT_NE(out.find("  Cell lattice gamma = 120\n  natoms_cif = 0\n  ...\n"), std::string::npos);
  EXPECT_EQ(out.find("atom:"), std::string::npos);
  EXPECT_EQ(io.natoms_cif, 0);
}

TEST(ReadCifDeathTest, FatalPlaces) {
  const std::string atoms = kCell + kIdentityLoop + kAtomTags;
  const std::string bond_tags =
      "loop_\n_geom_bond_distance\n_geom_bond_atom_site_label_1\n_geom_bond_atom_site_label_2\n"
      "_geom_bond_site_symmetry_2\n_ccdc_geom_bond_type\n";
  struct Case {
    std::string text;
    int status;
    std::string regex;
  } cases[] = {
      {atoms + "C1 C 0.1 0.1\n", 255,
       "line 2165 : \nNot enough columns: C1 C 0.1 0.1\nAt least 5 columns are expected!"},
      // Five tokens, but the z column is the sixth.
      {kCell + kIdentityLoop +
           "loop_\n_atom_site_label\n_atom_site_occupancy\n_atom_site_type_symbol\n"
           "_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\nC1 1 C 0.1 0.1\n",
       255, "line 2165 : \nNot enough columns: C1 1 C 0.1 0.1\n"},
      {kCell + kIdentityLoop + bond_tags + "1.2 C1 O1\n" + kOneAtom, 255,
       "line 2394 : \nNot enough columns: 1.2 C1 O1\nAt least 5 columns are expected!"},
      // Five tokens, but the bond type is the sixth column.
      {kCell + kIdentityLoop +
           "loop_\n_geom_bond_distance\n_geom_bond_atom_site_label_1\n_geom_bond_atom_site_label_"
           "2\n"
           "_geom_bond_publ_flag\n_geom_bond_site_symmetry_2\n_ccdc_geom_bond_type\n1.2 C1 O1 yes "
           ".\n" +
           kOneAtom,
       255, "line 2394 : \nNot enough columns: 1.2 C1 O1 yes .\n"},
      {kCell + kIdentityLoop +
           "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_Cartn_x\n"
           "_atom_site_Cartn_y\n_atom_site_Cartn_z\nC1 C 1 1 1\n",
       255, "line 5101 : \nAtom-site loop without _atom_site_fract_x in file \"[^\"]*/in.cif\"\n"},
      {"_CELL_LENGTH_A 10\n" + kCell.substr(kCell.find("_cell_length_b")) + kOneAtom, 255,
       "line 5102 : \nCell parameter _cell_length_a not given in file \"[^\"]*/in.cif\"\n"},
      // Values beyond the loop's tags: several atoms on one line, or a row that spills over.
      {atoms + "C1 C 0.1 0.2 0.3 O1 O 0.2 0.2 0.3 N1 N 0.3 0.2 0.3\n", 255,
       "line 5108 : \nAtom-site row at line 17 of file \"[^\"]*/in.cif\" holds more values than "
       "the loop's 5 tags \\(one row per line\\): C1 C 0.1 0.2 0.3 O1 O 0.2 0.2 0.3 N1 N 0.3 "
       "0.2 0.3\n"},
      {atoms + "C1 C 0.1 0.2 0.3\nO1 O 0.2 0.2 0.3 1\n", 255,
       "line 5108 : \nAtom-site row at line 18 of file .* 5 tags .*: O1 O 0.2 0.2 0.3 1\n"},
      // A coordinate that is no number would put the atom at 0.
      {atoms + "C1 C 0.1 0.1 0.1\nO1 O ? 0.1 0.1\n", 255,
       "line 5107 : \nFractional coordinate x \"\\?\" of atom O1 in file \"[^\"]*/in.cif\" is not "
       "a number: a decimal such as 0.1234\\(5\\) or a fraction such as 1/4 is expected\n"},
      {atoms + "O1 O 0.1 0.1 0x1p-3\n", 255, "line 5107 : \nFractional coordinate z \"0x1p-3\""},
      {atoms + "O1 O 0.1 1/0 0.1\n", 255, "line 5107 : \nFractional coordinate y \"1/0\""},
      // No atom-site loop at all; an aniso loop is none.
      {kCell + kIdentityLoop + bond_tags + "1.2 C1 O1 . S\n", 255,
       "line 5101 : \nNo atom-site loop in file \"[^\"]*/in.cif\"\n"},
      {kCell + kIdentityLoop + "loop_\n_atom_site_aniso_label\n_atom_site_aniso_U_11\nC1 0.01\n",
       255, "line 5101 : \nNo atom-site loop in file"},
      // The missing tag is that of the atom-site loop, not of the aniso loop before it.
      {kCell + kIdentityLoop +
           "loop_\n_atom_site_aniso_label\n_atom_site_aniso_U_11\nC1 0.01\n\n"
           "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
           "C1 0.1 0.1 0.1\n",
       255, "line 5101 : \nAtom-site loop without _atom_site_type_symbol in file"},
      // Atoms in a block of their own: the cell and operations of the block before are not theirs.
      {kBlockWithoutAtoms + "data_atoms\n" + kOneAtom, 255,
       "line 5102 : \nCell parameter _cell_length_a not given in file"},
      {kBlockWithoutAtoms + "data_atoms\n" + kCell + kOneAtom, 255,
       "line 5103 : \nNo symmetry operations found in file"},
      {atoms + "Q1 ? 0.1 0.1 0.1\n", 255,
       "line 5104 : \nUnknown element symbol \"\\?\" of atom Q1 in file \"[^\"]*/in.cif\"\n"},
      {atoms + "X1 Xx 0.1 0.1 0.1\n", 255,
       "line 5104 : \nUnknown element symbol \"Xx\" of atom X1"},
      // A cell tag whose line holds no number: value on the next line, "?", ".", a tab alone.
      {"_cell_length_a\n10\n" + kCell.substr(kCell.find("_cell_length_b")) + kIdentityLoop +
           kOneAtom,
       255, "line 5106 : \n_cell_length_a at line 1 of file \".*in\\.cif\" holds no number on its "
            "line\n"},
      {"data_q\n" + kCell.substr(0, kCell.find("_cell_angle_gamma")) + "_cell_angle_gamma ?\n" +
           kIdentityLoop + kOneAtom,
       255, "line 5106 : \n_cell_angle_gamma at line 7 of file"},
      {"_cell_length_a 10\n_cell_length_b .\n" + kCell.substr(kCell.find("_cell_length_c")), 255,
       "line 5106 : \n_cell_length_b at line 2 "},
      {"_cell_length_a 10\n_cell_length_b 11\n_cell_length_c\t\n", 255,
       "line 5106 : \n_cell_length_c at line 3 "},
      // Three angles of 120 degrees close no cell.
      {"_cell_length_a 10\n_cell_length_b 11\n_cell_length_c 12\n_cell_angle_alpha 120\n"
       "_cell_angle_beta 120\n_cell_angle_gamma 120\n" +
           kIdentityLoop + kOneAtom,
       255, "line 5004 : \n.*in\\.cif"},
      // The first line after the atom-site tags is a row, whatever it holds; comments aside.
      {atoms + "\nC1 C 0.1 0.1 0.1\n", 255,
       "line 2165 : \nNot enough columns: \nAt least 5 columns are expected!"},
      {atoms + "# no rows yet\n\nC1 C 0.1 0.1 0.1\n", 255, "line 2165 : \nNot enough columns: \n"},
      {atoms + "data_next\nC1 C 0.1 0.1 0.1\n", 255, "line 2165 : \nNot enough columns: data_next\n"},
      // A text field that never closes.
      {"_publ_section_title\n;\nA title\n" + kCell + kIdentityLoop + kOneAtom, 255,
       "line 5105 : \nText field opened at line 2 of file \".*in\\.cif\" is never closed"},
      {"_publ_section_title\n;\nA title\n ; indented, so not the end\n" + kCell + kIdentityLoop +
           kOneAtom,
       255, "line 5105 : \nText field opened at line 2 "},
      // A carriage return inside an interpreted line, the closing line of a text field included.
      {kCell + "_symmetry_space_group_name_H-M P1\rloop_\n" + kIdentityLoop + kOneAtom, 255,
       "line 5510 : \nLines of file \".*in\\.cif\" end in carriage returns alone"},
      {";\ntext\n;\rloop_\n" + kCell + kIdentityLoop + kOneAtom, 255, "line 5510"},
      {kCell + kIdentityLoop + kAtomTags + "C1 C 0.1 0.1 0.1\rO1 O 0.2 0.1 0.1\n", 255,
       "line 5510"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CifFile file(c.text);
    FileIO io;
    EXPECT_FATAL(io.read_data_cif(file.path(), false), c.status,
                 "ERROR  durezuzir : fileio : " + c.regex);
  }
}

TEST(ReadCifDeathTest, FatalPlacesOfFixtures) {
  struct Case {
    const char* file;
    std::string regex;
  } cases[] = {
      {"cif_no_symmetry_operations.cif",
       "line 5103 : \nNo symmetry operations found in file \".*/cif_no_symmetry_operations.cif\"\n"},
      {"cif_atom_loop_without_type_symbol.cif",
       "line 5101 : \nAtom-site loop without _atom_site_type_symbol in file "
       "\".*/cif_atom_loop_without_type_symbol.cif\"\n"},
      {"cif_cell_without_gamma.cif",
       "line 5102 : \nCell parameter _cell_angle_gamma not given in file "
       "\".*/cif_cell_without_gamma.cif\"\n"},
      {"cif_deuterium_type_symbol.cif",
       "line 5104 : \nUnknown element symbol \"D\" of atom D1 in file "
       "\".*/cif_deuterium_type_symbol.cif\"\n"},
      {"cif_blank_line_after_atom_tags.cif",
       "line 2165 : \nNot enough columns: \nAt least 5 columns are expected!\n"},
      {"cif_loop_line_after_atom_tags.cif",
       "line 2165 : \nNot enough columns: loop_\nAt least 5 columns are expected!\n"},
      {"cif_text_field_never_closed.cif",
       "line 5105 : \nText field opened at line 14 of file \".*/cif_text_field_never_closed.cif\" "
       "is never closed by a line beginning with \";\"\n"},
      {"cif_atom_loop_header_joined_by_cr.cif",
       "line 5510 : \nLines of file \".*/cif_atom_loop_header_joined_by_cr.cif\" end in carriage "
       "returns alone; convert its line ends to line feeds\n"},
      {"cif_cell_value_on_next_line.cif",
       "line 5106 : \n_cell_length_b at line 3 of file \".*/cif_cell_value_on_next_line.cif\" holds "
       "no number on its line\n"},
      {"cif_cell_too_small_to_invert.cif",
       "line 5006 : \nInvalid cell in file \".*/cif_cell_too_small_to_invert.cif\": the lattice "
       "matrix has the determinant 1e-33, below 1e-30: it cannot be inverted\n"},
      {"no_such_file.cif", "line 1865 : \n.*Failed to open input file \".*/no_such_file.cif\""},
      {"", "line 1865 : \n.*Failed to open input file \".*/data/\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    FileIO io;
    const std::string path = fixture(c.file);
    EXPECT_FATAL(io.read_data_cif(path.c_str(), false), 255,
                 "ERROR  durezuzir : fileio : " + c.regex);
  }
}

// ---- Many atoms: converted in chunks, on several threads past a size ----

namespace {

// Enough atoms for the reader to convert them in several chunks; one per point of a 42^3 grid
// of a 126 angstrom cell, 3 angstrom apart, so that every atom is a molecule of its own.
const int kManyAtoms = 70000;
const int kGrid = 42;
// More symbols than a chunk keeps looked up at once, in runs of three, cycling.
const char* const kManySymbols[11] = {"C",  "O2-", "N+", "Fe3+", "H", "S",
                                      "Cl1", "Na+", "Mg", "Si",   "P"};
const int kSymbolCount = 11;

std::string many_atom_row(int i) {
  const int cell[3] = {i % kGrid, i / kGrid % kGrid, i / (kGrid * kGrid)};
  std::string row = "A" + std::to_string(i) + " " + kManySymbols[i / 3 % kSymbolCount];
  for (int g : cell) row += " " + std::to_string(g * 1000000 / kGrid / 1e6).substr(0, 8);
  return row + "\n";
}

std::string many_atoms_cif(const std::vector<std::pair<int, std::string>>& replaced = {}) {
  std::string text =
      "_cell_length_a 126\n_cell_length_b 126\n_cell_length_c 126\n"
      "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n" +
      kIdentityLoop + kAtomTags;
  size_t k = 0;
  for (int i = 0; i < kManyAtoms; i++) {
    const bool replace = k < replaced.size() && replaced[k].first == i;
    text += replace ? replaced[k++].second + "\n" : many_atom_row(i);
  }
  return text;
}

class ManyAtoms : public ::testing::Test {
 protected:
  void TearDown() override { limit_worker_threads(0); }
};

}  // namespace

TEST_F(ManyAtoms, ElementsAndCoordinatesAreThoseOfEachRowWhateverTheThreads) {
  const CifFile file(many_atoms_cif());
  for (int threads : {1, 4}) {
    SCOPED_TRACE("threads " + std::to_string(threads));
    limit_worker_threads(threads);
    FileIO io;
    io.read_data_cif(file.path(), false);
    ASSERT_EQ(io.natoms_cif, kManyAtoms);
    FileIO ref;
    for (int i = 0; i < kManyAtoms; i++) {
      std::vector<std::string> tokens;
      tokenize(tokens, many_atom_row(i).c_str(), " \n");
      ASSERT_EQ(io.cif_atypes[i], ref.find_element_index_two_then_one_letter(tokens[1])) << i;
      for (int r = 0; r < 3; r++) {
        ASSERT_EQ(io.cif_x_s[3 * i + r], std::strtod(tokens[2 + r].c_str(), nullptr)) << i;
      }
    }
  }
}

TEST_F(ManyAtoms, FirstFailingAtomIsReportedWhateverTheThreads) {
  const struct {
    const char* name;
    std::vector<std::pair<int, std::string>> replaced;
    const char* regex;
  } cases[] = {
      {"an unknown element before a coordinate that is not finite",
       {{50000, "Q1 Qq 0 0 0"}, {69000, "I1 C 1e999 0 0"}},
       "line 5104 : \nUnknown element symbol \"Qq\" of atom Q1 in file"},
      {"a coordinate that is not finite before an unknown element",
       {{50000, "I1 C 0 1e999 0"}, {69000, "Q1 Qq 0 0 0"}},
       "line 5500 : \nA coordinate of atom I1 in file \".*in\\.cif\" is not a finite number"},
      {"a coordinate that is no number before one that is not finite",
       {{50000, "U1 C 0 0.5 ?"}, {69000, "I1 C 0 1e999 0"}},
       "line 5107 : \nFractional coordinate z \"\\?\" of atom U1 in file \".*in\\.cif\" is "
       "not a number"},
      {"a coordinate that is not finite before one that is no number, in one row",
       {{60000, "I1 C 1e999 . 0"}},
       "line 5107 : \nFractional coordinate y \"\\.\" of atom I1"},
      {"an unknown element after the same symbol in the row before, in one chunk",
       {{40000, "B1 C 0 0 0"}, {40001, "Q1 Xx 0 0 0"}, {40002, "Q2 Xx 0 0 0"}},
       "line 5104 : \nUnknown element symbol \"Xx\" of atom Q1 in file"},
  };
  for (const auto& c : cases) {
    const CifFile file(many_atoms_cif(c.replaced));
    for (int threads : {1, 4}) {
      SCOPED_TRACE(std::string(c.name) + ", threads " + std::to_string(threads));
      FileIO io;
      EXPECT_FATAL((limit_worker_threads(threads), io.read_data_cif(file.path(), false)), 255,
                   std::string("ERROR  durezuzir : fileio : ") + c.regex);
    }
  }
}
