/*
 * Tests XYZ reading through FileIO: each test names or writes a file, calls read_data_xyz, and
 * checks natoms_cif, cif_atypes and cif_x, the flat array of three coordinates per atom.
 * read_xyz_text writes text to a temporary file first, so most cases need no data file. Death
 * tests expect exit status 255 and a message that gives the fatal place number.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "death.h"
#include "fileio.h"
#include "temp_dir.h"
#include "util/text_format.h"

using namespace durezuzir;

namespace {

// Folder of the shipped test files; tests append a file name to it.
const std::string kData = CV_TEST_DATA;

// Writes text to a file of the temporary folder and reads it as XYZ.
void read_xyz_text(FileIO& f, const TempDir& dir, const std::string& text) {
  // Every call writes the same in.xyz, so a second call with the same folder overwrites the first
  // text.
  const std::string path = dir.file("in.xyz");
  write_file(path, text);
  f.read_data_xyz(path.c_str());
}

TEST(ReadXyz, CountLineTakesTheLeadingInteger) {
  struct Case {
    const char* count_line;
    int natoms;
  };
  // Only the leading integer counts: "3 atoms" gives 3, and "+2" and "\t4" show that a sign and
  // leading whitespace are accepted.
  const Case cases[] = {{"3 atoms", 3}, {"  12", 12}, {"+2", 2},
                        {"\t4", 4},      {"0", 0},     {"0 atoms", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count_line);
    std::string text = std::string(c.count_line) + "\ncomment\n";
    // Atom i gets x = i, so checking cif_x[3 * i] against i shows the atoms keep their file order.
    for (int i = 0; i < c.natoms; i++) text += "C " + std::to_string(i) + " 0 0\n";
    // With count 0 this line is the only atom line, so an empty cif_atypes shows that zero takes
    // no line.
    text += "O 9 9 9\n";  // lines after the count are not read
    TempDir dir;
    FileIO f;
    read_xyz_text(f, dir, text);
    EXPECT_EQ(f.natoms_cif, c.natoms);
    ASSERT_EQ(f.cif_atypes.size(), static_cast<size_t>(c.natoms));
    ASSERT_EQ(f.cif_x.size(), 3 * static_cast<size_t>(c.natoms));
    for (int i = 0; i < c.natoms; i++) {
      EXPECT_EQ(f.cif_atypes[i], 6);
      EXPECT_EQ(f.cif_x[3 * i], i);
    }
  }
}

TEST(ReadXyz, SymbolFormsAndCoordinateFields) {
  FileIO f;
  f.read_data_xyz((kData + "/xyz_symbol_forms.xyz").c_str());
  // Sodium is the sixth atom, so its coordinates are cif_x[15..17]; cif_x[9] is x of the fourth
  // atom, C1.
  ASSERT_EQ(f.natoms_cif, 6);
  // CL, cl, h, C1 (one-letter element before a digit), Fe3+, Na after a leading tab.
  EXPECT_EQ(f.cif_atypes, (std::vector<int>{17, 17, 1, 6, 26, 11}));
  // The sodium line: exponent form, an integer field, and a fifth field that is ignored.
  EXPECT_EQ(f.cif_x[15], 1.5);
  EXPECT_EQ(f.cif_x[16], -0.225);
  EXPECT_EQ(f.cif_x[17], 3.0);
  EXPECT_EQ(f.cif_x[9], 3.0);
}

TEST(ReadXyz, CrLfFileReadsLikeItsLfTwin) {
  const std::string crlf_path = kData + "/xyz_crlf_water.xyz";
  std::string lf = read_file(crlf_path);
  std::string::size_type pos;
  while ((pos = lf.find('\r')) != std::string::npos) lf.erase(pos, 1);
  ASSERT_EQ(lf.find('\r'), std::string::npos);

  FileIO with_crlf;
  with_crlf.read_data_xyz(crlf_path.c_str());
  TempDir dir;
  FileIO with_lf;
  read_xyz_text(with_lf, dir, lf);
  EXPECT_EQ(with_crlf.natoms_cif, 3);
  EXPECT_EQ(with_crlf.cif_atypes, (std::vector<int>{8, 1, 1}));
  EXPECT_EQ(with_crlf.cif_atypes, with_lf.cif_atypes);
  EXPECT_EQ(with_crlf.cif_x, with_lf.cif_x);
  // cif_x[2] is the oxygen's z and cif_x[8] is the second hydrogen's z.
  EXPECT_EQ(with_crlf.cif_x[2], 0.1173);
  EXPECT_EQ(with_crlf.cif_x[8], -0.4692);
}

TEST(ReadXyz, FileOfTheXyzWriterReadsBack) {
  const std::vector<int> atypes = {6, 17, 1, 26};
  std::vector<double> x = {0.123456789012345, -1.5,  2.0 / 3.0, 10.25,     0.0, -0.0000000000499,
                           123.45678901234,   1e-11, -7.75,     1.0 / 7.0, 2.5, -3.25};
  TempDir dir;
  const std::string path = dir.file("written.xyz");
  FileIO writer;
  writer.write_data_xyz(path.c_str(), 4, const_cast<int*>(atypes.data()), x.data());

  FileIO f;
  f.read_data_xyz(path.c_str());
  ASSERT_EQ(f.natoms_cif, 4);
  EXPECT_EQ(f.cif_atypes, atypes);
  for (size_t k = 0; k < x.size(); k++) {
    SCOPED_TRACE(k);
    // The writer keeps ten decimals, so the expected value goes through "%.10f" and back:
    // -0.0000000000499 and 1e-11 both come back as zero.
    EXPECT_EQ(f.cif_x[k], std::strtod(strprintf("%.10f", x[k]).c_str(), nullptr));
  }
}

TEST(ReadXyz, SecondReadingReplacesTheAtomsOnly) {
  TempDir dir;
  FileIO f;
  // These fields lie outside the atom data; after two reads they are unchanged, while the atoms of
  // the second file replace those of the first rather than being appended.
  f.cif_x_s = {0.5, 0.5, 0.5};
  f.cell_latt[0] = 7.0;
  f.identifier = "kept";
  read_xyz_text(f, dir, "3\n\nC 1 1 1\nC 2 2 2\nC 3 3 3\n");
  read_xyz_text(f, dir, "1\n\nO 4 5 6\n");
  EXPECT_EQ(f.natoms_cif, 1);
  EXPECT_EQ(f.cif_atypes, (std::vector<int>{8}));
  EXPECT_EQ(f.cif_x, (std::vector<double>{4, 5, 6}));
  EXPECT_EQ(f.cif_x_s, (std::vector<double>{0.5, 0.5, 0.5}));
  EXPECT_EQ(f.cell_latt[0], 7.0);
  EXPECT_EQ(f.identifier, "kept");
}

TEST(ReadXyzDeathTest, BrokenFilesStopWithTheirPlace) {
  struct Case {
    const char* name;
    const char* text;
    const char* regex;
  };
  const Case cases[] = {
      {"count line of a word", "abc\ncomment\n", "line 5300 .*No atom count in line 1 of XYZ file"},
      {"empty count line", "\ncomment\nC 0 0 0\n", "line 5300 .*No atom count in line 1"},
      {"sign without digits", "- 2\n\nC 0 0 0\n", "line 5300 .*No atom count in line 1"},
      {"decimal point first", ".5\n\nC 0 0 0\n", "line 5300 .*No atom count in line 1"},
      {"empty file", "", "line 5300 .*No atom count in line 1"},
      {"negative count", "-2\n\nC 0 0 0\nC 0 0 0\n", "line 5300 .*Invalid atom count -2 in line 1"},
      {"count beyond int", "3000000000\n\nC 0 0 0\n", "line 5300 .*Invalid atom count 3000000000"},
      {"too few atom lines", "3\n\nC 0 0 0\nC 0 0 0\n",
       "line 5301 .*ends at line 5: its count line gives 3 atoms, the file holds 2 atom lines"},
      {"huge count, short file", "2000000000\n\nC 0 0 0\n",
       "line 5301 .*gives 2000000000 atoms, the file holds 1 atom lines"},
      {"no comment line", "1\n", "line 5301 .*ends at line 3"},
      {"three fields", "1\n\nC 0 0\n", "line 5302 .*Line 3 of XYZ file .* does not hold"},
      {"three fields, CR LF", "1\r\n\r\nC 0 0 \r\n", "line 5302 .*Line 3 of XYZ file"},
      {"tab separated", "2\n\nC 0 0 0\nO\t1\t2\t3\n", "line 5302 .*Line 4 of XYZ file"},
      {"unknown symbol", "2\n\nC 0 0 0\nXx 0 0 0\n",
       "line 5303 .*Unknown element symbol \"Xx\" at line 4 of file"},
      {"digit first", "1\n\n1H 0 0 0\n", "line 5303 .*Unknown element symbol \"1H\" at line 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    FileIO f;
    // Each case gets a fresh folder and reader, so no case sees the state of another.
    EXPECT_FATAL(read_xyz_text(f, dir, c.text), 255, c.regex);
  }
}

TEST(ReadXyzDeathTest, UnreadableFileOrFolderStopsAtPlace736) {
  FileIO f;
  // A missing path and a folder both stop at place 736, the XYZ reader's open failure.
  EXPECT_FATAL(f.read_data_xyz("/nonexistent/none.xyz"), 255,
               "fileio : line 736 : \n.*Failed to open input file \"/nonexistent/none.xyz\"");
  TempDir dir;
  EXPECT_FATAL(f.read_data_xyz(dir.path().c_str()), 255,
               "fileio : line 736 : \n.*Failed to open input file");
}

}  // namespace
