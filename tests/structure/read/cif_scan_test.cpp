/*
 * Tests scan_cif_lines, which reads CIF lines into a CifScan: the identifier, the chemical and
 * space-group names, the symmetry operations, the cell values and which of them were given, and
 * the atom-site and bond loops as text columns. It also records the count of fractional tags,
 * whether an atom loop was read and the first missing atom tag. cif_coordinate must read decimals
 * to the bits strtod gives, accept fractions of two integers and an uncertainty in parentheses,
 * and refuse other text. Large loops, cut into chunks of lines, must give the same columns and the
 * same first fatal error on one thread or four.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "death.h"
#include "read/read_cif_loops.h"
#include "read/read_text.h"
#include "text_columns.h"
#include "util/parallel.h"
#include "util/trim.h"

using namespace durezuzir;

namespace {

// The operations are quoted and spaced; the scan returns them with no quotes or blanks, so 'x, y,
// z' becomes x,y,z.
const std::string kSymmetryLoop = "loop_\n_symmetry_equiv_pos_as_xyz\n'x, y, z'\n'-x, -y, -z'\n";
// substr(6) of this drops the leading loop_ line, so the tags can follow another loop_ or sit
// inside other text.
const std::string kAtomTags =
    "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
    "_atom_site_fract_z\n";
// A bond loop led by a label tag would be taken for an atom-site loop (it contains "_atom_site").
const std::string kBondTags =
    "loop_\n_geom_bond_distance\n_geom_bond_atom_site_label_1\n_geom_bond_atom_site_label_2\n"
    "_geom_bond_site_symmetry_2\n_ccdc_geom_bond_type\n";

// An atom-site loop without type symbols, which the reader passes over.
const std::string kTypelessAtomLoop =
    "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
    "C1 0.1 0.2 0.3\n";

// line_views splits the text into lines; in.cif is only the path that fatal messages name.
CifScan scan_text(const std::string& text) { return scan_cif_lines(line_views(text), "in.cif"); }

using Texts = std::vector<std::string>;

// What a scan should give; a null text is a member the file does not set.
struct ScanCase {
  const char* name;
  std::string text;
  const char* identifier;
  const char* chemical_name;
  const char* spacegroup_name;
  Texts operations;
  Texts atom_labels;
  Texts bond_labels;
  // fract_tag_count is 3 once the fractional tags of an atom-site loop are seen, and is reset by a
  // later block line; atom_loop_read needs a loop with all five tags.
  int fract_tag_count;
  bool atom_loop_read;
  std::string missing_atom_tag;
};

void expect_optional(const std::optional<std::string>& got, const char* want, const char* what) {
  SCOPED_TRACE(what);
  if (want == nullptr) {
    // The streamed value is built only when the check fails, which is when got does hold a value.
    EXPECT_FALSE(got.has_value()) << *got;
  } else {
    // ASSERT stops here on an absent value, so *got below is never read empty.
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, want);
  }
}

}  // namespace

TEST(CifScanTest, LinesGiveTheirMembersWithoutAnObject) {
  // A text field between lines of ';' hides all it holds, and a ';' after a blank does not close
  // it. The space-group name keeps its quotes while the chemical name loses them. data_ matches in
  // either case, and a block line clears the operations and names of earlier blocks.
  const ScanCase cases[] = {
      {"empty file", "", nullptr, nullptr, nullptr, {}, {}, {}, 0, false, ""},
      {"a loop line right after the operations ends them and opens the atom loop",
       kSymmetryLoop + kAtomTags + "C1 C 0.1 0.2 0.3\n", nullptr, nullptr, nullptr,
       {"x,y,z", "-x,-y,-z"}, {"C1"}, {}, 3, true, ""},
      {"an empty line after the operations lets the atom loop be read",
       kSymmetryLoop + "\n" + kAtomTags + "C1 C 0.1 0.2 0.3\nO1 O 0.4 0.5 0.6\n", nullptr, nullptr,
       nullptr, {"x,y,z", "-x,-y,-z"}, {"C1", "O1"}, {}, 3, true, ""},
      {"identifier column of either tag is dropped from the operations",
       "loop_\n_symmetry_equiv_pos_site_id\n_symmetry_equiv_pos_as_xyz\n1 x,y,z\n"
       "2 -x,1/2+y,1/2-z\nloop_\n_space_group_symop_id\n_space_group_symop_operation_xyz\n"
       "3 -x,-y,-z\n",
       nullptr, nullptr, nullptr, {"x,y,z", "-x,1/2+y,1/2-z", "-x,-y,-z"}, {}, {}, 0, false, ""},
      {"the later of block name and common name is the identifier",
       "data_abc\n_chemical_name_common 'form I'\n_symmetry_space_group_name_H-M 'P 21/c'\n",
       "form I", "form I", "'P 21/c'", {}, {}, {}, 0, false, ""},
      {"a block name alone", "DATA_X\n", "X", nullptr, nullptr, {}, {}, {}, 0, false, ""},
      {"a text field hides its loops and tags",
       ";\nloop_\n" + kAtomTags.substr(6) + "C1 C 0 0 0\n ;\n;\ndata_after\n", "after", nullptr,
       nullptr, {}, {}, {}, 0, false, ""},
      {"an atom loop without type symbols is passed over and named", kTypelessAtomLoop, nullptr,
       nullptr, nullptr, {}, {}, {}, 3, false, "_atom_site_type_symbol"},
      {"a complete loop after an incomplete one is read; the first missing tag stays",
       "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_Cartn_x\n\n" + kAtomTags +
           "N1 N 0 0 0\n",
       nullptr, nullptr, nullptr, {}, {"N1"}, {}, 3, true, "_atom_site_fract_x"},
      {"a label tag given twice takes the later column",
       "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
       "_atom_site_fract_z\n_atom_site_label\nC1 C 0 0 0 late\n",
       nullptr, nullptr, nullptr, {}, {"late"}, {}, 3, true, ""},
      {"bonds before the atoms are read, bonds after them are not",
       kBondTags + "1.2 C1 O1 . S\nloop_\n" + kAtomTags.substr(6) + "C1 C 0 0 0\n\n" + kBondTags +
           "1.3 N1 O1 . D\n",
       nullptr, nullptr, nullptr, {}, {"C1"}, {"C1"}, 3, true, ""},
      {"an aniso loop is no atom-site loop: the atom-site loop after it names its own gap",
       "loop_\n_atom_site_aniso_label\n_atom_site_aniso_U_11\nC1 0.01\n\n" + kTypelessAtomLoop,
       nullptr, nullptr, nullptr, {}, {}, {}, 3, false, "_atom_site_type_symbol"},
      {"a block line drops what earlier blocks gave, but the gap of their atom loop stays",
       "data_a\n_chemical_name_common n\n_symmetry_space_group_name_H-M P1\n" + kSymmetryLoop +
           "\n" + kTypelessAtomLoop + "\n" + kBondTags + "1.2 C1 O1 . S\n\ndata_b\n",
       "b", nullptr, nullptr, {}, {}, {}, 0, false, "_atom_site_type_symbol"},
      {"atoms after a block line come with that block's operations alone",
       kSymmetryLoop + "\ndata_b\nloop_\n_symmetry_equiv_pos_as_xyz\n-x,y,-z\n\n" + kAtomTags +
           "C1 C 0 0 0\n",
       "b", nullptr, nullptr, {"-x,y,-z"}, {"C1"}, {}, 3, true, ""},
      {"bond rows are not held to their tags (bonds serve no later step)",
       kBondTags + "1.2 C1 O1 . S 1.3 C1 N1 . D\n" + kAtomTags + "C1 C 0 0 0 # the only atom\n",
       nullptr, nullptr, nullptr, {}, {"C1"}, {"C1"}, 3, true, ""},
      {"nothing after the first complete atom loop is read",
       kAtomTags + "C1 C 0 0 0\n\ndata_second\n" + kSymmetryLoop, nullptr, nullptr, nullptr, {},
       {"C1"}, {}, 3, true, ""},
  };
  for (const ScanCase& c : cases) {
    SCOPED_TRACE(c.name);
    const CifScan scan = scan_text(c.text);
    expect_optional(scan.identifier, c.identifier, "identifier");
    expect_optional(scan.chemical_name, c.chemical_name, "chemical name");
    expect_optional(scan.spacegroup_name, c.spacegroup_name, "space-group name");
    EXPECT_EQ(scan.operations, c.operations);
    EXPECT_EQ(texts_of(scan.atoms.label), c.atom_labels);
    EXPECT_EQ(texts_of(scan.bonds.label_1), c.bond_labels);
    EXPECT_EQ(scan.fract_tag_count, c.fract_tag_count);
    EXPECT_EQ(scan.atom_loop_read, c.atom_loop_read);
    EXPECT_EQ(scan.missing_atom_tag, c.missing_atom_tag);
    // Every column of a loop holds one entry per row.
    EXPECT_EQ(scan.atoms.type_symbol.size(), scan.atoms.label.size());
    EXPECT_EQ(scan.atoms.fract_z.size(), scan.atoms.label.size());
    EXPECT_EQ(scan.bonds.bond_type.size(), scan.bonds.label_1.size());
  }
}

TEST(CifScanTest, AtomRowsKeepEveryColumnAsText) {
  // The bond loop comes first and is read; every value stays as written, uncertainties, charges
  // and a leading point included.
  const CifScan scan =
      scan_text(kBondTags + "1.20(3) C1 O1 1_555 S\n" + "loop_\n" + kAtomTags.substr(6) +
                "Fe1 Fe3+ 0.1(2) -0.5 .25\n");
  EXPECT_EQ(texts_of(scan.atoms.type_symbol), Texts{"Fe3+"});
  EXPECT_EQ(texts_of(scan.atoms.fract_x), Texts{"0.1(2)"});
  EXPECT_EQ(texts_of(scan.atoms.fract_y), Texts{"-0.5"});
  EXPECT_EQ(texts_of(scan.atoms.fract_z), Texts{".25"});
  EXPECT_EQ(texts_of(scan.bonds.label_2), Texts{"O1"});
  EXPECT_EQ(texts_of(scan.bonds.distance), Texts{"1.20(3)"});
  EXPECT_EQ(texts_of(scan.bonds.site_symmetry_2), Texts{"1_555"});
  EXPECT_EQ(texts_of(scan.bonds.bond_type), Texts{"S"});
}

TEST(CifScanTest, CellTagsAndNumberSetOnlyWhatTheFileGives) {
  const CifScan scan = scan_text(
      "_cell_length_a 7.5(2)\n_cell_angle_gamma 120\n_cell_length_a 8\n"
      "_space_group_IT_number 14\n");
  // Only a and gamma appear in the text, at indices 0 and 5 of cell_given; the other four stay
  // unset.
  const bool given[6] = {true, false, false, false, false, true};
  for (int i = 0; i < 6; i++) {
    SCOPED_TRACE(kCifCellTags[i]);
    EXPECT_EQ(scan.cell_given[i], given[i]);
  }
  EXPECT_EQ(scan.cell[0], 8.0);  // the later line wins
  EXPECT_EQ(scan.cell[5], 120.0);
  ASSERT_TRUE(scan.spacegroup_number.has_value());
  EXPECT_EQ(*scan.spacegroup_number, 14);

  const CifScan bare = scan_text("_cell_length_b 7.5(2)\n");
  // The uncertainty in parentheses is dropped, so 7.5(2) reads as 7.5.
  EXPECT_EQ(bare.cell[1], 7.5);
  EXPECT_FALSE(bare.spacegroup_number.has_value());
}

TEST(CifScanDeathTest, FatalLinesNameThePathTheScanIsGiven) {
  // Atom rows need all five columns, and more values than the loop has tags is fatal too. A
  // comment cuts a row short, a text field must close, and a cell tag needs its number on its own
  // line. A carriage return not followed by a line feed is fatal.
  struct Case {
    const char* name;
    std::string text;
    const char* regex;
  } cases[] = {
      {"atom row of four values", kAtomTags + "C1 C 0 0 0\nO1 O 0 0\n",
       "line 2165 : \nNot enough columns: O1 O 0 0\nAt least 5 columns are expected!\n"},
      {"atom row of six values under five tags", kAtomTags + "C1 C 0 0 0\nO1 O 0 0 0 0\n",
       "line 5108 : \nAtom-site row at line 8 of file \"in.cif\" holds more values than the "
       "loop's 5 tags \\(one row per line\\): O1 O 0 0 0 0\n"},
      {"atom row of four values before a comment", kAtomTags + "C1 C 0 0 # 0\n",
       "line 2165 : \nNot enough columns: C1 C 0 0 # 0\n"},
      {"bond row of three values", kBondTags + "1.2 C1 O1\n",
       "line 2394 : \nNot enough columns: 1.2 C1 O1\nAt least 5 columns are expected!\n"},
      {"text field never closed", "data_x\n;\nloop_\n",
       "line 5105 : \nText field opened at line 2 of file \"in.cif\" is never closed"},
      {"cell value on the next line", "_cell_length_c\n10\n",
       "line 5106 : \n_cell_length_c at line 1 of file \"in.cif\" holds no number"},
      {"carriage return inside a line", "data_x\r_cell_length_a 5\n",
       "line 5510 : \nLines of file \"in.cif\" end in carriage returns alone"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FATAL(scan_text(c.text), 255, c.regex);
  }
}

namespace {

// Copying the bytes lets the tests compare doubles bit for bit, so -0 differs from 0 and any
// rounding difference in the last bit fails.
uint64_t bits_of(double d) {
  uint64_t b;
  std::memcpy(&b, &d, sizeof b);
  return b;
}

}  // namespace

// Decimals read to the bits strtod gives, uncertainties aside: the fast way for short plain
// decimals, and what only strtod reads so (a leading '+', exponents, many digits, out of range).
TEST(CifCoordinate, ReadsDecimalsAsStrtodDoes) {
  const char* const texts[] = {
      "0.1234(5)", "0.5", "-0.25", ".25", "-.5", "5.", "-0", "0", "007.5000", "1e-3", "1E+2",
      "1.0e-2(3)", "0.30000000000000004441", "9007199254740993", "2.2250738585072011e-308",
      "4.9406564584124654e-324", "1e-320", "1e-400", "1e400", "-1e400", "1.7976931348623157e308",
      "123456789012345678901234567890e-30",
      "0.1000000000000000055511151231257827021181583404541015625", "+0.5", "+.5", "+1e2(10)",
      "0.123456789012345(6)", "0.1234567890123456(7)"};
  for (const char* t : texts) {
    SCOPED_TRACE(testing::PrintToString(std::string(t)));
    // got starts at -7, so a reader that leaves it unset cannot match strtod.
    double got = -7;
    ASSERT_TRUE(cif_coordinate(t, got));
    // strtod stops at the '(' of an uncertainty, so it gives the value without it, which
    // cif_coordinate must match.
    const double want = std::strtod(t, nullptr);
    EXPECT_EQ(bits_of(got), bits_of(want)) << got << " vs " << want;
  }
}

TEST(CifCoordinate, ReadsFractionsOfTwoIntegers) {
  const struct {
    const char* text;
    double value;
  } cases[] = {{"1/4", 0.25},         {"3/4", 0.75},          {"-1/3", -1.0 / 3.0},
               {"+2/3", 2.0 / 3.0},   {"0/5", 0.0},           {"007/0008", 7.0 / 8.0},
               {"5/4", 1.25},         {"1/12", 1.0 / 12.0},   {"-0/2", -0.0}};
  // The sign may appear on the numerator only, leading zeros and values above 1 are allowed, and
  // -0/2 keeps the sign of zero, which bits_of can tell apart.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    double got = -7;
    ASSERT_TRUE(cif_coordinate(c.text, got));
    EXPECT_EQ(bits_of(got), bits_of(c.value)) << got;
  }
}

// Unknown (?), inapplicable (.), text, and numbers in forms of other languages are no coordinates.
TEST(CifCoordinate, RefusesEveryOtherText) {
  // Also refused: hexadecimal, inf and nan, surrounding blanks, malformed or signed uncertainties,
  // zero or signed denominators, uncertainties on fractions, and non-integer parts of a fraction.
  const char* const texts[] = {
      "?", ".", "-", "-.", "+", "", "(1)", "C1", "1_555", "0.5.5", "1e5x", "2.5e", "2.5e+",
      "0x1p-3", "-0X10", "0x", "1x", "inf", "-inf", "INFINITY", "nan", "-nan(1)", " 0.5",
      "0.5 ", "\v0.5", "0.1(", "0.1()", "0.1(a)", "0.1(2)3", "0.1(2", "0.1)", "0.1((2))",
      "0.1(-2)", "1.0e-2(3", "1/0", "0/0", "1/-4", "1/+4", "1/4(2)", "0.5/2", "1./2", "1e1/2",
      "1/", "/4", "1//4", "1/4/2", "1/2.5", "1/4x", "1:4"};
  for (const char* t : texts) {
    SCOPED_TRACE(testing::PrintToString(std::string(t)));
    double got = -7;
    EXPECT_FALSE(cif_coordinate(t, got));
  }
}

// Random decimals around the 15 digits that a double holds exactly, with and without a sign, a
// point, fraction digits and an uncertainty, read to strtod's bits; without any digit, refused.
TEST(CifCoordinate, ReadsRandomDecimalsAsStrtodDoes) {
  // A fixed seed keeps the 200000 texts the same on every run.
  std::mt19937_64 gen(20261217);
  int refused = 0;
  for (int k = 0; k < 200000; k++) {
    // About one text in three is negative; 0 to 17 whole digits and 0 to 18 fraction digits span
    // both sides of the precision a double holds.
    std::string t = gen() % 3 == 0 ? "-" : "";
    const int whole = static_cast<int>(gen() % 18);
    const int fraction = static_cast<int>(gen() % 19);
    for (int d = 0; d < whole; d++) t += static_cast<char>('0' + gen() % 10);
    // The point is left out about one time in eight, and about one text in four gets an
    // uncertainty from 0 to 99.
    if (gen() % 8 != 0) t += '.';
    for (int d = 0; d < fraction; d++) t += static_cast<char>('0' + gen() % 10);
    if (gen() % 4 == 0) t += "(" + std::to_string(gen() % 100) + ")";
    double got = -7;
    const bool read = cif_coordinate(t, got);
    // With no digits, the text is at most a sign and a point with perhaps an uncertainty, and it
    // must be refused.
    if (whole + fraction == 0) {
      ASSERT_FALSE(read) << t;
      refused++;
      continue;
    }
    ASSERT_TRUE(read) << t;
    const double want = std::strtod(t.c_str(), nullptr);
    ASSERT_EQ(bits_of(got), bits_of(want)) << t;
  }
  // Shows that the no-digit path was reached at all.
  EXPECT_GT(refused, 0);
}

// ---- Loops of many rows: read in chunks of lines, on several threads past a size ----

namespace {

// Enough rows for the reader to cut a loop into several chunks of lines.
const int kManyRows = 150000;

// Row r of a large loop: varied blanks and widths, an extra column, quotes kept as text, now and
// then a label longer than 64 KiB and more often a row of some hundred bytes.
std::string many_row(int r) {
  // Rows with r % 40000 == 3 get a 70000-character label, past 64 KiB; rows with r % 777 == 5 get
  // a label of over 300 characters; the rest get a short C label.
  const std::string label = r % 40000 == 3   ? std::string(70000, 'L')
                            : r % 777 == 5    ? std::string(300, 'M') + std::to_string(r)
                                              : "C" + std::to_string(r);
  // A tab and a blank follow every seventh label; the type is Fe3+ when r is a multiple of 3, and
  // C otherwise.
  std::string row = label + (r % 7 == 0 ? "\t " : " ") + (r % 3 ? "C" : "Fe3+");
  // fract_z is a quoted token that stays as text with its quotes, and a sixth column follows for
  // _atom_site_calc_flag.
  row += " 0." + std::to_string(r % 1000) + " -" + std::to_string(r % 13) + ".5 '" +
         std::to_string(r) + "e-6' extra";
  // Every fifth row gets leading blanks and a blank plus CR before the line feed, which the reader
  // must take as a plain line end.
  return r % 5 == 0 ? "  " + row + " \r" : row;  // leading blanks, a CR before the line feed
}

// The loop text: a comment line every 1000 rows.
std::string many_rows(int first, int count) {
  std::string text;
  for (int r = first; r < first + count; r++) {
    // The comment line comes before rows 999, 1999 and so on, so row numbers and line numbers
    // drift apart.
    if (r % 1000 == 999) text += "# rows go on\n";
    text += many_row(r) + "\n";
  }
  return text;
}

// The atom-site tags of a large loop: the five that the reader takes, then the extra column.
const std::string kManyAtomTags = kAtomTags + "_atom_site_calc_flag\n";

// What each row gives, split by the plain tokenizer; the columns of kAtomTags are the first five.
std::vector<Texts> oracle_columns(int first, int count) {
  std::vector<Texts> columns(5);
  std::vector<std::string> tokens;
  for (int r = first; r < first + count; r++) {
    // Splitting on blank, tab, CR and LF, the first five tokens are what the five columns taken
    // must give, quotes included.
    tokenize(tokens, many_row(r).c_str(), " \t\n\r");
    for (int c = 0; c < 5; c++) columns[c].push_back(tokens[c]);
  }
  return columns;
}

std::vector<Texts> atom_columns(const CifScan& scan) {
  return {texts_of(scan.atoms.label), texts_of(scan.atoms.type_symbol),
          texts_of(scan.atoms.fract_x), texts_of(scan.atoms.fract_y),
          texts_of(scan.atoms.fract_z)};
}

class ManyRows : public ::testing::Test {
 protected:
  // Runs even when a test fails, so no thread limit carries over to later tests.
  void TearDown() override { limit_worker_threads(0); }
};

}  // namespace

TEST_F(ManyRows, LoopsReadAlikeOnOneThreadOrFour) {
  // Lines after the end of the loop would be fatal as rows: they are never read.
  const std::string after = "\nO1 O 0 0\nbad\rline\n" + many_rows(0, 40000);
  struct Case {
    const char* name;
    std::string text;
    int atoms;
    int bond_rows;  // rows of the bond loop after its first, "1.2 B1 O1 . S"
  } cases[] = {
      {"rows to the end of the file", kManyAtomTags + many_rows(0, kManyRows), kManyRows, 0},
      {"an empty line ends the rows in a middle chunk",
       kManyAtomTags + many_rows(0, 100000) + after, 100000, 0},
      {"a tag line ends the rows right where a chunk begins",
       kManyAtomTags + many_rows(0, 65535) + "_next_tag\n" + many_rows(0, 70000), 65535, 0},
      {"a large bond loop before the atoms ends where the atom loop begins",
       kBondTags + "1.2 B1 O1 . S\n" + many_rows(0, 70000) + kManyAtomTags + many_rows(0, 3), 3,
       70000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Texts> want = oracle_columns(0, c.atoms);
    // The bond loop takes its first label from the second column.
    Texts want_bonds = c.bond_rows > 0 ? Texts{"B1"} : Texts{};
    // With no bond rows the oracle still returns five empty columns, so [1] is valid and adds
    // nothing.
    const Texts bond_labels = oracle_columns(0, c.bond_rows)[1];
    want_bonds.insert(want_bonds.end(), bond_labels.begin(), bond_labels.end());
    for (int threads : {1, 4}) {
      SCOPED_TRACE("threads " + std::to_string(threads));
      // Each scan runs under the new limit, and the same columns are expected for one thread and
      // for four.
      limit_worker_threads(threads);
      const CifScan scan = scan_text(c.text);
      EXPECT_TRUE(scan.atom_loop_read);
      EXPECT_EQ(atom_columns(scan), want);
      EXPECT_EQ(texts_of(scan.bonds.label_1), want_bonds);
    }
  }
}

TEST_F(ManyRows, FirstFailingLineIsReportedWhateverTheThreads) {
  std::string rows = many_rows(0, kManyRows);
  // Line offsets of rows 90000 and 120000 (a comment line precedes every thousandth row).
  const auto row_at = [&](int r) { return rows.find("\n" + many_row(r) + "\n") + 1; };
  // The later row is replaced first, so the offset of row 90000, found in the unchanged rows,
  // stays right; both rows are multiples of 5, so each replaced text includes its trailing CR.
  std::string short_first = rows;
  short_first.replace(row_at(120000), many_row(120000).size(), "X1 X 0\r0 0");
  short_first.replace(row_at(90000), many_row(90000).size(), "S1 S 0 0");
  std::string cr_first = rows;
  cr_first.replace(row_at(120000), many_row(120000).size(), "S1 S 0 0");
  cr_first.replace(row_at(90000), many_row(90000).size(), "X1 X 0\r0 0");
  // Two atoms on one line: seven values under six tags.
  std::string long_first = rows;
  long_first.replace(row_at(120000), many_row(120000).size(), "S1 S 0 0");
  long_first.replace(row_at(90000), many_row(90000).size(), "L1 C 0 0 0 L2 C");
  // Line number of row 90000 in the file: after "loop_" and six tags.
  const size_t tag_lines = 7;
  // Counted in the edited text, whose only change before this offset is none: both edits lie at or
  // after it.
  const auto lines_before = std::count(long_first.begin(), long_first.begin() + row_at(90000), '\n');
  // A 1-based line number: 7 header lines, then this row's line after the newlines before it.
  const size_t long_line = tag_lines + 1 + static_cast<size_t>(lines_before);
  std::string short_before_long = rows;
  short_before_long.replace(row_at(120000), many_row(120000).size(), "L1 C 0 0 0 L2 C");
  short_before_long.replace(row_at(90000), many_row(90000).size(), "S1 S 0 0");
  const std::string long_regex =
      "line 5108 : \nAtom-site row at line " + std::to_string(long_line) +
      " of file \"in.cif\" holds more values than the loop's 6 tags \\(one row per line\\): L1 C 0 "
      "0 0 L2 C\n";
  const struct {
    const char* name;
    std::string text;
    std::string regex;
  } cases[] = {
      {"a short row before a stray carriage return", kManyAtomTags + short_first,
       "line 2165 : \nNot enough columns: S1 S 0 0\nAt least 5 columns are expected!\n"},
      {"a stray carriage return before a short row", kManyAtomTags + cr_first,
       "line 5510 : \nLines of file \"in.cif\" end in carriage returns alone"},
      {"a row of too many values before a short row", kManyAtomTags + long_first, long_regex},
      {"a short row before a row of too many values", kManyAtomTags + short_before_long,
       "line 2165 : \nNot enough columns: S1 S 0 0\n"},
  };
  // In every case, the row or line earlier in the file decides the message, for one thread and for
  // four.
  for (const auto& c : cases) {
    for (int threads : {1, 4}) {
      SCOPED_TRACE(std::string(c.name) + ", threads " + std::to_string(threads));
      // The comma expression sets the limit inside the statement under test, so the limit holds
      // where the scan dies.
      EXPECT_FATAL((limit_worker_threads(threads), scan_text(c.text)), 255, c.regex);
    }
  }
}
