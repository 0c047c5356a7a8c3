// Q-Chem inputs of one molecule.
#include <cstdio>
#include <string>

#include "cvutil.h"
#include "fileio.h"
#include "qc_input.h"

namespace {

// Every section is closed by kQchemEnd followed by a blank line.
const char* const kQchemMolecule = "$molecule\n";
const char* const kQchemEnd = "$end\n";
const char* const kQchemRem = "$rem\n";
// Keyword padded to 16 columns, then the value.
const char* const kQchemMethodFormat = "METHOD          %s\n";
const char* const kQchemBasisFormat = "BASIS           %s\n";
const char* const kQchemNoSymmetry = "symmetry        off\nsym_ignore      true\n";

// Progress line: the path.
const char* const kQchemProgressFormat = "Writing Q-Chem inp file %s...\n";

// METHOD is always written before BASIS, each keyword padded to 16 columns.
void write_method_basis(FILE* fp, const char* method, const char* basis) {
  std::fprintf(fp, kQchemMethodFormat, method);
  std::fprintf(fp, kQchemBasisFormat, basis);
}

}  // namespace

void FileIO::write_qchem_mol_inp_HL(const char* path, int natoms, const int* atypes,
                                    const double* x, int, int, const char* method,
                                    const char* basis, std::string tail) {
  // The stream returned here is closed with fclose after the tail.
  FILE* fp = open_qc_input(path, 4574, kQchemProgressFormat);
  std::fputs(kQchemMolecule, fp);
  // The single point always uses charge 0 and multiplicity 1.
  std::fputs("0 1\n", fp);
  write_qc_atom_lines(fp, natoms, atypes, x);
  std::fputs(kQchemEnd, fp);
  std::fputs("\n", fp);
  std::fputs(kQchemRem, fp);
  std::fputs("JOBTYPE         SP\n", fp);
  write_method_basis(fp, method, basis);
  // The exchange functional and the gui line appear only in the single point's rem section.
  std::fputs("EXCHANGE        wb97x\n", fp);
  std::fputs("gui             2\n", fp);
  std::fputs(kQchemNoSymmetry, fp);
  std::fputs(kQchemEnd, fp);
  std::fputs("\n", fp);
  // The tail is written unchanged after the last section.
  write_qc_verbatim(fp, tail);
  std::fclose(fp);
}

void FileIO::write_qchem_mol_inp_RE(const char* path, int natoms, const int* atypes,
                                    const double* x, int, int, const char* charge_mult,
                                    const char* method, const char* basis, std::string tail) {
  FILE* fp = open_qc_input(path, 4625, kQchemProgressFormat);
  // First job: optimisation of the given geometry.
  std::fputs(kQchemMolecule, fp);
  // The caller's charge and multiplicity text is written as given, followed by a newline.
  std::fputs(charge_mult, fp);
  std::fputs("\n", fp);
  write_qc_atom_lines(fp, natoms, atypes, x);
  std::fputs(kQchemEnd, fp);
  std::fputs("\n", fp);
  std::fputs(kQchemRem, fp);
  std::fputs("JOBTYPE         opt\n", fp);
  write_method_basis(fp, method, basis);
  // The optimisation job has no gui line, unlike the freq job.
  std::fputs(kQchemNoSymmetry, fp);
  std::fputs(kQchemEnd, fp);
  std::fputs("\n", fp);
  // The "@@@" line separates the two jobs within one input file.
  std::fputs("@@@\n\n", fp);
  // Second job: frequencies on the geometry that the first job left.
  std::fputs(kQchemMolecule, fp);
  // "read" takes the geometry from the preceding optimisation instead of listing atoms.
  std::fputs("  read\n", fp);
  std::fputs(kQchemEnd, fp);
  std::fputs("\n", fp);
  std::fputs(kQchemRem, fp);
  std::fputs("JOBTYPE         freq\n", fp);
  write_method_basis(fp, method, basis);
  // The print level and gui lines appear only in the frequency job.
  std::fputs("iprint          10000000\n", fp);
  std::fputs("gui             2\n", fp);
  std::fputs(kQchemNoSymmetry, fp);
  std::fputs(kQchemEnd, fp);
  std::fputs("\n", fp);
  write_qc_verbatim(fp, tail);
  std::fclose(fp);
}
