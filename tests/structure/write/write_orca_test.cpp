/*
 * Checks the ORCA HL and RE input writers. Golden files, zero atoms and an empty tail are all
 * checked through the shared expect_golden_zero_atoms_and_empty_tail helper. Further tests pin the
 * exact header text, the copy of the object's orca_output_block into the HL input, and the
 * open-failure messages. The expected texts show HL writing a "! SP" line and RE a "! opt freq"
 * line, each followed by %MaxCore and %PAL lines built from the memory and process arguments.
 */
#include <gtest/gtest.h>

#include <string>

#include "death.h"
#include "fileio.h"
#include "qc_fixture.h"
#include "temp_dir.h"

using namespace durezuzir;

namespace {

// Each lambda takes the atom count and the tail, so the shared helper can vary both over the fixed
// two-atom arrays.
const TailedInputCase kCases[] = {
    {"orca_hl_two_atoms.inp",
     [](FileIO& f, const std::string& path, int n, const std::string& tail) {
       f.write_orca_mol_inp_HL(path.c_str(), n, kTwoTypes, kTwoX, 4000, 8, "B3LYP", "def2-SVP",
                               tail);
     }},
    {"orca_re_two_atoms.inp",
     [](FileIO& f, const std::string& path, int n, const std::string& tail) {
       f.write_orca_mol_inp_RE(path.c_str(), n, kTwoTypes, kTwoX, 4000, 8, "-1 2", "B3LYP",
                               "def2-SVP", tail);
     }},
};

}  // namespace

// Whole files against golden files (which end in a tail without a final line end); zero atoms
// leave only the atom lines out; an empty tail ends the file with the closing "*" line.
TEST(OrcaWriters, WriteGoldenFilesZeroAtomsAndEmptyTail) {
  for (const TailedInputCase& c : kCases) expect_golden_zero_atoms_and_empty_tail(c);
}

TEST(OrcaWriters, ResourceLinesArePlainTextAfterThePercentSign) {
  TempDir dir;
  FileIO f;
  f.write_orca_mol_inp_RE(dir.file("r.inp").c_str(), 0, nullptr, nullptr, 4000, 8, "0 1", "m",
                          "b", "");
  // With no atoms and an empty tail, the RE file is the keyword line, the two resource lines from
  // 4000 and 8, and an "*xyz 0 1" block closed at once by "*".
  EXPECT_EQ(read_file(dir.file("r.inp")),
            "! opt freq m b NoUseSym\n\n%MaxCore 4000\n%PAL NPROCS 8 END\n\n*xyz 0 1\n*\n");
}

TEST(OrcaWriters, SinglePointCopiesTheObjectsOutputBlock) {
  TempDir dir;
  FileIO f;
  // The output block is object state, not an argument. The HL writer copies it verbatim between
  // the %PAL line and the coordinate block, followed by one empty line.
  f.orca_output_block = "%output\n  Print[ P_Hirshfeld ] 1\nend\n";
  f.write_orca_mol_inp_HL(dir.file("h.inp").c_str(), 0, nullptr, nullptr, 1, 1, "m", "b", "");
  EXPECT_EQ(read_file(dir.file("h.inp")),
            "! SP m b NoUseSym\n\n%MaxCore 1\n%PAL NPROCS 1 END\n\n"
            "%output\n  Print[ P_Hirshfeld ] 1\nend\n\n*xyz 0 1\n*\n");
}

TEST(OrcaWritersDeathTest, OpenFailureNamesThePathOnStandardError) {
  TempDir dir;
  const std::string path = dir.file("missing/x.inp");
  FileIO f;
  // Both ORCA messages print the path without quotes, and each names its own location in fileio.
  EXPECT_FATAL(f.write_orca_mol_inp_HL(path.c_str(), 2, kTwoTypes, kTwoX, 1, 1, "m", "b", ""), 255,
               "ERROR  durezuzir : fileio : line 4477 : \nFailed to open output file " + path +
                   "\n");
  EXPECT_FATAL(
      f.write_orca_mol_inp_RE(path.c_str(), 2, kTwoTypes, kTwoX, 1, 1, "0 1", "m", "b", ""), 255,
      "ERROR  durezuzir : fileio : line 4525 : \nFailed to open output file " + path + "\n");
}
