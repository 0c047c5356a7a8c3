#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "cell_fixture.h"
#include "crystal/cell_list.h"
#include "death.h"
#include "fileio.h"
#include "molecules/bond_graph.h"
#include "util/parallel.h"

using namespace durezuzir;

namespace {

SymOp parse(const std::string& text) {
  const FileIO io;
  SymOp op{};
  io.ParseTransformString(text, op);
  return op;
}

struct ParseCase {
  const char* text;
  double rot[3][3];
  double trans[3];
};

const ParseCase kParseCases[] = {
    {"x,y,z", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 0, 0}},
    {"-x,-y,-z", {{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}, {0, 0, 0}},
    {"X,Y,Z", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 0, 0}},
    {"x-y,x,z", {{1, -1, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 0, 0}},
    {"-x-y,y,z", {{-1, -1, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 0, 0}},
    {"1/2+x,1/2-y,-z", {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}, {0.5, 0.5, 0}},
    {"x+1/2,-y+1/2,-z", {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}, {0.5, 0.5, 0}},
    {"-x+1/2,y+1/2,-z+1/2", {{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}, {0.5, 0.5, 0.5}},
    {"x-1/4,y,z", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0.75, 0, 0}},
    {"x-0.25,y,z", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0.75, 0, 0}},
    {"x-.25,y,z", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0.75, 0, 0}},
    {"x-1.25,y,z", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {-0.25, 0, 0}},
    {"x+2.5,y,z", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {1.5, 0, 0}},
    {"2x,y,z", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {1, 0, 0}},
    {"-1/2+x,y,z", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0.5, 0, 0}},
    {"x,y,z+2/3", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 0, 2.0 / 3.0}},
    {" x , _y, z_ ", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 0, 0}},
    // Every number that is not a denominator is the numerator, one that starts with "0" or "."
    // too; each component starts from the numerator 0.
    {"x+1/2,y+0/2,z", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0.5, 0, 0}},
    {"x+3/4,y+.5/2,z-0.5/4", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0.75, 0.25, 0.875}},
    {"x+01/4,y,z", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0.25, 0, 0}},
    {"x+1,y,z/3", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 0, 0}},
    // Any number after a pending "/" is the denominator.
    {"x,y+1/02,z+3/0.5e1", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 0.5, 0.6}},
    // An empty third component leaves its row untouched.
    {"x,y,", {{1, 0, 0}, {0, 1, 0}, {0, 0, 0}}, {0, 0, 0}},
    // Text after a third comma is ignored.
    {"x,y,z,-x+1/2", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 0, 0}},
    // A "." that begins no number is skipped; unknown characters are ignored.
    {"x.,y+.,z'", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 0, 0}},
    // A number reads with its exponent: the longest decimal number there.
    {"x+1e-1,y,z", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0.1, 0, 0}},
    {"x,y-2.5E-1,z", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 0.75, 0}},
    {"x,y,z+1/2e0", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 0, 0.5}},
    {"1 0 0 0.5 0 1 0 0 0 0 1 0", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0.5, 0, 0}},
    {"0 -1 0 0.25 1 -1 0 -0.5 0 0 1 1e-1", {{0, -1, 0}, {1, -1, 0}, {0, 0, 1}}, {0.25, 0.5, 0.1}},
    // Twelve-number reading stops at the first thing that is not a number.
    {"1 0 0 0.5 0 1 a 0.5", {{1, 0, 0}, {0, 1, 0}, {0, 0, 0}}, {0.5, 0, 0}},
};

TEST(ParseTransformString, SymbolicAndTwelveNumberForms) {
  for (const ParseCase& c : kParseCases) {
    SCOPED_TRACE(c.text);
    const SymOp op = parse(c.text);
    for (int r = 0; r < 3; r++) {
      for (int k = 0; k < 3; k++) EXPECT_EQ(op.rot[r][k], c.rot[r][k]) << "rot " << r << k;
      EXPECT_DOUBLE_EQ(op.trans[r], c.trans[r]) << "trans " << r;
    }
  }
}

TEST(ParseTransformString, OnlyGivenEntriesAreWritten) {
  const FileIO io;
  SymOp op = {{{7, 7, 7}, {7, 7, 7}, {7, 7, 7}}, {0.25, 0.25, 0.25}};
  io.ParseTransformString("-y,x,", op);
  EXPECT_EQ(op.rot[0][1], -1);
  EXPECT_EQ(op.rot[0][0], 7);
  EXPECT_EQ(op.rot[1][0], 1);
  EXPECT_EQ(op.rot[2][2], 7);
  EXPECT_EQ(op.trans[2], 0.25);
}

TEST(ParseTransformString, ZeroDivisorGivesAnInfiniteTranslation) {
  // 1e-400 is 0 as a double; the expansion stops at the infinite position (place 5520).
  for (const char* text : {"x+1/1e-400,y,z", "x+1/0,y,z", "x-1/0.0,y,z", "x+0/0,y,z"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(std::fabs(parse(text).trans[0]), std::numeric_limits<double>::infinity());
  }
}

TEST(ParseTransformStringDeathTest, TextsOfNeitherFormAreFatal) {
  const FileIO io;
  SymOp op{};
  EXPECT_FATAL(io.ParseTransformString("xyz", op), 255,
               "line 5010 .*Symmetry operation \"xyz\" is neither");
  EXPECT_FATAL(io.ParseTransformString("", op), 255, "line 5010 .*\"\" is neither");
  EXPECT_FATAL(io.ParseTransformString("x,y", op), 255,
               "line 5011 .*\"x,y\" has fewer than three components");
  EXPECT_FATAL(io.ParseTransformString("-x+1/2,", op), 255, "line 5011");
}

// A letter that is no axis would put every copy at the origin; an "e" or "E" belongs to a number
// only as its exponent, and blanks and underscores are gone before the letters are read.
TEST(ParseTransformStringDeathTest, LettersOtherThanTheAxesAreFatal) {
  struct Case {
    const char* text;
    const char* message;  // regex
  };
  const Case cases[] = {
      {"q,r,s",
       "line 5010 .*Symmetry operation \"q,r,s\" holds the letter \"q\", which is neither an "
       "axis \\(x, y, z\\) nor the exponent of a number"},
      {"x,y,z+a", "\"x,y,z\\+a\" holds the letter \"a\""},
      {"X,Y,W", "\"X,Y,W\" holds the letter \"W\""},
      {"x+1e,y,z", "\"x\\+1e,y,z\" holds the letter \"e\""},
      {"x,y-e1/4,z", "\"x,y-e1/4,z\" holds the letter \"e\""},
      {"x,y,z+1/2E", "\"x,y,z\\+1/2E\" holds the letter \"E\""},
      {"x, y, z_t", "\"x, y, z_t\" holds the letter \"t\""},
  };
  const FileIO io;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SymOp op{};
    EXPECT_FATAL(io.ParseTransformString(c.text, op), 255, c.message);
  }
}

TEST(SymOp, ApplyRotatesThenTranslatesWithoutWrapping) {
  const SymOp op = parse("-y+1/2,x-1/4,-z");
  const Vec3 p = op.apply({0.1, 0.7, 0.9});
  EXPECT_EQ(p.x, -0.7 + 0.5);
  EXPECT_EQ(p.y, 0.1 + 0.75);
  EXPECT_EQ(p.z, -0.9);  // not brought into the cell
}

// Fills io with atoms (fractional positions) and operations, as the reader does before expanding.
void load(FileIO& io, const std::vector<std::string>& ops, const std::vector<double>& x_s) {
  io.spacegroup_ops = ops;
  io.natoms_cif = static_cast<int>(x_s.size() / 3);
  io.cif_x_s = x_s;
  io.cif_x.assign(x_s.size(), 0.0);
  io.cif_atypes.clear();
  io.cif_bond_radius.clear();
  for (int a = 0; a < io.natoms_cif; a++) {
    io.cif_atypes.push_back(6 + a);
    io.cif_bond_radius.push_back(0.5 + a);
  }
}

TEST(MakeSpacegroupP1, TranslationWithAnExponentMovesTheCopyOffTheOriginal) {
  FileIO io;
  load(io, {"x,y,z", "x+1e-1,y,z"}, {0.2, 0.2, 0.2});
  testing::internal::CaptureStdout();
  io.make_spacegroup_P1(3);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");  // no overlap
  ASSERT_EQ(io.natoms_cif, 2);
  EXPECT_EQ(io.cif_x_s[3], 0.2 + 0.1);
}

TEST(MakeSpacegroupP1, CopiesComeOperationByOperationAndAreWrapped) {
  FileIO io;
  load(io, {"x,y,z", "-x,-y,-z", "x+1/2,y,z"}, {0.1, 0.2, 0.3, 0.7, 0.8, 0.6});
  testing::internal::CaptureStdout();
  io.make_spacegroup_P1(3);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  ASSERT_EQ(io.natoms_cif, 6);
  const double want[6][3] = {{0.1, 0.2, 0.3}, {0.7, 0.8, 0.6}, {0.9, 0.8, 0.7},
                             {0.3, 0.2, 0.4}, {0.6, 0.2, 0.3}, {0.2, 0.8, 0.6}};
  for (int a = 0; a < 6; a++) {
    SCOPED_TRACE(a);
    for (int k = 0; k < 3; k++) EXPECT_NEAR(io.cif_x_s[3 * a + k], want[a][k], 1e-15);
    EXPECT_EQ(io.cif_atypes[a], 6 + a % 2);
    EXPECT_EQ(io.cif_bond_radius[a], 0.5 + a % 2);
  }
  EXPECT_EQ(io.cif_x.size(), 18u);
}

TEST(MakeSpacegroupP1, CopyPositionSumsRowsInTheirOrderThenTranslation) {
  FileIO io;
  // ((0.1 + 0.2) + 0.3) + 0 differs in its last bit from 0.1 + (0.2 + 0.3).
  load(io, {"x+y+z,y,z"}, {0.1, 0.2, 0.3});
  io.make_spacegroup_P1(3);
  EXPECT_EQ(io.cif_x_s[0], (0.1 + 0.2) + 0.3);
  EXPECT_NE(io.cif_x_s[0], 0.1 + (0.2 + 0.3));
  // -0.9 wrapped by one step; 1.5 + 0.5 = 2.0 wrapped once stays 1.0.
  load(io, {"-x,y+1/2,z"}, {0.9, 1.5, 0.5});
  io.make_spacegroup_P1(3);
  EXPECT_DOUBLE_EQ(io.cif_x_s[0], 0.1);
  EXPECT_EQ(io.cif_x_s[1], 1.0);
}

TEST(MakeSpacegroupP1, SpecialPositionKeepsTheEarlierCopyAndWarns) {
  FileIO io;
  load(io, {"x,y,z", "-x,-y,-z"}, {0.0, 0.0, 0.0, 0.25, 0.5, 0.125});
  testing::internal::CaptureStdout();
  io.make_spacegroup_P1(3);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "WARNING: Overlapped atoms detected and to be removed\n"
            "         Number of overlapped atoms is 1\n"
            "         Number of remaining atoms is 3\n");
  ASSERT_EQ(io.natoms_cif, 3);
  EXPECT_EQ(io.cif_atypes, (std::vector<int>{6, 7, 7}));
  EXPECT_EQ(io.cif_x_s[0], 0.0);
  EXPECT_DOUBLE_EQ(io.cif_x_s[6], 0.75);
  EXPECT_EQ(io.cif_x_s.size(), 9u);
  EXPECT_EQ(io.cif_bond_radius.size(), 3u);
  EXPECT_EQ(io.cif_x.size(), 9u);
}

TEST(MakeSpacegroupP1, OverlapTestWrapsAcrossTheFaceAndIgnoresElements) {
  FileIO io;
  // 0.9999999 and 0.0 are one site; the second atom (another element) lies within 1e-3.
  load(io, {"x,y,z"}, {0.9999999, 0.5, 0.5, 0.0, 0.5, 0.5, 0.0005, 0.5, 0.5});
  testing::internal::CaptureStdout();
  io.make_spacegroup_P1(3);
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(io.natoms_cif, 1);
  EXPECT_EQ(io.cif_atypes[0], 6);
  EXPECT_EQ(io.cif_x_s[0], 0.9999999);
}

// Operations with rotations: urea's P -4 21 m, and C m m 2 (its centring as four more).
const std::vector<std::string> kUreaOps = {"x,y,z",          "-x,-y,z",        "y,-x,-z",
                                           "-y,x,-z",        "1/2+x,1/2-y,-z", "1/2-x,1/2+y,-z",
                                           "1/2+y,1/2+x,z",  "1/2-y,1/2-x,z"};
const std::vector<std::string> kCmm2Ops = {"x,y,z",         "-x,-y,z",        "x,-y,z",
                                           "-x,y,z",        "x+1/2,y+1/2,z",  "-x+1/2,-y+1/2,z",
                                           "x+1/2,-y+1/2,z", "-x+1/2,y+1/2,z"};
// Urea's asymmetric unit (C, O, N, H, H): C and O on special positions.
const std::vector<double> kUreaSites = {0.0,    0.5,    0.3328, 0.0,    0.5,    0.5971,
                                        0.1447, 0.6447, 0.1792, 0.2552, 0.7552, 0.2845,
                                        0.1428, 0.6428, -0.0352};

// The same crystal with whole cells added to every site's coordinates keeps the same copies:
// the overlap test looks at any distance of whole cells, not only at the one step that wraps the
// positions. Positions may differ from the unshifted ones by whole cells only.
TEST(MakeSpacegroupP1, SitesShiftedByWholeCellsGiveTheCellOfTheUnshiftedSites) {
  struct Crystal {
    const char* what;
    const std::vector<std::string>* ops;
    std::vector<double> sites;
    int natoms;  // in P1
  };
  const Crystal crystals[] = {
      {"urea", &kUreaOps, kUreaSites, 16},
      {"C m m 2, one atom on a mirror", &kCmm2Ops, {0.75, 0.75, 0.6667}, 4},
  };
  const double shifts[][3] = {{2, 0, 0}, {3, 0, 0}, {0, 1, 0},      {3, 3, 3},
                              {-5, 2, -1}, {2e6, 0, 0}, {2e6, -3, 2e6}};
  for (const Crystal& c : crystals) {
    SCOPED_TRACE(c.what);
    FileIO cell;
    load(cell, *c.ops, c.sites);
    testing::internal::CaptureStdout();
    cell.make_spacegroup_P1(3);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(cell.natoms_cif, c.natoms);
    for (const auto& shift : shifts) {
      SCOPED_TRACE(testing::Message() << shift[0] << " " << shift[1] << " " << shift[2]);
      std::vector<double> sites = c.sites;
      for (size_t i = 0; i < sites.size(); i++) sites[i] += shift[i % 3];
      FileIO shifted;
      load(shifted, *c.ops, sites);
      testing::internal::CaptureStdout();
      shifted.make_spacegroup_P1(3);
      testing::internal::GetCapturedStdout();
      ASSERT_EQ(shifted.natoms_cif, cell.natoms_cif);
      EXPECT_EQ(shifted.cif_atypes, cell.cif_atypes);
      for (size_t i = 0; i < cell.cif_x_s.size(); i++) {
        // Two million cells out, a coordinate keeps about 1e-10 of its fraction.
        EXPECT_NEAR(FileIO::wrap_displacement_full(shifted.cif_x_s[i] - cell.cif_x_s[i]), 0.0,
                    1e-9)
            << "coordinate " << i;
      }
    }
  }
}

// Random sites in the second cell along every axis ([1, 2)) give the cell of the same sites in
// the first: sites on special positions, and sites repeated as the image of another under one of
// the operations, whose copies coincide with that site's.
TEST(MakeSpacegroupP1, RandomSitesInTheSecondCellGiveTheCellOfTheFirst) {
  const std::vector<std::vector<std::string>> groups = {
      kUreaOps,
      kCmm2Ops,
      {"x,y,z", "-x,y+1/2,-z+1/2", "-x,-y,-z", "x,-y+1/2,z+1/2"},
      {"x,y,z", "-y,x-y,z", "-x+y,-x,z", "-x,-y,-z", "y,-x+y,-z", "x-y,x,-z"},
  };
  const double special[][3] = {{0, 0, 0}, {0, 0.5, 0.3}, {0.5, 0.5, 0.5}, {1.0 / 3, 2.0 / 3, 0.1}};
  std::mt19937 rng(2);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  int with_overlaps = 0;
  const int trials = 200;
  for (int trial = 0; trial < trials; trial++) {
    SCOPED_TRACE(trial);
    const std::vector<std::string>& ops = groups[trial % groups.size()];
    std::vector<double> sites;
    const int nsites = 1 + static_cast<int>(rng() % 6);
    for (int a = 0; a < nsites; a++) {
      const size_t kind = rng() % 4;
      Vec3 p{unit(rng), unit(rng), unit(rng)};
      if (kind == 1) {
        const double* q = special[rng() % 4];
        p = {q[0], q[1], q[2]};
      } else if (kind == 2 && a > 0) {
        SymOp op{};
        FileIO().ParseTransformString(ops[rng() % ops.size()], op);
        p = op.apply(atom_at(sites, static_cast<int>(rng() % a)));
        p = each(p, [](double v) { return v - std::floor(v); });  // into the first cell
      }
      sites.insert(sites.end(), {p.x, p.y, p.z});
    }
    std::vector<double> second = sites;
    for (double& v : second) v += 1.0;
    FileIO first_cell;
    FileIO second_cell;
    load(first_cell, ops, sites);
    load(second_cell, ops, second);
    testing::internal::CaptureStdout();
    first_cell.make_spacegroup_P1(3);
    second_cell.make_spacegroup_P1(3);
    testing::internal::GetCapturedStdout();
    if (first_cell.natoms_cif < static_cast<int>(ops.size()) * nsites) with_overlaps++;
    ASSERT_EQ(second_cell.natoms_cif, first_cell.natoms_cif);
    EXPECT_EQ(second_cell.cif_atypes, first_cell.cif_atypes);
    for (size_t i = 0; i < first_cell.cif_x_s.size(); i++) {
      EXPECT_NEAR(
          FileIO::wrap_displacement_full(second_cell.cif_x_s[i] - first_cell.cif_x_s[i]), 0.0,
          1e-12);
    }
  }
  EXPECT_GT(with_overlaps, trials / 2);
}

TEST(MakeSpacegroupP1, ChainedOverlapRemovesTheMiddleCopyOnly) {
  FileIO io;
  // a-b and b-c are within 1e-3 (squared 0.81e-6), a-c is not (squared 3.24e-6).
  load(io, {"x,y,z"}, {0.1, 0.1, 0.1, 0.1009, 0.1, 0.1, 0.1018, 0.1, 0.1});
  testing::internal::CaptureStdout();
  io.make_spacegroup_P1(3);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("overlapped atoms is 1\n"),
            std::string::npos);
  ASSERT_EQ(io.natoms_cif, 2);
  EXPECT_EQ(io.cif_atypes, (std::vector<int>{6, 8}));
}

TEST(MakeSpacegroupP1, NoOperationsOrNoAtomsLeaveAnEmptyCell) {
  FileIO io;
  load(io, {}, {0.1, 0.2, 0.3});
  io.make_spacegroup_P1(3);
  EXPECT_EQ(io.natoms_cif, 0);
  EXPECT_TRUE(io.cif_atypes.empty());
  EXPECT_TRUE(io.cif_x_s.empty());
  load(io, {"x,y,z", "-x,-y,-z"}, {});
  io.make_spacegroup_P1(0);
  EXPECT_EQ(io.natoms_cif, 0);
  EXPECT_TRUE(io.cif_x.empty());
}

TEST(MakeSpacegroupP1, DebugDumpShowsEachParsedOperation) {
  FileIO io;
  io.bdebug = true;
  load(io, {"-x+1/2,y,-z-1/4"}, {0.1, 0.2, 0.3});
  testing::internal::CaptureStdout();
  io.make_spacegroup_P1(3);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            ">> operations: -x+1/2,y,-z-1/4\n"
            "matrix:\n"
            "  -1   0   0\n"
            "   0   1   0\n"
            "   0   0  -1\n"
            "vector: \n"
            "  0.5  0  0.75\n"
            "-------------------\n");
}

TEST(MakeSpacegroupP1DeathTest, ExpansionBeyondTheCopyLimitIsFatalBeforeAllocating) {
  FileIO io;
  io.spacegroup_ops = {"x,y,z", "-x,-y,-z"};
  io.natoms_cif = 10000001;  // no arrays: the check must come first
  EXPECT_FATAL(io.make_spacegroup_P1(3), 255,
               "line 5012 .*2 operations x 10000001 atoms exceeds 20000000");
}

TEST(MakeSpacegroupP1DeathTest, BadOperationTextStopsTheExpansion) {
  FileIO io;
  load(io, {"x,y,z", "x y z"}, {0.1, 0.2, 0.3});
  io.spacegroup_ops[1] = "xyz";
  EXPECT_FATAL(io.make_spacegroup_P1(3), 255, "\"xyz\" is neither");
}

TEST(MakeSpacegroupP1DeathTest, FirstFailureOfTheFirstFailingOperationStopsWhateverTheThreads) {
  // Enough atoms for several chunks: one far atom that the first operation takes out of range
  // (x + y overflows) late in the atoms, and a second operation that is no operation at all.
  const int n = static_cast<int>(3 * kLightItemsPerChunk);
  std::vector<double> x_s(3 * static_cast<size_t>(n), 0.25);
  for (int a = 0; a < n; a++) x_s[3 * a] = (a % 1000) * 1e-3;
  x_s[3 * (n - 10)] = 1e308;
  x_s[3 * (n - 10) + 1] = 1e308;
  for (int threads : {1, 4}) {
    SCOPED_TRACE(threads);
    limit_worker_threads(threads);
    FileIO io;
    load(io, {"x+y,y,z", "xyz"}, x_s);
    EXPECT_FATAL(io.make_spacegroup_P1(3), 255,
                 "Symmetry operation \"x\\+y,y,z\" gives a position out of range");
  }
  limit_worker_threads(0);
}

TEST(MakeSpacegroupP1, ManyAtomsGiveTheSameCellWhateverTheThreads) {
  // Copies across several chunks, with special positions and near copies that overlap.
  const int n = static_cast<int>(kLightItemsPerChunk) + 5000;
  std::vector<double> x_s;
  for (int a = 0; a < n; a++) {
    const double base[3] = {(a % 53) / 53.0, (a / 53 % 47) / 47.0, (a / 2491) / 14.0};
    for (double v : base) x_s.push_back(a % 7 == 0 ? 0.5 * (a % 3) : v + (a % 5) * 4e-4);
  }
  std::vector<FileIO> runs(2);
  for (int t = 0; t < 2; t++) {
    limit_worker_threads(t == 0 ? 1 : 4);
    load(runs[t], {"x,y,z", "-x,-y,-z", "x+1/2,y+1/2,z"}, x_s);
    testing::internal::CaptureStdout();
    runs[t].make_spacegroup_P1(3);
    testing::internal::GetCapturedStdout();
  }
  limit_worker_threads(0);
  EXPECT_LT(runs[0].natoms_cif, 3 * n);
  EXPECT_EQ(runs[0].natoms_cif, runs[1].natoms_cif);
  EXPECT_EQ(runs[0].cif_atypes, runs[1].cif_atypes);
  EXPECT_EQ(runs[0].cif_x_s, runs[1].cif_x_s);
}

// The expansion returns the separation's cell list of the copies, which found their overlaps,
// only when every copy stays; the expansion itself is that of make_spacegroup_P1, and the
// separation given the list finds the molecules it finds without.
TEST(MakeSpacegroupP1, ReturnsTheSeparationsCellListOnlyWhenEveryCopyStays) {
  struct Case {
    const char* what;
    std::vector<double> x_s;
    double radius_of_last;  // angstrom
    bool returned;
  };
  const Case cases[] = {
      {"general positions", {0.1, 0.2, 0.3, 0.7, 0.8, 0.6}, 0.77, true},
      {"an atom on the inversion centre", {0.0, 0.0, 0.0, 0.25, 0.5, 0.125}, 0.77, false},
      {"a wide radius (a candidate of every query)", {0.1, 0.2, 0.3, 0.7, 0.8, 0.6}, 6.0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FileIO returning;
    FileIO plain;
    for (FileIO* io : {&returning, &plain}) {
      set_cell_with_lattice(*io, 10.0, 11.0, 12.0, 90.0, 100.0, 90.0);
      load(*io, {"x,y,z", "-x,-y,-z"}, c.x_s);
      io->cif_bond_radius.back() = c.radius_of_last;
    }
    testing::internal::CaptureStdout();
    std::optional<PeriodicCellList> cells = returning.expand_to_P1();
    plain.make_spacegroup_P1(3);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(cells.has_value(), c.returned);
    EXPECT_EQ(returning.natoms_cif, plain.natoms_cif);
    EXPECT_EQ(returning.cif_atypes, plain.cif_atypes);
    EXPECT_EQ(returning.cif_x_s, plain.cif_x_s);
    EXPECT_EQ(returning.cif_x.size(), plain.cif_x.size());
    if (!cells) continue;
    EXPECT_EQ(cells->atoms(), returning.natoms_cif);
    returning.separate_molecules(false, std::move(cells));
    plain.separate_cif_molecules(false);
    EXPECT_EQ(returning.ucell_mol_natoms, plain.ucell_mol_natoms);
    EXPECT_EQ(returning.ucell_mol_atoms, plain.ucell_mol_atoms);
  }
}

}  // namespace
