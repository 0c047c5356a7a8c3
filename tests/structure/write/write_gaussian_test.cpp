/*
 * Checks the Gaussian input writers (the fixed single point, HL and RE) against golden files, and
 * covers several edge cases: zero atoms, the checkpoint stem taken from the path, an element index
 * of 0, open failures, and splitting a crystal into one input per molecule. Each entry of kCases
 * wraps one writer behind a common signature. That lets one loop write each file with two atoms
 * and again with zero, then compare both results with the golden text. Before the comparison,
 * "<dir>" in the golden text is replaced by the run's temporary directory.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "death.h"
#include "fileio.h"
#include "qc_fixture.h"
#include "scoped_cwd.h"
#include "temp_dir.h"

using namespace durezuzir;

namespace {

// After each replacement the search resumes after the inserted text, so a replacement that
// contains the pattern is not rescanned. For example, replace_all("aXa", "a", "aa") finds "a" at 0
// and gives "aaXa". It then searches from 2, finds "a" at 3 and gives "aaXaa". The next search,
// from 5, finds nothing.
std::string replace_all(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// One writer called with a path and an atom count over the two-atom arrays.
struct GaussianCase {
  const char* golden;
  // The int is the atom count passed to the writer over the fixed two-atom arrays, so one case can
  // write both 2 atoms and 0.
  std::function<void(FileIO&, const std::string&, int)> write;
};

const GaussianCase kCases[] = {
    {"gjf_two_atoms.com",
     [](FileIO& f, const std::string& path, int n) {
       f.write_data_gjf(path.c_str(), n, kTwoTypes, kTwoX);
     }},
    {"gau_hl_two_atoms.com",
     [](FileIO& f, const std::string& path, int n) {
       f.write_gau_mol_com_HL(path.c_str(), n, kTwoTypes, kTwoX, "two atoms", "run.chk",
                              "B3LYP/6-31G(d)", 2000, 7, 4, kTail);
     }},
    {"gau_re_two_atoms.com",
     [](FileIO& f, const std::string& path, int n) {
       f.write_gau_mol_com_RE(path.c_str(), n, kTwoTypes, kTwoX, "two atoms", "run.chk", "-1 2",
                              "B3LYP/6-31G(d)", 2000, 7, 4, kTail);
     }},
};

}  // namespace

// Whole files against golden files; zero atoms give the same file without its atom lines.
TEST(GaussianWriters, WriteGoldenFilesAndNoAtomLinesForZeroAtoms) {
  for (const GaussianCase& c : kCases) {
    SCOPED_TRACE(c.golden);
    TempDir dir;
    const std::string path = dir.file("mol_01.com");
    // Golden files hold "<dir>" wherever the writer prints the output directory, so the expected
    // text is rebuilt for each temporary directory.
    const std::string expected = replace_all(golden(c.golden), "<dir>", dir.path());
    FileIO f;
    c.write(f, path, 2);
    EXPECT_EQ(read_file(path), expected);
    // This is the same object and the same path, so the zero-atom file replaces the two-atom one.
    // It must equal the two-atom text with exactly the kAtomLines block removed.
    c.write(f, path, 0);
    EXPECT_EQ(read_file(path), replace_all(expected, kAtomLines, ""));
  }
}

TEST(GaussianWriters, FixedSinglePointWithZeroAtomsEndsWithChargeLineAndTwoLineEnds) {
  TempDir dir;
  FileIO f;
  f.write_data_gjf(dir.file("empty.com").c_str(), 0, nullptr, nullptr);
  const std::string text = read_file(dir.file("empty.com"));
  ASSERT_GE(text.size(), 6u);
  // The zero-atom fixed single point ends with the "0 1" charge line and then two line ends. The
  // ASSERT_GE keeps substr from running on a file shorter than six bytes.
  EXPECT_EQ(text.substr(text.size() - 6), "0 1\n\n\n");
}

// The stem is the path cut at its last dot, wherever that dot stands.
TEST(GaussianWriters, FixedSinglePointStemIsPathCutAtLastDot) {
  TempDir dir;
  ScopedCwd cwd(dir.path());
  // The "run.1/in" case needs this directory to exist so the file can open. Its only dot lies in
  // the directory name, so the stem becomes "run", not a name inside run.1.
  ASSERT_TRUE(std::filesystem::create_directory("run.1"));
  struct {
    const char* path;
    const char* stem;
  } cases[] = {{"plain", "plain"}, {"a.b.com", "a.b"}, {"run.1/in", "run"}, {".com", ""}};
  FileIO f;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    f.write_data_gjf(c.path, 2, kTwoTypes, kTwoX);
    const std::string text = read_file(c.path);
    // The first line must be the %chk line built from the stem. The stem also stands alone as the
    // title line between blank lines, just before "0 1".
    EXPECT_EQ(text.substr(0, text.find('\n')), "%chk=" + std::string(c.stem) + ".chk");
    EXPECT_NE(text.find("\n\n" + std::string(c.stem) + "\n\n0 1\n"), std::string::npos);
  }
}

TEST(GaussianWriters, PlaceholderElementWritesTwoBlanksAndEmptyTailEndsAfterBlankLine) {
  TempDir dir;
  // An element index of 0 is the placeholder case: its symbol field comes out as two blanks ahead
  // of the coordinates.
  const int types[1] = {0};
  const double x[3] = {0.0, 0.0, 0.0};
  FileIO f;
  f.write_gau_mol_com_HL(dir.file("p.com").c_str(), 1, types, x, "t", "c", "m", 1, 0, 1, "");
  const std::string text = read_file(dir.file("p.com"));
  // With an empty tail, the file must end with the charge line, the single atom line and one empty
  // line, and nothing after that.
  const std::string end = "0 1\n      0.0000    0.0000    0.0000\n\n";
  ASSERT_GE(text.size(), end.size());
  EXPECT_EQ(text.substr(text.size() - end.size()), end);
}

TEST(GaussianWritersDeathTest, OpenFailureNamesThePathOnStandardError) {
  TempDir dir;
  const std::string path = dir.file("missing/x.com");
  FileIO f;
  // The gjf writer quotes the path, while the HL and RE writers print it bare. Each of the three
  // expected messages also names a different source location in fileio.
  EXPECT_FATAL(f.write_data_gjf(path.c_str(), 2, kTwoTypes, kTwoX), 255,
               "ERROR  durezuzir : fileio : line 908 : \nFailed to open output file \"" + path +
                   "\"\n");
  EXPECT_FATAL(f.write_gau_mol_com_HL(path.c_str(), 2, kTwoTypes, kTwoX, "t", "c", "m", 1, 0, 1,
                                      ""),
               255, "line 1213 : \nFailed to open output file " + path + "\n");
  EXPECT_FATAL(f.write_gau_mol_com_RE(path.c_str(), 2, kTwoTypes, kTwoX, "t", "c", "0 1", "m", 1,
                                      0, 1, ""),
               255, "line 1260 : \nFailed to open output file " + path + "\n");
}

// One fixed single point per whole molecule, named from the stub; the name line comes first.
TEST(GjfSplit, WritesOneInputPerMoleculeOfTheCrystal) {
  TempDir dir;
  const std::string stub = dir.file("run");
  FileIO f;
  testing::internal::CaptureStdout();
  // The crystal holds two whole molecules, so write_gjfsplit prints each output name, indented by
  // two blanks, and writes stub_01.com and stub_02.com. No third file may appear.
  f.write_gjfsplit((std::string(CV_TEST_DATA) + "/cif_two_molecules_across_face.cif").c_str(),
                   stub.c_str(), false, false);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "  " + stub + "_01.com\n  " + stub + "_02.com\n");
  for (const char* k : {"01", "02"}) {
    SCOPED_TRACE(k);
    EXPECT_EQ(read_file(stub + "_" + k + ".com"),
              replace_all(golden(std::string("gjfsplit_small_") + k + ".com"), "<dir>", dir.path()));
  }
  EXPECT_FALSE(std::filesystem::exists(stub + "_03.com"));
}

TEST(GjfSplitDeathTest, MissingOutputFolderStopsAtTheFirstInput) {
  TempDir dir;
  const std::string stub = dir.file("missing/run");
  FileIO f;
  // The first name is printed before its open fails, so the expected output shows "_01.com" and
  // then the fatal message, and nothing about "_02.com".
  EXPECT_FATAL(f.write_gjfsplit((std::string(CV_TEST_DATA) + "/cif_two_molecules_across_face.cif")
                                    .c_str(),
                                stub.c_str(), false, false),
               255, "  " + stub + "_01.com\n\nERROR  durezuzir : fileio : line 908 : \n");
}

TEST(GjfSplit, CrystalWithoutMoleculesWritesNothing) {
  TempDir dir;
  FileIO f;
  testing::internal::CaptureStdout();
  // A cell without atoms gives no molecules, so nothing is printed and the directory stays empty.
  f.write_gjfsplit((std::string(CV_TEST_DATA) + "/cif_cell_without_atoms.cif").c_str(),
                   dir.file("run").c_str(), false, false);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}
