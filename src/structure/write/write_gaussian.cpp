// Gaussian inputs of one molecule, and the driver that writes one per molecule of a crystal.
#include <cstdio>
#include <string>

#include "cvutil.h"
#include "fileio.h"
#include "open_output.h"
#include "qc_input.h"

namespace {

// Resource lines: checkpoint stem, memory in MB, processor count ("%%" writes one percent sign).
const char* const kGauChkFormat = "%%chk=%s.chk\n";
const char* const kGauMemFormat = "%%mem=%dMB\n";
const char* const kGauNprocsFormat = "%%nprocs=%d\n";
// Route line of a single point: the method.
const char* const kGauSinglePointRouteFormat = "#P %s iop(3/33=1,5/33=2) pop=full nosymm\n";
// Route line of an optimisation with frequencies: the method.
const char* const kGauOptFreqRouteFormat = "#P opt freq %s pop=full nosymm\n";
const char* const kGauScfLine = "scf=(maxcycle=100,xqc)\n";
// Progress lines: the path.
const char* const kGjfProgressFormat = "Writing file \"%s\"... \n";
const char* const kGauComProgressFormat = "Writing gaussian com file %s...\n";
// Per-molecule input name: the stub and the molecule number from 1.
const char* const kGjfSplitNameFormat = "%s_%02d.com";
// Line before each input of the driver is written: two blanks, then the file name.
const char* const kGjfSplitLineFormat = "  %s\n";

// Settings of the fixed single point.
const int kGjfMemoryMb = 1024;
const int kGjfProcessors = 12;
const char* const kGjfMethod = "b3lyp STO-3g";

// Blank line, title line, blank line.
void write_title_block(FILE* fp, const char* title) {
  std::fputs("\n", fp);
  std::fputs(title, fp);
  std::fputs("\n\n", fp);
}

// Charge and multiplicity line.
void write_charge_line(FILE* fp, const char* charge_mult) {
  std::fputs(charge_mult, fp);
  std::fputs("\n", fp);
}

}  // namespace

void FileIO::write_data_gjf(const char* path, int natoms, const int* atypes, const double* x) {
  const std::string stem = remove_filename_extension(path);
  OutputFile out = open_output_file(path, 908, kFailedToOpenQuotedFormat, FailureStream::kStderr,
                                    kGjfProgressFormat);
  FILE* fp = out.get();
  std::fprintf(fp, kGauChkFormat, stem.c_str());
  std::fprintf(fp, kGauMemFormat, kGjfMemoryMb);
  std::fprintf(fp, kGauNprocsFormat, kGjfProcessors);
  std::fprintf(fp, kGauSinglePointRouteFormat, kGjfMethod);
  write_title_block(fp, stem.c_str());
  write_charge_line(fp, kNeutralSinglet);
  write_qc_atom_lines(fp, natoms, atypes, x);
  std::fputs("\n\n", fp);
  out.commit();
}

void FileIO::write_gau_mol_com_HL(const char* path, int natoms, const int* atypes,
                                  const double* x, const char* title, const char* chk_stem,
                                  const char* method, int mem_mb, int, int nprocs,
                                  std::string tail) {
  OutputFile out = open_qc_input(path, 1213, kGauComProgressFormat);
  FILE* fp = out.get();
  std::fprintf(fp, kGauChkFormat, chk_stem);
  std::fprintf(fp, kGauMemFormat, mem_mb);
  std::fprintf(fp, kGauNprocsFormat, nprocs);
  std::fprintf(fp, kGauSinglePointRouteFormat, method);
  write_title_block(fp, title);
  write_charge_line(fp, kNeutralSinglet);
  write_qc_atom_lines(fp, natoms, atypes, x);
  std::fputs("\n", fp);
  write_qc_verbatim(fp, tail);
  out.commit();
}

void FileIO::write_gau_mol_com_RE(const char* path, int natoms, const int* atypes,
                                  const double* x, const char* title, const char* chk_stem,
                                  const char* charge_mult, const char* method, int mem_mb, int,
                                  int nprocs, std::string tail) {
  OutputFile out = open_qc_input(path, 1260, kGauComProgressFormat);
  FILE* fp = out.get();
  // Resource lines in this order, unlike the single point.
  std::fprintf(fp, kGauMemFormat, mem_mb);
  std::fprintf(fp, kGauNprocsFormat, nprocs);
  std::fprintf(fp, kGauChkFormat, chk_stem);
  std::fprintf(fp, kGauOptFreqRouteFormat, method);
  std::fputs(kGauScfLine, fp);
  write_title_block(fp, title);
  write_charge_line(fp, charge_mult);
  write_qc_atom_lines(fp, natoms, atypes, x);
  std::fputs("\n", fp);
  write_qc_verbatim(fp, tail);
  out.commit();
}

void FileIO::write_gjfsplit(const char* cif_path, const char* stub, bool verbose,
                            bool write_bond_files) {
  read_crystal_molecules(cif_path, verbose, write_bond_files);
  for (int k = 1; k <= nmols; k++) {
    const std::string name = strprintf(kGjfSplitNameFormat, stub, k);
    std::printf(kGjfSplitLineFormat, name.c_str());
    std::fflush(stdout);
    const size_t m = static_cast<size_t>(k - 1);
    write_data_gjf(name.c_str(), mol_natoms[m], mol_atypes[m].data(), mol_x[m].data());
  }
}
