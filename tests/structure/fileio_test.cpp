/*
 * Tests FileIO's fresh defaults, its accessors and its lattice-vector read, then TextColumn, which
 * holds many texts in one buffer with an offset per text. The TextColumn tests cover pushing,
 * iterating, comparing, copied and moved appends, and filling reserved room with extend and put.
 * The NarrowOffsetLimit fixture lowers the static offset limit in SetUp and restores it in
 * TearDown, so only its own tests see small texts take wide offsets.
 */
#include "fileio.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "text_columns.h"

using namespace durezuzir;

// Before any atoms are loaded, the array accessors give null pointers rather than pointers to
// empty storage.
TEST(FileIOObject, FreshObjectHasItsDefaults) {
  FileIO f;
  EXPECT_STREQ(f.get_identifier(), "cirva");
  EXPECT_EQ(f.output_dir, "data");
  EXPECT_EQ(f.bond_factor, 1.15);
  EXPECT_EQ(f.spacegroup_number, -1);
  EXPECT_FALSE(f.bcif_loaded);
  EXPECT_FALSE(f.bdebug);
  EXPECT_EQ(f.get_cif_atypes(), nullptr);
  EXPECT_EQ(f.get_cif_x(), nullptr);
  EXPECT_EQ(f.get_cif_x_s(), nullptr);
  EXPECT_TRUE(f.spacegroup_ops.empty());
  EXPECT_TRUE(f.cif_atoms.label.empty());
  EXPECT_TRUE(f.cif_bonds.label_1.empty());
  EXPECT_TRUE(f.v3000_atom_map.empty());
  EXPECT_EQ(f.supercell_na, 1);
  EXPECT_EQ(f.supercell_nb, 1);
  EXPECT_EQ(f.supercell_nc, 1);
  EXPECT_EQ(f.orca_output_block.size(), 140u);
  EXPECT_EQ(f.orca_output_block.substr(0, 8), "%output\n");
}

// latt3x3 holds the lattice vectors as columns, so a is column 0 and not row 0.
TEST(FileIOObject, LatticeVectorsAreTheColumns) {
  FileIO f;
  const double m[3][3] = {{10, 0.5, 0.25}, {0, 11, 0.75}, {0, 0, 12}};
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) f.latt3x3[i][j] = m[i][j];
  double a[3], b[3], c[3];
  f.get_cif_lattice_vectors(a, b, c);
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(a[i], m[i][0]);
    EXPECT_EQ(b[i], m[i][1]);
    EXPECT_EQ(c[i], m[i][2]);
  }
  // Read from the first row, a would be (10, 0.5, 0.25); the column read gives (10, 0, 0).
  EXPECT_EQ(a[0], 10);
  EXPECT_EQ(a[1], 0);
}

TEST(FileIOObject, AccessorsHandOutTheHeldArrays) {
  FileIO f;
  f.natoms_cif = 2;
  f.cif_atypes = {6, 8};
  f.cif_x = {1, 2, 3, 4, 5, 6};
  f.cif_x_s = {0.1, 0.2, 0.3, 0.4, 0.5, 0.6};
  f.cif_atoms.type_symbol = {"C", "O"};
  EXPECT_EQ(f.get_cif_atypes()[1], 8);
  EXPECT_EQ(f.get_cif_x()[5], 6);
  EXPECT_EQ(f.get_cif_x_s()[3], 0.4);
  EXPECT_STREQ(f.get_cif_atom_symbol(1), "O");
  // Index 2 is past the two symbols held, and the accessor answers with an empty text.
  EXPECT_STREQ(f.get_cif_atom_symbol(2), "");
  // get_cell_latt hands out a writable pointer into cell_latt itself, so a write through it shows
  // in the field.
  f.get_cell_latt()[0] = 7.5;
  EXPECT_EQ(f.cell_latt[0], 7.5);
}

TEST(TextColumnList, KeepsEveryTextWithItsBytes) {
  // The cases are an empty text, one holding a NUL byte and one too long for any short-string
  // room; each must come back with exactly its bytes.
  const std::string_view texts[] = {"C1", "", "0.1234(5)", std::string_view("n\0l", 3),
                                    std::string_view("a long label past any short-string room")};
  TextColumn column;
  EXPECT_TRUE(column.empty());
  for (std::string_view t : texts) column.push_back(t);
  ASSERT_EQ(column.size(), 5u);
  EXPECT_FALSE(column.empty());
  std::vector<std::string_view> iterated(column.begin(), column.end());
  for (size_t i = 0; i < 5; i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ(column[i], texts[i]);
    EXPECT_EQ(iterated[i], texts[i]);
    // The C text ends right after the text (at its first NUL when it holds one).
    EXPECT_EQ(std::strlen(column.c_str(i)), std::min(texts[i].size(), texts[i].find('\0')));
  }
  column.clear();
  EXPECT_TRUE(column.empty());
  EXPECT_EQ(column.begin(), column.end());
}

TEST(TextColumnList, AppendsKeepOrderAndOffsets) {
  const TextColumn tail = {"O1", "", "N22"};
  TextColumn copied = {"C1"};
  copied.append(tail);
  EXPECT_EQ(copied, (TextColumn{"C1", "O1", "", "N22"}));
  EXPECT_STREQ(copied.c_str(3), "N22");

  TextColumn moved_into_empty;
  TextColumn source = tail;
  // A moved append, whether into an empty column or onto a filled one, must give the same texts as
  // the copied append.
  moved_into_empty.append(std::move(source));
  EXPECT_EQ(moved_into_empty, tail);

  TextColumn moved_onto = {"C1"};
  TextColumn source2 = tail;
  moved_onto.append(std::move(source2));
  EXPECT_EQ(moved_onto, copied);
  EXPECT_NE(moved_onto, tail);

  // reserve and shrink_to_fit may change capacity only; the texts stay equal.
  moved_onto.reserve(100);
  moved_onto.shrink_to_fit();
  EXPECT_EQ(moved_onto, copied);
}

namespace {

// Lowers the largest 32-bit offset of text columns for one test, so that small texts pass it.
class NarrowOffsetLimit : public ::testing::Test {
 protected:
  // The limit is static and shared by every column, so TearDown must put SIZE_MAX back or later
  // tests would build wide columns.
  void SetUp() override { TextColumn::limit_narrow_offsets(kLimit); }
  void TearDown() override { TextColumn::limit_narrow_offsets(SIZE_MAX); }
  // Each text of kFourByteTexts takes its three characters plus an end byte, so starts run 0, 4,
  // 8, 12; 12 passes 10 and makes the column wide.
  static const size_t kLimit = 10;
};

// Texts whose offsets run 0, 4, 8, 12, ...: the fourth starts past the limit.
const std::vector<std::string> kFourByteTexts = {"C1a", "O2b", "N3c", "H4d", "S5e", ""};

TextColumn pushed(const std::vector<std::string>& texts) {
  TextColumn column;
  for (const std::string& t : texts) column.push_back(t);
  return column;
}

}  // namespace

TEST_F(NarrowOffsetLimit, TextsPastTheLimitTakeWideOffsetsAndKeepTheirBytes) {
  const TextColumn below = pushed({"C1a", "O2b", "N3c"});
  EXPECT_FALSE(below.wide_offsets());  // the third text starts at 8

  const TextColumn column = pushed(kFourByteTexts);
  EXPECT_TRUE(column.wide_offsets());
  EXPECT_EQ(texts_of(column), kFourByteTexts);
  EXPECT_STREQ(column.c_str(4), "S5e");

  // Appending crosses the limit from either side, copied or moved.
  TextColumn appended = below;
  appended.append(pushed({"H4d", "S5e", ""}));
  EXPECT_TRUE(appended.wide_offsets());
  EXPECT_EQ(appended, column);
  TextColumn onto_wide = pushed({"C1a", "O2b", "N3c", "H4d"});
  onto_wide.append(pushed({"S5e", ""}));
  EXPECT_EQ(onto_wide, column);
  TextColumn moved;
  moved.append(pushed(kFourByteTexts));
  EXPECT_EQ(moved, column);

  // Equal texts compare equal whatever width their offsets have.
  TextColumn::limit_narrow_offsets(SIZE_MAX);
  const TextColumn narrow = pushed(kFourByteTexts);
  EXPECT_FALSE(narrow.wide_offsets());
  EXPECT_EQ(narrow, column);
  EXPECT_NE(narrow, pushed({"C1a", "O2b", "N3c", "H4d", "S5e", "x"}));
}

// extend reserves slots and character room, and put writes each text at a chosen slot and
// character start.
TEST_F(NarrowOffsetLimit, ExtendedRoomIsFilledInAnyOrder) {
  struct Case {
    const char* name;
    std::vector<std::string> before;  // pushed first
    std::vector<std::string> put;     // put into the extended room, last first
    bool wide;
  } cases[] = {
      {"room within the limit", {"C1"}, {"O2", "N3"}, false},
      {"room reaching past the limit", {"C1a"}, {"O2b", "N3c", "H4d", "S5e", ""}, true},
      {"room after wide texts", {"C1a", "O2b", "N3c", "H4d"}, {"S5e", ""}, true},
      {"no room", {"C1"}, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextColumn column = pushed(c.before);
    size_t chars = 0;
    for (const std::string& t : c.put) chars += t.size() + 1;
    const size_t first = column.size();
    // at begins past the reserved room and moves back one text and its end byte at a time. For
    // before {"C1"} (3 chars) and put {"O2", "N3"} (6 chars), at starts at 9; N3 is put at 6, then
    // O2 at 3.
    size_t at = column.char_count() + chars;
    column.extend(c.put.size(), chars);
    for (size_t k = c.put.size(); k-- > 0;) {
      at -= c.put[k].size() + 1;
      column.put(first + k, at, c.put[k]);
    }
    std::vector<std::string> all = c.before;
    all.insert(all.end(), c.put.begin(), c.put.end());
    // The column turns wide only where a put text starts past the limit, as in the second case,
    // whose fourth text starts at 12.
    EXPECT_EQ(column.wide_offsets(), c.wide);
    EXPECT_EQ(column, pushed(all));
    EXPECT_EQ(column.char_count(), pushed(all).char_count());
  }
}
