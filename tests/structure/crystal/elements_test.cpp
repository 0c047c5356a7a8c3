/*
 * Checks the element tables and the FileIO lookups that read them. A hand-copied sample of rows is
 * compared field by field with Elements_m and nw_elem_radius_m, and every symbol from index 1 on
 * is checked for shape and uniqueness. The name, mass and index lookups are then run on cases that
 * pin their matching rules. Indices outside a table are expected to end the process through
 * EXPECT_FATAL with status 255.
 */
#include <gtest/gtest.h>

#include <string>

#include "death.h"
#include "element_tables.h"
#include "fileio.h"

using namespace durezuzir;

namespace {

// One expected row: z indexes both Elements_m and nw_elem_radius_m, so each sample row checks both
// tables at the same index.
struct TableRow {
  int z;
  const char* symbol;  // two characters, trailing blank for one-letter symbols
  double mass;
  int cov_radius;
  double nw_radius;
};

// A sample across the table, copied from the reference table by hand.
const TableRow kRows[] = {
    {0, "  ", 0.0, 180, 99999.99},   {1, "H ", 1.00794, 80, 0.35},   {2, "He", 4.0026, 400, 1.22},
    {6, "C ", 12.011, 180, 0.77},    {7, "N ", 14.0067, 170, 0.72},  {8, "O ", 15.9994, 170, 0.66},
    {11, "Na", 22.98977, 243, 1.4},  {17, "Cl", 35.4527, 250, 0.99}, {20, "Ca", 40.078, 248, 1.74},
    {26, "Fe", 55.847, 335, 1.165},  {28, "Ni", 58.6934, 405, 1.15}, {35, "Br", 79.904, 302, 1.14},
    {43, "Tc", 98.0, 338, 1.27},     {53, "I ", 126.9045, 350, 1.33},
    {63, "Eu", 151.965, 498, 1.65},  {74, "W ", 183.85, 342, 1.3},   {79, "Au", 196.9665, 375, 1.34},
    {83, "Bi", 208.9804, 385, 1.52}, {87, "Fr", 223.0, 450, 3.24},   {92, "U ", 238.029, 242, 1.66},
    {96, "Cm", 247.0, 228, 1.43},    {97, "Bk", 247.0, 225, 1.42},   {103, "Lr", 260.0, 210, 1.34},
};

TEST(ElementTables, SampleRowsMatchTheReferenceTable) {
  for (const TableRow& row : kRows) {
    SCOPED_TRACE(row.z);
    const ElementEntry& e = Elements_m[row.z];
    EXPECT_EQ(e.symbol[0], row.symbol[0]);
    EXPECT_EQ(e.symbol[1], row.symbol[1]);
    // Exact comparison rather than a tolerance: the table must hold the very double written in
    // kRows, so any edited digit fails.
    EXPECT_EQ(e.mass, row.mass);
    EXPECT_EQ(e.cov_radius, row.cov_radius);
    EXPECT_EQ(nw_elem_radius_m[row.z], row.nw_radius);
  }
  // Indices 104 and 105 lie past the sample and are checked on their own;
  // find_element_radius_from_index_nw(104) below returns the same 1.3.
  EXPECT_EQ(nw_elem_radius_m[104], 1.3);
  EXPECT_EQ(nw_elem_radius_m[105], 1.3);
}

TEST(ElementTables, EverySymbolIsUniqueAndWellFormed) {
  // Starts at 1 because row 0 holds the blank symbol, which would fail the capital-letter check;
  // row 0 still serves as the lower bound for every mass.
  for (int z = 1; z < kElementRows; z++) {
    SCOPED_TRACE(z);
    const char* s = Elements_m[z].symbol;
    EXPECT_TRUE(s[0] >= 'A' && s[0] <= 'Z');
    EXPECT_TRUE(s[1] == ' ' || (s[1] >= 'a' && s[1] <= 'z'));
    EXPECT_GT(Elements_m[z].mass, Elements_m[0].mass);
    // Each row is compared with every earlier row, row 0 included, so every pair is checked once.
    for (int other = 0; other < z; other++) {
      EXPECT_FALSE(Elements_m[other].symbol[0] == s[0] && Elements_m[other].symbol[1] == s[1]);
    }
  }
}

// The cases fix the rule. Case is ignored ("CA", "cl"), and a two-letter symbol may be followed by
// digits or a charge ("Cl1", "Fe3+"). A one-letter symbol must stand alone, so "C1" and "O2-" give
// -1. A single blank gives 0, the blank row, while the empty string, null and unknown symbols give
// -1.
TEST(ElementLookup, IndexFromName) {
  const FileIO io;
  const struct {
    const char* text;
    int index;
  } cases[] = {{"C", 6},   {"c", 6},     {"Cl", 17}, {"CL", 17}, {"cl", 17}, {"Cl1", 17},
               {"Fe3+", 26}, {"C1", -1}, {"O2-", -1}, {"CA", 20}, {"", -1},   {"D", -1},
               {" ", 0},   {"Lr", 103},  {"Xx", -1}, {"h", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("symbol '") + c.text + "'");
    EXPECT_EQ(io.find_element_index_from_name(c.text), c.index);
  }
  EXPECT_EQ(io.find_element_index_from_name(nullptr), -1);
}

TEST(ElementLookup, RadiusFromName) {
  const FileIO io;
  EXPECT_EQ(io.find_element_radius_from_name("C"), 0.77);
  EXPECT_EQ(io.find_element_radius_from_name("Fe"), 1.165);
  // An unknown name gives 9999.99, which differs from the 99999.99 that row 0 holds for the blank
  // name.
  EXPECT_EQ(io.find_element_radius_from_name("C1"), 9999.99);
  EXPECT_EQ(io.find_element_radius_from_name(" "), 99999.99);
}

// 40.0 gives Ar rather than Ca at 40.078, and 209.0 gives Bi, so the scan keeps the first row
// inside the tolerance, not the nearest one. Masses outside every tolerance, such as 0.05 and 300,
// give "A ".
TEST(ElementLookup, NameFromMassTakesTheFirstRowWithinTolerance) {
  const FileIO io;
  const struct {
    double mass;
    const char* name;
  } cases[] = {{12.0, "C "}, {247.0, "Cm"}, {209.0, "Bi"}, {40.0, "Ar"},
               {0.05, "A "}, {300.0, "A "}, {1.0, "H "},   {35.45, "Cl"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mass);
    // The buffer starts as three '#' with no terminator, so EXPECT_STREQ passes only if the lookup
    // writes the terminator as well.
    char name[3] = {'#', '#', '#'};
    io.find_element_name_from_mass(c.mass, name);
    EXPECT_STREQ(name, c.name);
  }
}

TEST(ElementLookup, IndexLookups) {
  const FileIO io;
  char name[3];
  // The name drops the trailing blank of one-letter symbols: index 6 gives "C", and index 0 gives
  // a single blank.
  io.find_element_name_from_index(6, name);
  EXPECT_STREQ(name, "C");
  io.find_element_name_from_index(17, name);
  EXPECT_STREQ(name, "Cl");
  io.find_element_name_from_index(0, name);
  EXPECT_STREQ(name, " ");
  EXPECT_EQ(io.find_element_mass_from_index(8), 15.9994);
  // This radius is the integer column divided by 250: 80 / 250 = 0.32 for H and 180 / 250 = 0.72
  // for C. The first check is exact so that it pins that very division.
  EXPECT_EQ(io.find_element_radius_from_index(1), 80.0 / 250.0);
  EXPECT_DOUBLE_EQ(io.find_element_radius_from_index(1), 0.32);
  EXPECT_DOUBLE_EQ(io.find_element_radius_from_index(6), 0.72);
  EXPECT_EQ(io.find_element_radius_from_index_nw(104), 1.3);
  EXPECT_EQ(io.find_element_radius_from_index_nw(6), 0.77);
}

// The two-letter symbol is tried first, then one letter. "CA" keeps Ca (20), while "C1" falls back
// to C and "O2-" to O. A leading digit, "D", "?" and "X1" find nothing.
TEST(ElementLookup, OneLetterRuleForTypeSymbols) {
  const FileIO io;
  const struct {
    const char* text;
    int index;
  } cases[] = {{"C1", 6},  {"O2-", 8},  {"N+", 7},    {"Cl1", 17}, {"Fe3+", 26}, {"CA", 20},
               {"c1", 6},  {"H", 1},    {"D", -1},    {"D1", -1},  {"Xx", -1},   {"?", -1},
               {"", -1},   {"1C", -1},  {"X1", -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("symbol '") + c.text + "'");
    EXPECT_EQ(io.find_element_index_two_then_one_letter(c.text), c.index);
  }
}

// Each lookup has its own valid range: 104 is fatal for the covalent radius, while the nw radius
// accepts 104 (see above) and fails at 106.
TEST(ElementLookupDeathTest, IndexOutsideTheTableIsFatal) {
  const FileIO io;
  char name[3];
  EXPECT_FATAL(io.find_element_mass_from_index(-1), 255, "line 5000 .*Element index -1");
  EXPECT_FATAL(io.find_element_radius_from_index(104), 255, "Element index 104");
  EXPECT_FATAL(io.find_element_name_from_index(-1, name), 255, "Element index -1");
  EXPECT_FATAL(io.find_element_radius_from_index_nw(106), 255, "Element index 106");
}

}  // namespace
