// ORCA inputs of one molecule.
#include <cstdio>
#include <string>

#include "cvutil.h"
#include "fileio.h"
#include "qc_input.h"

namespace {

// Simple-input lines: method and basis.
const char* const kOrcaSinglePointFormat = "! SP %s %s NoUseSym\n";
const char* const kOrcaOptFreqFormat = "! opt freq %s %s NoUseSym\n";
// Resource lines: memory per core in MB, then processor count.
const char* const kOrcaMaxCoreFormat = "%%MaxCore %d\n";
const char* const kOrcaPalFormat = "%%PAL NPROCS %d END\n";
// Coordinate block header: charge and multiplicity.
const char* const kOrcaXyzFormat = "*xyz %s\n";
// Progress line: the path.
const char* const kOrcaProgressFormat = "Writing ORCA inp file %s...\n";

void write_resources(FILE* fp, int maxcore_mb, int nprocs) {
  std::fprintf(fp, kOrcaMaxCoreFormat, maxcore_mb);
  std::fprintf(fp, kOrcaPalFormat, nprocs);
}

}  // namespace

void FileIO::write_orca_mol_inp_HL(const char* path, int natoms, const int* atypes,
                                   const double* x, int maxcore_mb, int nprocs, const char* method,
                                   const char* basis, std::string tail) {
  OutputFile out = open_qc_input(path, 4477, kOrcaProgressFormat);
  FILE* fp = out.get();
  std::fprintf(fp, kOrcaSinglePointFormat, method, basis);
  std::fputs("\n", fp);
  write_resources(fp, maxcore_mb, nprocs);
  std::fputs("\n", fp);
  write_qc_verbatim(fp, orca_output_block);
  std::fputs("\n", fp);
  std::fprintf(fp, kOrcaXyzFormat, kNeutralSinglet);
  write_qc_atom_lines(fp, natoms, atypes, x);
  std::fputs("*\n", fp);
  write_qc_verbatim(fp, tail);
  out.commit();
}

void FileIO::write_orca_mol_inp_RE(const char* path, int natoms, const int* atypes,
                                   const double* x, int maxcore_mb, int nprocs,
                                   const char* charge_mult, const char* method, const char* basis,
                                   std::string tail) {
  OutputFile out = open_qc_input(path, 4525, kOrcaProgressFormat);
  FILE* fp = out.get();
  std::fprintf(fp, kOrcaOptFreqFormat, method, basis);
  std::fputs("\n", fp);
  write_resources(fp, maxcore_mb, nprocs);
  std::fputs("\n", fp);
  std::fprintf(fp, kOrcaXyzFormat, charge_mult);
  write_qc_atom_lines(fp, natoms, atypes, x);
  std::fputs("*\n", fp);
  write_qc_verbatim(fp, tail);
  out.commit();
}
