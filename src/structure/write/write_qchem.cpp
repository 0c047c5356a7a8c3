// Q-Chem inputs of one molecule.
#include <cstdio>
#include <string>

#include "fileio.h"
#include "util/cvutil.h"
#include "write/open_output.h"
#include "write/qc_input.h"

using namespace durezuzir;

namespace {

// End line of a section, then a blank line.
void end_section(FILE* fp) { std::fputs("$end\n\n", fp); }

// Molecule section: charge and multiplicity line, then the atom lines.
void write_molecule_section(FileIO& io, FILE* fp, const char* charge_mult, int natoms,
                            const int* atypes, const double* x) {
  std::fprintf(fp, "$molecule\n%s\n", charge_mult);
  io.write_qc_atom_lines(fp, natoms, atypes, x);
  end_section(fp);
}

// Rem section: job type, method and basis (keywords padded to 16 columns), the job's own
// keyword lines, then symmetry switched off.
void write_rem_section(FILE* fp, const char* job_type, const char* method, const char* basis,
                       const char* job_lines) {
  std::fprintf(fp, "$rem\nJOBTYPE         %s\nMETHOD          %s\nBASIS           %s\n", job_type,
               method, basis);
  std::fputs(job_lines, fp);
  std::fputs("symmetry        off\nsym_ignore      true\n", fp);
  end_section(fp);
}

OutputFile open_qchem_input(const char* path, const FatalPlace& place) {
  OutputFile out = open_qc_input(path, place);
  progress_line("Writing Q-Chem inp file %s...\n", path);
  return out;
}

}  // namespace

void FileIO::write_qchem_mol_inp_HL(const char* path, int natoms, const int* atypes,
                                    const double* x, int, int, const char* method,
                                    const char* basis, std::string tail) {
  OutputFile out = open_qchem_input(path, place::kQchemHlOpen);
  FILE* fp = out.get();
  write_molecule_section(*this, fp, kNeutralSinglet, natoms, atypes, x);
  write_rem_section(fp, "SP", method, basis, "EXCHANGE        wb97x\ngui             2\n");
  write_qc_verbatim(fp, tail);
  out.commit();
}

void FileIO::write_qchem_mol_inp_RE(const char* path, int natoms, const int* atypes,
                                    const double* x, int, int, const char* charge_mult,
                                    const char* method, const char* basis, std::string tail) {
  OutputFile out = open_qchem_input(path, place::kQchemReOpen);
  FILE* fp = out.get();
  // First job: optimisation of the given geometry.
  write_molecule_section(*this, fp, charge_mult, natoms, atypes, x);
  write_rem_section(fp, "opt", method, basis, "");
  std::fputs("@@@\n\n", fp);
  // Second job: frequencies on the geometry that the first job left.
  std::fputs("$molecule\n  read\n", fp);
  end_section(fp);
  write_rem_section(fp, "freq", method, basis, "iprint          10000000\ngui             2\n");
  write_qc_verbatim(fp, tail);
  out.commit();
}
