/*
 * Tests FileIO's duplicate-molecule checks on molecules written straight into its fields, with no
 * file read. RE_mols_if_the_same compares two molecules by atom count and mol_scalar, within 0.1.
 * HL_mols_if_the_same also compares mol_triplet component by component. The
 * check_unitcell_same_mols methods group all molecules into classes, fill the class, count and
 * unique-index fields, and print a report when asked; they stop fatally when the arrays do not
 * match nmols. The last tests pin the stub setters and the case-insensitive ci_char_traits
 * comparisons.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "ci_char_traits.h"
#include "death.h"
#include "fileio.h"

using namespace durezuzir;

namespace {

// Molecules of the given atom counts and values, every triple equal unless given.
void set_molecules(FileIO& f, const std::vector<int>& natoms, const std::vector<double>& scalar,
                   std::vector<std::array<double, 3>> triplet = {}) {
  // nmols follows natoms, so scalar and triplet must be just as long for the checks to pass. The
  // default triple (1, 2, 3) makes all triples equal, leaving counts and values to decide.
  f.nmols = static_cast<int>(natoms.size());
  f.mol_natoms = natoms;
  f.mol_scalar = scalar;
  if (triplet.empty()) triplet.assign(natoms.size(), {1.0, 2.0, 3.0});
  f.mol_triplet = triplet;
}

TEST(DuplicateMolecules, SamenessWithinTheTolerance) {
  struct Case {
    const char* name;
    int natoms_j;
    double scalar_j;
    std::array<double, 3> triplet_j;
    bool re_same;
    bool hl_same;
  };
  const double nan = std::nan("");
  // Molecule i: 4 atoms, value 1.0, triple (0, 0, 0).
  const Case cases[] = {
      {"equal", 4, 1.0, {0, 0, 0}, true, true},
      {"difference equal to the tolerance", 4, 0.9, {0, 0, 0.1}, true, true},
      {"just above the tolerance in double", 4, 1.1, {0, 0, 0}, false, false},
      {"other atom count", 5, 1.0, {0, 0, 0}, false, false},
      {"value not a number passes", 4, nan, {nan, 0, 0}, true, true},
      {"first triple component", 4, 1.0, {0.2, 0, 0}, true, false},
      {"third triple component", 4, 1.0, {0, 0, -0.11}, true, false},
  };
  // In double, 1.0 - 0.9 is 0.09999999999999998, within 0.1, while 1.1 - 1.0 is
  // 0.10000000000000009, above it. A NaN value or triple component is counted as the same. RE
  // ignores the triple, so only HL sees the 0.2 and -0.11 differences.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FileIO f;
    set_molecules(f, {4, c.natoms_j}, {1.0, c.scalar_j}, {{0, 0, 0}, c.triplet_j});
    EXPECT_EQ(f.RE_mols_if_the_same(0, 1), c.re_same);
    // Both orders give the same answer for RE.
    EXPECT_EQ(f.RE_mols_if_the_same(1, 0), c.re_same);
    EXPECT_EQ(f.HL_mols_if_the_same(0, 1), c.hl_same);
  }
  // 0.0 and 0.1 are the same, 1.0 and 1.1 are not.
  FileIO f;
  // 0.1 - 0.0 is exactly 0.1, at the tolerance; 1.1 - 1.0 lands above it through double rounding.
  set_molecules(f, {1, 1, 1, 1}, {0.0, 0.1, 1.0, 1.1});
  EXPECT_TRUE(f.RE_mols_if_the_same(0, 1));
  EXPECT_FALSE(f.RE_mols_if_the_same(2, 3));
}

TEST(DuplicateMolecules, MatchesChainIntoOneClass) {
  FileIO f;
  set_molecules(f, {3, 3, 3}, {0.0, 0.08, 0.16});
  f.re_mol_class = {0, 1, 2};
  f.hl_mol_class = {0, 1, 2};
  // Molecules 0 and 2 are 0.16 apart, yet through molecule 1, 0.08 from each, all three end in
  // class 0; the preset classes {0, 1, 2} are overwritten.
  ASSERT_FALSE(f.RE_mols_if_the_same(0, 2));
  testing::internal::CaptureStdout();
  f.RE_check_unitcell_same_mols(true);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "**** Check RE Duplicate Molecules in Unit Cell ****\n"
            "  Unit cell molecule indexes:  0 0 0\n"
            "  Unit cell unique molecule indexes: 0\n"
            "**** End of Check RE Duplicate Molecules in Unit Cell ****\n\n");
  EXPECT_EQ(f.re_mol_class, (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(f.re_nunique, 1);
  // re_unique_mols is as long as nmols, with the unique indices first.
  ASSERT_EQ(f.re_unique_mols.size(), 3u);
  EXPECT_EQ(f.re_unique_mols[0], 0);

  f.hl_flag = true;
  testing::internal::CaptureStdout();
  // HL returns false while duplicates exist and leaves hl_flag set; with false it prints no
  // report.
  EXPECT_FALSE(f.HL_check_unitcell_same_mols(false));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(f.hl_mol_class, (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(f.hl_nunique, 1);
  EXPECT_TRUE(f.hl_flag);
}

TEST(DuplicateMolecules, ClassesMadeOnePerMoleculeAndTheLastMatchWins) {
  FileIO f;
  // 1 matches 0; 3 matches 1 (class 0) and then 2 (class 2): the later match wins.
  set_molecules(f, {2, 2, 2, 2}, {0.0, 0.05, 0.24, 0.15});
  ASSERT_FALSE(f.RE_mols_if_the_same(0, 3));
  f.RE_check_unitcell_same_mols(false);
  // Each class value is the index of its first molecule. Molecule 2 opens its own class, being
  // 0.24 and 0.19 from 0 and 1. Molecule 3 is 0.15 - 0.05 = 0.09999999999999999 from 1 and 0.09
  // from 2. Unused unique slots stay 0.
  EXPECT_EQ(f.re_mol_class, (std::vector<int>{0, 0, 2, 2}));
  EXPECT_EQ(f.re_nunique, 2);
  EXPECT_EQ(f.re_unique_mols, (std::vector<int>{0, 2, 0, 0}));
}

TEST(DuplicateMolecules, AllDistinctAndEmptyCells) {
  FileIO f;
  // Equal values, but atom counts 1, 2 and 3 keep all three apart; HL then returns true and clears
  // hl_flag.
  set_molecules(f, {1, 2, 3}, {0, 0, 0});
  f.hl_flag = true;
  testing::internal::CaptureStdout();
  EXPECT_TRUE(f.HL_check_unitcell_same_mols(true));
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "**** Check HL Duplicate Molecules in Unit Cell ****\n"
            "  Unit cell molecule indexes:  0 1 2\n"
            "  Unit cell unique molecule indexes: 0 1 2\n"
            "**** End of Check HL Duplicate Molecules in Unit Cell ****\n\n");
  EXPECT_FALSE(f.hl_flag);
  EXPECT_EQ(f.hl_nunique, 3);

  FileIO one;
  set_molecules(one, {7}, {1.0});
  one.hl_flag = true;
  EXPECT_TRUE(one.HL_check_unitcell_same_mols(false));
  EXPECT_FALSE(one.hl_flag);

  // A FileIO with no molecules: the preset 5 is reset to 0, and the report still prints its
  // headers with empty lists.
  FileIO none;
  none.re_nunique = 5;
  none.hl_flag = true;
  testing::internal::CaptureStdout();
  none.RE_check_unitcell_same_mols(true);
  EXPECT_TRUE(none.HL_check_unitcell_same_mols(true));
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "**** Check RE Duplicate Molecules in Unit Cell ****\n"
            "  Unit cell molecule indexes: \n"
            "  Unit cell unique molecule indexes:\n"
            "**** End of Check RE Duplicate Molecules in Unit Cell ****\n\n"
            "**** Check HL Duplicate Molecules in Unit Cell ****\n"
            "  Unit cell molecule indexes: \n"
            "  Unit cell unique molecule indexes:\n"
            "**** End of Check HL Duplicate Molecules in Unit Cell ****\n\n");
  EXPECT_EQ(none.re_nunique, 0);
  EXPECT_EQ(none.hl_nunique, 0);
  EXPECT_FALSE(none.hl_flag);
}

TEST(DuplicateMoleculesDeathTest, ValuesMissingForTheMolecules) {
  FileIO f;
  set_molecules(f, {1, 1}, {0.0, 0.0});
  // mol_scalar is now one entry short of nmols.
  f.mol_scalar.pop_back();
  EXPECT_FATAL(f.RE_check_unitcell_same_mols(false), 255,
               "line 5331 .*nmols is 2, mol_scalar holds 1 entries");
  // The pair check also stops on index 1 once mol_scalar is short.
  EXPECT_FATAL(f.RE_mols_if_the_same(0, 1), 255,
               "line 5330 .*molecule index 1 is outside the 1 molecules that have an atom count");
  // Restores the arrays so that only mol_triplet is wrong in the next check.
  set_molecules(f, {1, 1}, {0.0, 0.0});
  f.mol_triplet.clear();
  EXPECT_FATAL(f.HL_check_unitcell_same_mols(false), 255, "line 5331 .*mol_triplet holds 0");
  // A negative nmols is refused by the same size check.
  f.nmols = -1;
  EXPECT_FATAL(f.RE_check_unitcell_same_mols(false), 255, "line 5331 .*nmols is -1");
}

TEST(Stubs, AcceptTheirArgumentsAndChangeNothing) {
  FileIO f;
  set_molecules(f, {2}, {0.5});
  // AddBond returns true; none of these calls changes nmols, mol_natoms or mol_atypes.
  EXPECT_TRUE(f.AddBond(1, 2, 1, 0));
  f.SetFormalCharge(-1);
  f.SetSpinMultiplicity(3);
  f.SetIsotope(13);
  EXPECT_EQ(f.nmols, 1);
  EXPECT_EQ(f.mol_natoms, (std::vector<int>{2}));
  EXPECT_TRUE(f.mol_atypes.empty());
}

TEST(CiCharTraits, CompareStopsAtEitherEndAndAfterNCharacters) {
  struct Case {
    const char* s1;
    const char* s2;
    size_t n;
    int result;
  };
  // compare lowers both bytes: '[' (0x5B) against 'a' (0x61) gives -1, whereas upper-casing would
  // put 'A' (0x41) below '['. "ab" against "abc" with n = 5 ends at the shorter string's
  // terminator, and n = 0 compares nothing.
  const Case cases[] = {
      {"abc", "ABD", 3, -1},
      {"ABC", "abc", 3, 0},
      {"ab", "abc", 5, -1},
      {"abc", "ab", 5, 1},
      {"abX", "abY", 2, 0},
      {"abY", "ABx", 3, 1},
      {"x", "y", 0, 0},
      {"", "", 4, 0},
      // Lowered bytes compare as unsigned: 0xE9 is above every ASCII letter.
      {"\xE9", "z", 1, 1},
      {"[", "a", 1, -1},  // '[' lies between upper and lower case
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.s1) + " vs " + c.s2);
    EXPECT_EQ(ci_char_traits::compare(c.s1, c.s2, c.n), c.result);
  }
}

TEST(CiCharTraits, FindAndCharacterTests) {
  const char* hello = "Hello";
  // find returns a pointer to the first case-insensitive match within n characters, or s + n when
  // there is none; the 'o' at index 4 lies beyond n = 2.
  EXPECT_EQ(ci_char_traits::find(hello, 5, 'l'), hello + 2);
  EXPECT_EQ(ci_char_traits::find(hello, 5, 'L'), hello + 2);
  EXPECT_EQ(ci_char_traits::find(hello, 5, 'h'), hello);
  EXPECT_EQ(ci_char_traits::find(hello, 5, 'z'), hello + 5);
  EXPECT_EQ(ci_char_traits::find(hello, 2, 'o'), hello + 2);
  EXPECT_EQ(ci_char_traits::find(hello, 0, 'H'), hello);
  // A count of zero or below makes find return s itself.
  EXPECT_EQ(ci_char_traits::find(hello, -3, 'e'), hello);

  EXPECT_TRUE(ci_char_traits::eq('Q', 'q'));
  EXPECT_FALSE(ci_char_traits::eq('[', '{'));
  EXPECT_TRUE(ci_char_traits::ne('a', 'b'));
  EXPECT_FALSE(ci_char_traits::ne('Z', 'z'));
  EXPECT_TRUE(ci_char_traits::lt('A', 'b'));
  EXPECT_FALSE(ci_char_traits::lt('b', 'A'));
  EXPECT_TRUE(ci_char_traits::lt('[', 'a'));  // 'a' lowered stays above '['
  // Signed comparison: a byte above 127 orders before every ASCII character.
  EXPECT_TRUE(ci_char_traits::lt('\xE9', '\x01'));
  EXPECT_FALSE(ci_char_traits::lt('a', '\xE9'));
}

}  // namespace
