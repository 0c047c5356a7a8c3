/*
 * Checks the Q-Chem HL and RE input writers. Golden files, zero atoms and an empty tail are
 * checked through the shared expect_golden_zero_atoms_and_empty_tail helper. Further tests confirm
 * that an existing file is truncated, that open failures name the path, and that an element index
 * outside the table stops the writer with a fatal error.
 */
#include <gtest/gtest.h>

#include <string>

#include "death.h"
#include "fileio.h"
#include "qc_fixture.h"
#include "temp_dir.h"

using namespace durezuzir;

namespace {

// Each lambda forwards the atom count and tail to its writer; the other arguments stay fixed, so
// only those two vary between the helper's writes.
const TailedInputCase kCases[] = {
    {"qchem_hl_two_atoms.inp",
     [](FileIO& f, const std::string& path, int n, const std::string& tail) {
       f.write_qchem_mol_inp_HL(path.c_str(), n, kTwoTypes, kTwoX, 4000, 8, "B3LYP", "6-31G*",
                                tail);
     }},
    {"qchem_re_two_atoms.inp",
     [](FileIO& f, const std::string& path, int n, const std::string& tail) {
       f.write_qchem_mol_inp_RE(path.c_str(), n, kTwoTypes, kTwoX, 4000, 8, "-1 2", "B3LYP",
                                "6-31G*", tail);
     }},
};

}  // namespace

TEST(QchemWriters, WriteGoldenFilesZeroAtomsAndEmptyTail) {
  for (const TailedInputCase& c : kCases) expect_golden_zero_atoms_and_empty_tail(c);
}

// An existing file is replaced, not appended to.
TEST(QchemWriters, ExistingFileIsTruncated) {
  TempDir dir;
  const std::string path = dir.file("mol.inp");
  // A 5000-byte file of 'x' is written first. An exact match with the golden text then shows that
  // no byte of the old content survives.
  write_file(path, std::string(5000, 'x'));
  FileIO f;
  f.write_qchem_mol_inp_HL(path.c_str(), 2, kTwoTypes, kTwoX, 0, 0, "B3LYP", "6-31G*", kTail);
  EXPECT_EQ(read_file(path), golden("qchem_hl_two_atoms.inp"));
}

TEST(QchemWritersDeathTest, OpenFailureNamesThePathOnStandardError) {
  TempDir dir;
  const std::string path = dir.file("missing/x.inp");
  FileIO f;
  // Both Q-Chem messages print the path bare, each from its own location in fileio.
  EXPECT_FATAL(f.write_qchem_mol_inp_HL(path.c_str(), 2, kTwoTypes, kTwoX, 0, 0, "m", "b", ""),
               255,
               "ERROR  durezuzir : fileio : line 4574 : \nFailed to open output file " + path +
                   "\n");
  EXPECT_FATAL(
      f.write_qchem_mol_inp_RE(path.c_str(), 2, kTwoTypes, kTwoX, 0, 0, "0 1", "m", "b", ""), 255,
      "ERROR  durezuzir : fileio : line 4625 : \nFailed to open output file " + path + "\n");
}

// An element index outside the table stops the writer instead of reading past the table.
TEST(QchemWritersDeathTest, ElementIndexOutsideTheTableIsFatal) {
  TempDir dir;
  const double x[6] = {0, 0, 0, 1, 1, 1};
  FileIO f;
  // Both -1 and 104 are expected to fall outside the element table. Only the message start up to
  // the index is matched, so the rest of the wording is free.
  for (const int bad : {-1, 104}) {
    SCOPED_TRACE(bad);
    const int types[2] = {6, bad};
    EXPECT_FATAL(f.write_qchem_mol_inp_HL(dir.file("m.inp").c_str(), 2, types, x, 0, 0, "m", "b",
                                          ""),
                 255,
                 "Element index " + std::to_string(bad) + " ");
  }
}
