// Gaussian inputs of one molecule, and the driver that writes one per molecule of a crystal.
#include <cstdio>
#include <string>

#include "fileio.h"
#include "util/cvutil.h"
#include "write/open_output.h"
#include "write/qc_input.h"

using namespace durezuzir;

namespace {

// Settings of the fixed single point.
const int kGjfMemoryMb = 1024;
// write_data_gjf passes these three settings; the HL and RE writers take theirs from their
// callers.
const int kGjfProcessors = 12;
const char* const kGjfMethod = "b3lyp STO-3g";

// Link 0 lines ("%%" writes one percent sign).
void write_checkpoint_line(FILE* fp, const char* chk_stem) {
  std::fprintf(fp, "%%chk=%s.chk\n", chk_stem);
}

void write_resource_lines(FILE* fp, int mem_mb, int nprocs) {
  std::fprintf(fp, "%%mem=%dMB\n", mem_mb);
  std::fprintf(fp, "%%nprocs=%d\n", nprocs);
}

// Link 0 lines and route line of a single point, checkpoint first.
void write_single_point_head(FILE* fp, const char* chk_stem, int mem_mb, int nprocs,
                             const char* method) {
  write_checkpoint_line(fp, chk_stem);
  write_resource_lines(fp, mem_mb, nprocs);
  // Route line: with kGjfMethod it reads "#P b3lyp STO-3g iop(3/33=1,5/33=2) pop=full nosymm".
  std::fprintf(fp, "#P %s iop(3/33=1,5/33=2) pop=full nosymm\n", method);
}

// Blank line, title line, blank line, charge and multiplicity line, atom lines, blank line.
void write_molecule_part(FileIO& io, FILE* fp, const char* title, const char* charge_mult,
                         int natoms, const int* atypes, const double* x) {
  // The leading newline makes the blank line after the route section: title "m" and charge "0 1"
  // give a blank line, "m", a blank line, then "0 1".
  std::fprintf(fp, "\n%s\n\n%s\n", title, charge_mult);
  io.write_qc_atom_lines(fp, natoms, atypes, x);
  std::fputs("\n", fp);
}

OutputFile open_gaussian_com(const char* path, const FatalPlace& place) {
  OutputFile out = open_qc_input(path, place);
  progress_line("Writing gaussian com file %s...\n", path);
  return out;
}

}  // namespace

void FileIO::write_data_gjf(const char* path, int natoms, const int* atypes, const double* x) {
  // The path without its extension names both the checkpoint file and the title line.
  const std::string stem = remove_filename_extension(path);
  // Quoted wording on standard error, unlike the bare wording of open_qc_input that the HL and RE
  // writers use.
  OutputFile out = open_output_file(path, place::kGaussianOpen, OpenFailure::kQuotedOnStderr);
  progress_line("Writing file \"%s\"... \n", path);
  FILE* fp = out.get();
  write_single_point_head(fp, stem.c_str(), kGjfMemoryMb, kGjfProcessors, kGjfMethod);
  write_molecule_part(*this, fp, stem.c_str(), kNeutralSinglet, natoms, atypes, x);
  // A second blank line after the molecule part's own, at the place where the HL and RE writers
  // put their tail.
  std::fputs("\n", fp);
  out.commit();
}

void FileIO::write_gau_mol_com_HL(const char* path, int natoms, const int* atypes,
                                  const double* x, const char* title, const char* chk_stem,
                                  const char* method, int mem_mb, int, int nprocs,
                                  std::string tail) {
  // Same head as write_data_gjf, but with the caller's checkpoint stem, method, memory and
  // processors; the charge and multiplicity are always a neutral singlet.
  OutputFile out = open_gaussian_com(path, place::kGaussianHlOpen);
  FILE* fp = out.get();
  write_single_point_head(fp, chk_stem, mem_mb, nprocs, method);
  write_molecule_part(*this, fp, title, kNeutralSinglet, natoms, atypes, x);
  // The file ends however the tail ends; an empty tail leaves the molecule part's blank line last.
  write_qc_verbatim(fp, tail);
  out.commit();
}

void FileIO::write_gau_mol_com_RE(const char* path, int natoms, const int* atypes,
                                  const double* x, const char* title, const char* chk_stem,
                                  const char* charge_mult, const char* method, int mem_mb, int,
                                  int nprocs, std::string tail) {
  OutputFile out = open_gaussian_com(path, place::kGaussianReOpen);
  FILE* fp = out.get();
  // Resources before the checkpoint, unlike the single point.
  write_resource_lines(fp, mem_mb, nprocs);
  write_checkpoint_line(fp, chk_stem);
  // An optimisation and frequency job rather than a single point, with its own SCF line after the
  // route.
  std::fprintf(fp, "#P opt freq %s pop=full nosymm\n", method);
  std::fputs("scf=(maxcycle=100,xqc)\n", fp);
  write_molecule_part(*this, fp, title, charge_mult, natoms, atypes, x);
  write_qc_verbatim(fp, tail);
  out.commit();
}

void FileIO::write_gjfsplit(const char* cif_path, const char* stub, bool verbose,
                            bool write_bond_files) {
  // Read first: the loop below then reads nmols and the mol_ arrays.
  read_crystal_molecules(cif_path, verbose, write_bond_files);
  for (int k = 1; k <= nmols; k++) {
    // Stub "cr" and k 3 give "cr_03.com"; from k 100 the number takes three digits, as in
    // "cr_100.com".
    const std::string name = strprintf("%s_%02d.com", stub, k);
    // The name is printed whatever verbose says, and flushed at once.
    std::printf("  %s\n", name.c_str());
    std::fflush(stdout);
    // Files are numbered from 1, the molecule arrays from 0.
    const size_t m = static_cast<size_t>(k - 1);
    write_data_gjf(name.c_str(), mol_natoms[m], mol_atypes[m].data(), mol_x[m].data());
  }
}
