/*
 * Tests the MDL molfile reader of FileIO on V2000 and V3000 text. Each read fills slot i of the
 * per-molecule vectors mol_natoms, mol_atypes, mol_x and mol_x_s. Most tests build the text from
 * the helpers below (header, counts line, atom lines), write it to a temporary folder with
 * read_mol_text and compare the vectors; others read fixtures from the test data folder. The V3000
 * path is also driven directly on string streams through ReadV3000Line, ReadV3000Block and the
 * block readers, whose state shows in v3000_tokens and v3000_atom_map. Fatal paths run under
 * EXPECT_FATAL with an exit status and a message pattern.
 */
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "death.h"
#include "fileio.h"
#include "temp_dir.h"

using namespace durezuzir;

namespace {

using Tokens = std::vector<std::string>;

// Every fixture path below is built on this folder, which comes from the CV_TEST_DATA macro.
const std::string kData = CV_TEST_DATA;
const char* const kHeader = "name\nprogram\ncomment\n";
// The V3000 tag at its end sends the reader to the V3000 body, and the atoms then come from the
// COUNTS line of the CTAB; the expected errors below show that a body without one is fatal.
const char* const kV3000Counts = "  0  0  0     0  0            999 V3000\n";

// V2000 atom line: x, y, z in columns 1-30, the symbol from column 32.
std::string v2000_atom(const char* xyz, const char* symbol) {
  // The caller passes 30 characters of coordinates, so the single blank puts the symbol at column
  // 32; symbols are given as three characters or fewer, and the zero fields follow them.
  return std::string(xyz) + " " + symbol + "  0  0  0  0  0  0  0  0  0  0  0  0\n";
}

// Writes the text to a mol file of the folder and reads it as molecule i.
void read_mol_text(FileIO& f, const TempDir& dir, const std::string& text, int i = 0) {
  // Every call uses the same name, so a second call with the same folder overwrites the file.
  const std::string path = dir.file("in.mol");
  write_file(path, text);
  // With false the reader prints nothing on success, which the captured-output tests rely on; with
  // true it prints a "Reading molecular file" line.
  f.read_data_mol(path.c_str(), i, false);
}

// A V3000 file: header, counts line, then the body lines given.
std::string v3000_file(const std::string& body) {
  return kHeader + std::string(kV3000Counts) + body;
}

// Body of a CTAB with its COUNTS line and an ATOM block holding the given atom lines.
std::string ctab(int count, const std::string& atom_lines, const std::string& after_atoms = "") {
  // after_atoms goes between END ATOM and END CTAB, where one test puts a second ATOM block;
  // ctab(2, lines) gives BEGIN CTAB, "COUNTS 2 0 0 0 0", BEGIN ATOM, the lines, END ATOM, END CTAB
  // and M  END.
  return "M  V30 BEGIN CTAB\nM  V30 COUNTS " + std::to_string(count) +
         " 0 0 0 0\nM  V30 BEGIN ATOM\n" + atom_lines + "M  V30 END ATOM\n" + after_atoms +
         "M  V30 END CTAB\nM  END\n";
}

// Atom types are atomic numbers (Cl 17, C 6, O 8), and mol_x holds x, y, z of each atom in turn,
// so three atoms give nine values; mol_x_s gets the same number of entries.
TEST(ReadMolV2000, AtomsAtTheirColumnsAndNothingAfterThem) {
  FileIO f;
  f.read_data_mol((kData + "/mol_v2000_three_atoms.mol").c_str(), 0, false);
  ASSERT_EQ(f.mol_natoms.size(), 1u);
  EXPECT_EQ(f.mol_natoms[0], 3);
  EXPECT_EQ(f.mol_atypes[0], (std::vector<int>{17, 6, 8}));
  EXPECT_EQ(f.mol_x[0], (std::vector<double>{0, 1.5, -0.25, -1.2345, 0, 2, 10.5, -100.125, 0.001}));
  EXPECT_EQ(f.mol_x_s[0].size(), 9u);

  // The same atoms without bond lines and without "M  END" read the same.
  std::string text = read_file(kData + "/mol_v2000_three_atoms.mol");
  // If the fixture had no such bond line, find would give npos and substr would keep the whole
  // text, so the comparison would then only show that reading twice gives the same result.
  text = text.substr(0, text.find("  1  2  1  0"));
  TempDir dir;
  FileIO g;
  read_mol_text(g, dir, text);
  EXPECT_EQ(g.mol_atypes, f.mol_atypes);
  EXPECT_EQ(g.mol_x, f.mol_x);
}

// Each case writes a one-atom V2000 file and checks the type and z. Together they show that the
// symbol is read from column 32 in either letter case, ends at blanks, at the line end or at a
// charge digit, that a tab before it is skipped, and that a z field may have an exponent.
TEST(ReadMolV2000, SymbolColumnsAndShortLines) {
  struct Case {
    const char* name;
    std::string atom_line;
    int atype;
    double z;
  };
  const char* xyz = "    1.0000    2.0000    3.0000";
  const Case cases[] = {
      {"Cl and a blank", v2000_atom(xyz, "Cl "), 17, 3.0},
      {"CL and a blank", v2000_atom(xyz, "CL "), 17, 3.0},
      {"C and two blanks", v2000_atom(xyz, "C  "), 6, 3.0},
      {"line ending inside the symbol", std::string(xyz) + " N\n", 7, 3.0},
      {"symbol after a tab", std::string(xyz) + " \tS\n", 16, 3.0},
      {"charge digit after one letter", v2000_atom(xyz, "O2-"), 8, 3.0},
      {"z field of free form", std::string("    1.0000    2.0000    -3.5e1") + " Si\n", 14, -35.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    FileIO f;
    // "  1  0" has only six characters and no V2000 tag, and the reader still accepts it as a
    // counts line.
    read_mol_text(f, dir, kHeader + std::string("  1  0\n") + c.atom_line);
    ASSERT_EQ(f.mol_natoms[0], 1);
    EXPECT_EQ(f.mol_atypes[0][0], c.atype);
    EXPECT_EQ(f.mol_x[0][2], c.z);
  }
}

// Reading into molecule 2 grows the vectors to three entries and leaves entries 0 and 1 empty.
TEST(ReadMolV2000, CountsLineOfSixCharactersAndMoleculeIndex) {
  TempDir dir;
  FileIO f;
  const char* xyz = "    0.0000    0.0000    0.0000";
  read_mol_text(
      f, dir, kHeader + std::string("  2  0\n") + v2000_atom(xyz, "H ") + v2000_atom(xyz, "He"), 2);
  ASSERT_EQ(f.mol_natoms.size(), 3u);
  EXPECT_EQ(f.mol_natoms[2], 2);
  EXPECT_EQ(f.mol_atypes[2], (std::vector<int>{1, 2}));
  EXPECT_TRUE(f.mol_atypes[0].empty());
}

// The chiral flag is the fifth three-character field (columns 13-15). Values other than 0 and 1
// print one warning, and the atom is still read. A counts line too short to reach that field is
// read without a warning.
TEST(ReadMolV2000, ChiralFlagWarnsAndReadingGoesOn) {
  struct Case {
    const char* counts;
    const char* warning;
  };
  const Case cases[] = {
      {"  1  0  0  0  2  0  0  0  0  0999 V2000\n",
       "WARNING: The Chiral Flag should be either 0 or 1. The value of 2 will be ignored.\n"},
      {"  1  0  0  0 -1  0  0  0  0  0999 V2000\n",
       "WARNING: The Chiral Flag should be either 0 or 1. The value of -1 will be ignored.\n"},
      {"  1  0  0  0  0  0  0  0  0  0999 V2000\n", ""},
      {"  1  0  0  0  1  0  0  0  0  0999 V2000\n", ""},
      {"  1  0  0  0 9\n", ""},  // 14 characters: the flag is not looked at
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.counts);
    TempDir dir;
    FileIO f;
    // Capture has to begin before the read so that the warning printed during the read is
    // collected.
    testing::internal::CaptureStdout();
    read_mol_text(
        f, dir,
        kHeader + std::string(c.counts) + v2000_atom("    0.0000    0.0000    0.5000", "C  "));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.warning);
    EXPECT_EQ(f.mol_atypes[0], (std::vector<int>{6}));
  }
}

// write_data_mol takes a non-const int pointer, hence the const_cast. It writes four decimals, so
// 0.12344 reads back as 0.1234 and 1e-5 as 0, while the other values survive exactly.
TEST(ReadMolV2000, FileOfTheMolWriterReadsBack) {
  const std::vector<int> atypes = {6, 17, 1, 26};
  std::vector<double> x = {0.12344,  -1.5, 2.25,  10.25, 0,   -7.125,
                           123.4567, 1e-5, -7.75, 1,     2.5, -3.25};
  TempDir dir;
  const std::string path = dir.file("written.mol");
  FileIO writer;
  writer.write_data_mol(path.c_str(), 4, const_cast<int*>(atypes.data()), x.data());
  FileIO f;
  f.read_data_mol(path.c_str(), 0, false);
  EXPECT_EQ(f.mol_natoms[0], 4);
  EXPECT_EQ(f.mol_atypes[0], atypes);
  EXPECT_EQ(f.mol_x[0], (std::vector<double>{0.1234, -1.5, 2.25, 10.25, 0, -7.125, 123.4567, 0,
                                             -7.75, 1, 2.5, -3.25}));
}

// Each text is right-aligned in the 10-character V2000 y field and, when it holds no blank, also
// used as the y token of a V3000 atom line. Hexadecimal, inf and nan read as 0, while "12abc"
// reads as 12 and "+.5" as 0.5.
TEST(ReadMol, CoordinatesReadTheirLongestDecimalPrefix) {
  struct Case {
    const char* text;  // at most 10 characters: a V2000 field, and a V3000 token when blank-free
    double value;
  };
  const Case cases[] = {
      {"0x1A", 0.0},     {"0X10", 0.0},  {"inf", 0.0},         {"-nan", 0.0},
      {"infinity", 0.0}, {"1.5e2", 150}, {"-2.5E-1", -0.25},   {"12abc", 12},
      {"+.5", 0.5},      {"abc", 0.0},   {"  -7.125", -7.125},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string text = c.text;
    TempDir dir;
    FileIO v2000;
    // For "1.5e2" (five characters) five blanks are added, so the field fills columns 11-20
    // between the x and z fields.
    const std::string field = std::string(10 - text.size(), ' ') + text;
    read_mol_text(v2000, dir,
                  kHeader + std::string("  1  0\n") +
                      v2000_atom(("    1.0000" + field + "    3.0000").c_str(), "C  "));
    EXPECT_EQ(v2000.mol_x[0], (std::vector<double>{1.0, c.value, 3.0}));
    // In V3000 blanks separate tokens, so a text containing blanks is tested in V2000 only.
    if (text.find(' ') != std::string::npos) continue;
    FileIO v3000;
    // V3000 atom tokens are the atom number, symbol, x, y, z and one more field, here 1, C, 1, the
    // text, 3 and 0.
    read_mol_text(v3000, dir, v3000_file(ctab(1, "M  V30 1 C 1 " + text + " 3 0\n")));
    EXPECT_EQ(v3000.mol_x[0], (std::vector<double>{1.0, c.value, 3.0}));
  }
}

TEST(ReadMolV3000, AtomsInLineOrderBondsDroppedNothingAfterEnd) {
  FileIO f;
  // The entry for 42 is gone afterwards, which shows that the map is cleared when a V3000 file
  // starts.
  f.v3000_atom_map[42] = 1;  // emptied at the start of a V3000 file
  testing::internal::CaptureStdout();
  f.read_data_mol((kData + "/mol_v3000_atoms_bonds.mol").c_str(), 0, true);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Reading molecular file \"" + kData + "/mol_v3000_atoms_bonds.mol\"... \n");
  // The atoms are stored in the order of their lines. In the map the values count the lines from
  // 1: atom number 5 is the first line and 9 the third. A value of 0 marks a number that was seen
  // only in a bond.
  EXPECT_EQ(f.mol_natoms[0], 3);
  EXPECT_EQ(f.mol_atypes[0], (std::vector<int>{6, 7, 8}));
  EXPECT_EQ(f.mol_x[0], (std::vector<double>{1.5, 0, 0, -2.25, 3.5, 4, 0, 0, -1e-3}));
  EXPECT_EQ(f.mol_x_s[0].size(), 9u);
  // Atom numbers map to line numbers; the bond to atom 7 entered it with 0.
  EXPECT_EQ(f.v3000_atom_map, (std::map<int, int>{{2, 2}, {5, 1}, {7, 0}, {9, 3}}));
  // The last line the reader took is "M  END", so nothing after it was read.
  EXPECT_EQ(f.v3000_tokens, (Tokens{"M", "END"}));
}

TEST(ReadMolV3000, ContinuationsAndPassedOverBlocks) {
  FileIO f;
  f.read_data_mol((kData + "/mol_v3000_continued_and_skipped.mol").c_str(), 0, false);
  // The RGROUP block's own CTAB (five atoms, iron) is passed over.
  EXPECT_EQ(f.mol_natoms[0], 3);
  EXPECT_EQ(f.mol_atypes[0], (std::vector<int>{6, 17, 16}));
  EXPECT_EQ(f.mol_x[0], (std::vector<double>{0, 0, 0, 1.25, 2.5, 3.75, 7, 8, 9}));
}

// The first atom's CHG=-1 is accepted. The second atom is still stored, but its bare "CHG", or the
// "1)" token split off from "RGROUPS=(1 1)", has no '=' and ends the reading.
TEST(ReadMolV3000, PropertyWithoutEqualsEndsTheReading) {
  struct Case {
    const char* name;
    const char* second_atom;
  };
  const Case cases[] = {{"bare key", "M  V30 2 N 0 0 2 0 CHG\n"},
                        {"value with a blank", "M  V30 2 N 0 0 2 0 RGROUPS=(1 1)\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A third atom would exceed the count of two and stop the run, were it read.
    TempDir dir;
    FileIO f;
    read_mol_text(f, dir,
                  v3000_file(ctab(2, std::string("M  V30 1 C 1.5 0 0 0 CHG=-1\n") + c.second_atom +
                                         "M  V30 3 O 0 0 0 0\n")));
    EXPECT_EQ(f.mol_natoms[0], 2);
    EXPECT_EQ(f.mol_atypes[0], (std::vector<int>{6, 7}));
    EXPECT_EQ(f.mol_x[0][0], 1.5);
    // Index 5 is the z of the second atom (3 * 1 + 2), taken from its line before the bad
    // property.
    EXPECT_EQ(f.mol_x[0][5], 2.0);
  }
}

// Each case puts a line without the "M  V30" start after two atoms. The reading stops there
// without a fatal error, because both COUNTS slots are already filled.
TEST(ReadMolV3000, ReadingStopsAtALineThatIsNoV3000Line) {
  struct Case {
    const char* name;
    const char* line;
  };
  const Case cases[] = {
      {"empty line", "\n"}, {"other record", "M  CHG  1   1  -1\n"}, {"no M", "V30 3 O 0 0 0 0\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    FileIO f;
    // Were the third atom line read, the count of two would be exceeded.
    read_mol_text(f, dir,
                  v3000_file(ctab(2, std::string("M  V30 1 C 0 0 0 0\nM  V30 2 C 0 0 1 0\n") +
                                         c.line + "M  V30 3 O 0 0 0 0\n")));
    EXPECT_EQ(f.mol_atypes[0], (std::vector<int>{6, 6}));
  }
}

// The second block starts again at slot 0: N at 5 5 5 replaces the first C, slot 1 keeps the
// second C, and atom number 7 maps to 1 for the first line.
TEST(ReadMolV3000, SecondAtomBlockWritesOverTheFirst) {
  TempDir dir;
  FileIO f;
  read_mol_text(f, dir,
                v3000_file(ctab(2, "M  V30 1 C 0 0 0 0\nM  V30 2 C 0 0 1 0\n",
                                "M  V30 BEGIN ATOM\nM  V30 7 N 5 5 5 0\nM  V30 END ATOM\n")));
  EXPECT_EQ(f.mol_atypes[0], (std::vector<int>{7, 6}));
  EXPECT_EQ(f.mol_x[0], (std::vector<double>{5, 5, 5, 0, 0, 1}));
  EXPECT_EQ(f.v3000_atom_map.at(7), 1);
}

// ReadV3000Block is called directly on a stream with molecule 0 and no progress output. The test
// passes only if 200000 nested CTABs are handled without running out of stack, and the single Na
// atom (11) ends up in molecule 0.
TEST(ReadMolV3000, DeeplyNestedCtabsDoNotExhaustTheStack) {
  std::string body;
  const int depth = 200000;
  // Each level repeats COUNTS 1, so the one atom fits the innermost count.
  for (int k = 0; k < depth; k++) body += "M  V30 BEGIN CTAB\nM  V30 COUNTS 1\n";
  body += "M  V30 BEGIN ATOM\nM  V30 1 Na 0 0 0 0\nM  V30 END ATOM\n";
  for (int k = 0; k < depth; k++) body += "M  V30 END CTAB\n";
  body += "M  END\n";
  std::istringstream in(body);
  FileIO f;
  EXPECT_TRUE(f.ReadV3000Block(in, 0, false));
  EXPECT_EQ(f.mol_atypes[0], (std::vector<int>{11}));
}

// A trailing dash, standing alone or attached to a token, joins the next line's tokens after its
// "M  V30". A dash followed by a carriage return stays a token and does not join lines. Tabs
// separate tokens, and carriage returns are not part of any token.
TEST(ReadV3000Line, JoinsContinuedLines) {
  struct Case {
    const char* name;
    const char* text;
    Tokens tokens;
    Tokens next_line;
  };
  const Case cases[] = {
      {"two lines",
       "M  V30 1 C 0 0 0 0 -\nM  V30 CHG=1\nM  END\n",
       {"M", "V30", "1", "C", "0", "0", "0", "0", "CHG=1"},
       {"M", "END"}},
      {"mark on the token",
       "M  V30 1 C 0 0 0 0-\nM  V30 CHG=1\nM  END\n",
       {"M", "V30", "1", "C", "0", "0", "0", "0", "CHG=1"},
       {"M", "END"}},
      {"three lines",
       "M  V30 2 Cl 1.25 -\nM  V30 2.5 -\nM  V30 3.75 0\nM  END\n",
       {"M", "V30", "2", "Cl", "1.25", "2.5", "3.75", "0"},
       {"M", "END"}},
      {"mark before CR",
       "M  V30 1 C 0 0 0 0 -\r\nM  V30 CHG=1\r\n",
       {"M", "V30", "1", "C", "0", "0", "0", "0", "-"},
       {"M", "V30", "CHG=1"}},
      {"tabs and CR", "M\tV30\t1 N\r\nM  END\n", {"M", "V30", "1", "N"}, {"M", "END"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::istringstream in(c.text);
    FileIO f;
    // Starting with "old" shows that each successful call replaces the list instead of appending
    // to it.
    Tokens tokens{"old"};
    ASSERT_TRUE(f.ReadV3000Line(in, tokens));
    EXPECT_EQ(tokens, c.tokens);
    ASSERT_TRUE(f.ReadV3000Line(in, tokens));
    EXPECT_EQ(tokens, c.next_line);
  }
}

// On failure the list keeps the old content only at end of input and for a line that is too long;
// otherwise it holds the tokens read. With a failed continuation these are the first line's tokens
// without the dash.
TEST(ReadV3000Line, RejectsLinesThatAreNoV3000Lines) {
  struct Case {
    const char* name;
    std::string text;
    Tokens tokens;  // what the list holds afterwards
  };
  const Case cases[] = {
      {"end of input", "", {"old"}},
      {"empty line", "\nM  END\n", {}},
      {"one token", "M\n", {"M"}},
      {"other second token", "M  V31 1\n", {"M", "V31", "1"}},
      {"lower-case m", "m  V30 1\n", {"m", "V30", "1"}},
      {"too long", "M  V30 " + std::string(32761, 'x') + "\n", {"old"}},
      {"continuation fails", "M  V30 1 C -\nX\n", {"M", "V30", "1", "C"}},
      {"continuation missing", "M  V30 1 C -\n", {"M", "V30", "1", "C"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::istringstream in(c.text);
    FileIO f;
    Tokens tokens{"old"};
    EXPECT_FALSE(f.ReadV3000Line(in, tokens));
    EXPECT_EQ(tokens, c.tokens);
  }
  // 32767 characters is the longest line read.
  std::istringstream longest("M  V30 " + std::string(32760, 'x') + "\n");
  FileIO f;
  Tokens tokens;
  EXPECT_TRUE(f.ReadV3000Line(longest, tokens));
  EXPECT_EQ(tokens.size(), 3u);
}

// One FileIO serves all four reads, because each block reader only consumes its stream and records
// its last line in v3000_tokens.
TEST(ReadV3000Blocks, PassedOverBlocksEndWhereTheirRuleSays) {
  FileIO f;
  // An unimplemented block ends at the first end line, also one of a nested block.
  std::istringstream sgroup("M  V30 BEGIN DATA\nM  V30 END DATA\nM  V30 END SGROUP\n");
  EXPECT_TRUE(f.ReadUnimplementedBlock(sgroup, "SGROUP"));
  EXPECT_EQ(f.v3000_tokens, (Tokens{"M", "V30", "END", "DATA"}));
  // An RGROUP block ends only at its own end line.
  std::istringstream rgroup("M  V30 BEGIN CTAB\nM  V30 END CTAB\nM  V30 END RGROUP\nM  END\n");
  EXPECT_TRUE(f.ReadRGroupBlock(rgroup));
  EXPECT_EQ(f.v3000_tokens, (Tokens{"M", "V30", "END", "RGROUP"}));
  // Both give up at the end of the input.
  std::istringstream cut("M  V30 BEGIN CTAB\n");
  EXPECT_FALSE(f.ReadRGroupBlock(cut));
  std::istringstream cut2("M  V30 1 SUP 0\n");
  EXPECT_FALSE(f.ReadUnimplementedBlock(cut2, "SGROUP"));
}

// Both readers take the same stream in turn: the RGROUP call consumes only its end line and leaves
// END SGROUP for the next call. Each reader prints its warning only when bdebug is set.
TEST(ReadV3000Blocks, WarningsOnlyInDebugMode) {
  FileIO f;
  testing::internal::CaptureStdout();
  std::istringstream quiet("M  V30 END RGROUP\nM  V30 END SGROUP\n");
  f.ReadRGroupBlock(quiet);
  f.ReadUnimplementedBlock(quiet, "SGROUP");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

  f.bdebug = true;
  testing::internal::CaptureStdout();
  std::istringstream loud("M  V30 END RGROUP\nM  V30 END SGROUP\n");
  f.ReadRGroupBlock(loud);
  f.ReadUnimplementedBlock(loud, "SGROUP");
  EXPECT_EQ(
      testing::internal::GetCapturedStdout(),
      "WARNING: RGROUP and RLOGIC blocks are not currently implemented and their contents are "
      "ignored.\n"
      "WARNING: SGROUP blocks are not currently implemented and their contents are ignored.\n");
}

// The map starts as if atoms 1 and 2 had been read. Bond atom numbers not yet in it enter with 0,
// and entries already present keep their values.
TEST(ReadV3000Blocks, BondBlockNeedsPropertiesWithEquals) {
  FileIO f;
  f.v3000_atom_map = {{1, 1}, {2, 2}};
  std::istringstream good("M  V30 1 1 1 2 CFG=2\nM  V30 2 1 2 3\nM  V30 END BOND\n");
  EXPECT_TRUE(f.ReadBondBlock(good));
  EXPECT_EQ(f.v3000_atom_map, (std::map<int, int>{{1, 1}, {2, 2}, {3, 0}}));
  std::istringstream bad("M  V30 1 1 1 2 CFG\nM  V30 END BOND\n");
  EXPECT_FALSE(f.ReadBondBlock(bad));
  std::istringstream short_line("M  V30 1 1\nM  V30 END BOND\n");
  EXPECT_TRUE(f.ReadBondBlock(short_line));
  EXPECT_EQ(f.v3000_atom_map.at(0), 0);  // missing atom numbers read as 0
}

// These problems stop the program with status 1. The patterns name fixed places in the reader: an
// empty file and a five-character counts line fail at the same place, and a nonzero third counts
// field fails in both formats, after any chiral warning.
TEST(ReadMolDeathTest, CountsLineProblemsStopWithStatusOne) {
  struct Case {
    const char* name;
    std::string text;
    const char* regex;
  };
  const Case cases[] = {
      {"empty file", "",
       "fileio : line 2922 : \nWARNING: Problems reading a MDL file\n         Cannot read atom and "
       "bond count\n         Expected standard 6 character atom and bond count\n"},
      {"five characters", std::string(kHeader) + "  1  \n", "line 2922 : "},
      {"atom list", std::string(kHeader) + "  1  0  1  0  0  0  0  0  0  0999 V2000\n",
       "fileio : line 2950 : \nWARNING: Problems reading the Count line of an MDL file\n         "
       "There may be erroneous addition spaces or\n         the file may contains Atom Lists, "
       "which are ignored\n"},
      {"atom list in V3000", std::string(kHeader) + "  0  0  1     0  0            999 V3000\n",
       "line 2950 : "},
      {"chiral warning first", std::string(kHeader) + "  1  0  1  0  3  0  0  0  0  0999 V2000\n",
       "The value of 3 will be ignored.\n.*line 2950 : "},
      {"too few atoms",
       std::string(kHeader) + "  3  0  0  0  0  0  0  0  0  0999 V2000\n" +
           v2000_atom("    0.0000    0.0000    0.0000", "C  ") +
           v2000_atom("    0.0000    0.0000    0.0000", "C  "),
       "fileio : line 2979 : \nWARNING: Problems reading a MDL file\n         Not enough atoms to "
       "match atom count \\(3\\) in counts line\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    FileIO f;
    // EXPECT_FATAL runs the read in a child process and checks its exit status and its output
    // against the pattern.
    EXPECT_FATAL(read_mol_text(f, dir, c.text), 1, c.regex);
  }
}

// These stop with status 255. In V2000 an unknown or blank symbol names the line of the file. In
// V3000 atom slots left empty by an R group, by an early stop or by a huge COUNTS are reported
// with their numbers, for example 1999999999 of 2000000000 when one atom was read.
TEST(ReadMolDeathTest, BrokenMoleculesStopWithStatus255) {
  const char* xyz = "    0.0000    0.0000    0.0000";
  struct Case {
    const char* name;
    std::string text;
    const char* regex;
  };
  const Case cases[] = {
      {"V2000 negative count", std::string(kHeader) + " -1  0\n",
       "line 5311 .*Negative atom count -1 in the counts line of file \"[^\"]*\"\n"},
      {"V2000 blank symbol", std::string(kHeader) + "  1  0\n" + v2000_atom(xyz, "   "),
       "line 5312 .*Unknown element symbol \"\" at line 5 of file"},
      {"V2000 R group",
       std::string(kHeader) + "  2  0\n" + v2000_atom(xyz, "C  ") + v2000_atom(xyz, "R# "),
       "line 5312 .*Unknown element symbol \"R#\" at line 6 of file"},
      {"V2000 line without symbol", std::string(kHeader) + "  1  0\n" + xyz + "\n",
       "line 5312 .*\"\" at line 5"},
      {"V3000 unknown type", v3000_file(ctab(1, "M  V30 1 Qq 0 0 0 0\n")),
       "line 5312 .*Unknown element symbol \"Qq\" at line 8 of file"},
      {"V3000 no COUNTS", v3000_file("M  V30 BEGIN CTAB\nM  V30 BEGIN ATOM\nM  END\n"),
       "line 5313 .*The V3000 body of file \"[^\"]*\" has no COUNTS line: molecule 0 has no atoms"},
      {"V3000 empty body", v3000_file(""), "line 5313 "},
      {"V3000 ATOM before COUNTS",
       v3000_file("M  V30 BEGIN ATOM\nM  V30 1 C 0 0 0 0\nM  V30 END ATOM\nM  END\n"),
       "line 5321 .*ATOM block before the COUNTS line at line 5 of file \"[^\"]*\": molecule 0"},
      {"V3000 negative COUNTS", v3000_file("M  V30 BEGIN CTAB\nM  V30 COUNTS -2 0\nM  END\n"),
       "line 5320 .*Negative atom count -2 in the V3000 COUNTS line at line 6 of file \"[^\"]*\"\n"},
      {"V3000 more atoms than COUNTS",
       v3000_file(ctab(1, "M  V30 1 C 0 0 0 0\nM  V30 2 C 0 0 0 0\n")),
       "line 5322 .*More atom lines than the COUNTS count \\(1\\) at line 9 of file \"[^\"]*\"\n"},
      {"V3000 fewer atoms", v3000_file(ctab(3, "M  V30 1 C 0 0 0 0\nM  V30 2 C 0 0 0 0\n")),
       "line 5314 .*Molecule 0 of file \"[^\"]*\": 1 of its 3 atom slots are left without an atom"},
      {"V3000 huge COUNTS", v3000_file(ctab(2000000000, "M  V30 1 C 0 0 0 0\n")),
       "line 5314 .*1999999999 of its 2000000000 atom slots"},
      {"V3000 R group",
       v3000_file(ctab(3, "M  V30 1 C 0 0 0 0\nM  V30 2 R# 0 0 0 0\nM  V30 3 O 0 0 0 0\n")),
       "WARNING: A molecule contains an R group which is not implemented!\n.*line 5314 .*1 of its "
       "3 atom slots"},
      {"V3000 stopped early", v3000_file(ctab(2, "M  V30 1 C 0 0 0 0 CHG\nM  V30 2 C 0 0 0 0\n")),
       "line 5314 .*1 of its 2 atom slots"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    FileIO f;
    EXPECT_FATAL(read_mol_text(f, dir, c.text), 255, c.regex);
  }
}

// Both a missing file and a folder fail to open at the same place. A negative molecule index stops
// the read even though the file itself is a valid one.
TEST(ReadMolDeathTest, UnreadableFileOrFolderAndNegativeIndex) {
  FileIO f;
  EXPECT_FATAL(f.read_data_mol("/nonexistent/none.mol", 0, false), 255,
               "fileio : line 2901 : \n.*Failed to open input file \"/nonexistent/none.mol\"");
  TempDir dir;
  EXPECT_FATAL(f.read_data_mol(dir.path().c_str(), 0, false), 255,
               "fileio : line 2901 : \n.*Failed to open input file");
  EXPECT_FATAL(f.read_data_mol((kData + "/mol_v2000_three_atoms.mol").c_str(), -1, false), 255,
               "line 5310 .*Molecule index -1 is negative");
}

}  // namespace
