// ORCA inputs of one molecule.
#include <cstdio>
#include <string>

#include "fileio.h"
#include "util/cvutil.h"
#include "write/open_output.h"
#include "write/qc_input.h"

using namespace durezuzir;

namespace {

// What sets an ORCA single point (HL) apart from an optimisation with frequencies (RE).
struct OrcaJob {
  FatalPlace place;
  const char* keywords;     // job words of the simple-input line
  const char* charge_mult;  // header of the coordinate block
  const std::string* print_block;  // written before the coordinates; null for none
};

// Simple-input line, resources, optional print block, coordinate block, then the tail.
void write_orca_input(FileIO& io, const char* path, const OrcaJob& job, int natoms,
                      const int* atypes, const double* x, int maxcore_mb, int nprocs,
                      const char* method, const char* basis, const std::string& tail) {
  OutputFile out = open_qc_input(path, job.place);
  progress_line("Writing ORCA inp file %s...\n", path);
  FILE* fp = out.get();
  std::fprintf(fp, "! %s %s %s NoUseSym\n\n", job.keywords, method, basis);
  // Memory per core in MB, then the processor count ("%%" writes one percent sign).
  std::fprintf(fp, "%%MaxCore %d\n%%PAL NPROCS %d END\n\n", maxcore_mb, nprocs);
  if (job.print_block != nullptr) {
    write_qc_verbatim(fp, *job.print_block);
    std::fputs("\n", fp);
  }
  std::fprintf(fp, "*xyz %s\n", job.charge_mult);
  io.write_qc_atom_lines(fp, natoms, atypes, x);
  std::fputs("*\n", fp);
  write_qc_verbatim(fp, tail);
  out.commit();
}

}  // namespace

void FileIO::write_orca_mol_inp_HL(const char* path, int natoms, const int* atypes,
                                   const double* x, int maxcore_mb, int nprocs, const char* method,
                                   const char* basis, std::string tail) {
  const OrcaJob job = {place::kOrcaHlOpen, "SP", kNeutralSinglet, &orca_output_block};
  write_orca_input(*this, path, job, natoms, atypes, x, maxcore_mb, nprocs, method, basis, tail);
}

void FileIO::write_orca_mol_inp_RE(const char* path, int natoms, const int* atypes,
                                   const double* x, int maxcore_mb, int nprocs,
                                   const char* charge_mult, const char* method, const char* basis,
                                   std::string tail) {
  const OrcaJob job = {place::kOrcaReOpen, "opt freq", charge_mult, nullptr};
  write_orca_input(*this, path, job, natoms, atypes, x, maxcore_mb, nprocs, method, basis, tail);
}
