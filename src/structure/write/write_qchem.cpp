// Q-Chem inputs of one molecule.
#include <cstdio>
#include <string>

#include "cvutil.h"
#include "fileio.h"
#include "qc_input.h"

namespace {

const char* const kQchemMolecule = "$molecule\n";
const char* const kQchemEnd = "$end\n";
const char* const kQchemRem = "$rem\n";
// Keyword padded to 16 columns, then the value.
const char* const kQchemJobTypeFormat = "JOBTYPE         %s\n";
const char* const kQchemMethodFormat = "METHOD          %s\n";
const char* const kQchemBasisFormat = "BASIS           %s\n";
const char* const kQchemNoSymmetry = "symmetry        off\nsym_ignore      true\n";

// Progress line: the path.
const char* const kQchemProgressFormat = "Writing Q-Chem inp file %s...\n";

// End line of a section, then a blank line.
void end_section(FILE* fp) {
  std::fputs(kQchemEnd, fp);
  std::fputs("\n", fp);
}

// Molecule section: charge and multiplicity line, then the atom lines.
void write_molecule_section(FileIO& io, FILE* fp, const char* charge_mult, int natoms,
                            const int* atypes, const double* x) {
  std::fputs(kQchemMolecule, fp);
  std::fputs(charge_mult, fp);
  std::fputs("\n", fp);
  io.write_qc_atom_lines(fp, natoms, atypes, x);
  end_section(fp);
}

// Start of a rem section: job type, method and basis.
void begin_rem_section(FILE* fp, const char* job_type, const char* method, const char* basis) {
  std::fputs(kQchemRem, fp);
  std::fprintf(fp, kQchemJobTypeFormat, job_type);
  std::fprintf(fp, kQchemMethodFormat, method);
  std::fprintf(fp, kQchemBasisFormat, basis);
}

// Close of a rem section: symmetry switched off.
void end_rem_section(FILE* fp) {
  std::fputs(kQchemNoSymmetry, fp);
  end_section(fp);
}

}  // namespace

void FileIO::write_qchem_mol_inp_HL(const char* path, int natoms, const int* atypes,
                                    const double* x, int, int, const char* method,
                                    const char* basis, std::string tail) {
  OutputFile out = open_qc_input(path, 4574, kQchemProgressFormat);
  FILE* fp = out.get();
  write_molecule_section(*this, fp, kNeutralSinglet, natoms, atypes, x);
  begin_rem_section(fp, "SP", method, basis);
  std::fputs("EXCHANGE        wb97x\n", fp);
  std::fputs("gui             2\n", fp);
  end_rem_section(fp);
  write_qc_verbatim(fp, tail);
  out.commit();
}

void FileIO::write_qchem_mol_inp_RE(const char* path, int natoms, const int* atypes,
                                    const double* x, int, int, const char* charge_mult,
                                    const char* method, const char* basis, std::string tail) {
  OutputFile out = open_qc_input(path, 4625, kQchemProgressFormat);
  FILE* fp = out.get();
  // First job: optimisation of the given geometry.
  write_molecule_section(*this, fp, charge_mult, natoms, atypes, x);
  begin_rem_section(fp, "opt", method, basis);
  end_rem_section(fp);
  std::fputs("@@@\n\n", fp);
  // Second job: frequencies on the geometry that the first job left.
  std::fputs(kQchemMolecule, fp);
  std::fputs("  read\n", fp);
  end_section(fp);
  begin_rem_section(fp, "freq", method, basis);
  std::fputs("iprint          10000000\n", fp);
  std::fputs("gui             2\n", fp);
  end_rem_section(fp);
  write_qc_verbatim(fp, tail);
  out.commit();
}
