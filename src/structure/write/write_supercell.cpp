// Supercell CIF writer, the molecule-file set around it, and the supercell driver.
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "fileio.h"
#include "util/cvutil.h"
#include "write/cif_atom_row.h"
#include "write/open_output.h"
#include "write/row_pointers.h"

using namespace durezuzir;

namespace {

// Atoms of the whole supercell, or -1 when the count is beyond the int range of the labels.
long long supercell_atom_count(int nmol, const int* natoms, int na, int nb, int nc) {
  // Atom counts of the molecules are summed first, with non-positive entries adding nothing; the
  // sum is tested against INT_MAX after each addition, so it can never grow far past the int range
  // before -1 is returned.
  long long count = 0;
  for (int k = 0; k < nmol; k++) {
    if (natoms[k] > 0) count += natoms[k];
    if (count > INT_MAX) return -1;
  }
  // Each copy count is tested as n > INT_MAX / count before multiplying, so the product stays
  // within INT_MAX. For example, with count 1000 the limit is 2147483, so n = 3000000 returns -1.
  // A count of 0 skips the test and stays 0.
  for (const int n : {na, nb, nc}) {
    if (count > 0 && n > INT_MAX / count) return -1;
    count *= n;
  }
  return count;
}

// Path of a file in a folder.
std::string folder_file(const std::string& folder, const char* name) {
  // The folder and name are joined with one slash, e.g. "out" and "supercell.cif" give
  // "out/supercell.cif".
  return strprintf("%s/%s", folder.c_str(), name);
}

// stem with the extension, announced on standard output before the file is written.
std::string announced_output_name(const std::string& stem, const char* extension) {
  std::string name = strprintf("%s.%s", stem.c_str(), extension);
  std::printf("Output to file: %s\n", name.c_str());
  // The flush makes the announcement appear before the file is written, even when standard output
  // is buffered.
  std::fflush(stdout);
  return name;
}

}  // namespace

// These stored counts are the ones write_mol_files passes to write_supercell_cif.
void FileIO::set_supercell(int na, int nb, int nc) {
  supercell_na = na;
  supercell_nb = nb;
  supercell_nc = nc;
}

void FileIO::write_supercell_cif(const char* path, int nmol, const int* natoms,
                                 const int* const* atypes, const double* const* x_s, int na,
                                 int nb, int nc) {
  OutputFile out = open_output_file(path, place::kSupercellCifOpen, OpenFailure::kBareOnStdout);
  FILE* fp = out.get();
  // When any count is zero or negative, the header is still written but no atom row follows, and
  // the size check is skipped.
  const bool has_copies = nmol > 0 && na > 0 && nb > 0 && nc > 0;
  // Labels count atoms in an int; a supercell beyond that range would overflow the counter.
  if (has_copies && supercell_atom_count(nmol, natoms, na, nb, nc) < 0) {
    fatal_error(place::kSupercellTooLarge,
                strprintf("Supercell %d x %d x %d has too many atoms for the file %s\n", na, nb,
                          nc, path));
  }
  const double dna = static_cast<double>(na);
  const double dnb = static_cast<double>(nb);
  const double dnc = static_cast<double>(nc);
  // Lattice lengths are scaled by the copy counts, while the angles stay unchanged. For example,
  // na = 2 and a = 10 give 20.
  const double cell[6] = {dna * cell_latt[0], dnb * cell_latt[1], dnc * cell_latt[2],
                          cell_latt[3],       cell_latt[4],       cell_latt[5]};
  write_cif_header(fp, cell, true);
  RowBuffer rows(fp);
  int label = 0;
  // Copies run with c outermost and a innermost, then molecule, then atom. Labels run from 1
  // without gaps over the whole supercell.
  for (int kc = 0; has_copies && kc < nc; kc++) {
    for (int kb = 0; kb < nb; kb++) {
      for (int ka = 0; ka < na; ka++) {
        for (int m = 0; m < nmol; m++) {
          for (int i = 0; i < natoms[m]; i++) {
            const double* x = x_s[m] + 3 * static_cast<size_t>(i);
            // The fractional coordinate of a copy is (k + x) / n. For example, na = 2, ka = 1 and
            // x = 0.25 give 0.625.
            const double xyz[3] = {(ka + x[0]) / dna, (kb + x[1]) / dnb, (kc + x[2]) / dnc};
            put_cif_atom_row(rows, *this, ++label, atypes[m][i], xyz);
          }
        }
      }
    }
  }
  // Rows still held in the buffer are written here, so this must come before the commit.
  rows.drain();
  out.commit();
}

void FileIO::write_mol_files() {
  std::vector<int*> atypes = row_pointers(mol_atypes);
  std::vector<double*> x_s = row_pointers(mol_x_s);
  // The supercell uses the counts from set_supercell. Both CIF files take mol_x_s through the
  // pointer rows, while each mol file takes mol_x.
  const std::string supercell_path = folder_file(output_dir, "supercell.cif");
  write_supercell_cif(supercell_path.c_str(), nmols, mol_natoms.data(), atypes.data(), x_s.data(),
                      supercell_na, supercell_nb, supercell_nc);
  for (int k = 0; k < nmols; k++) {
    const size_t m = static_cast<size_t>(k);
    const std::string path = folder_file(output_dir, mol_files[m].c_str());
    // write_data_mol stops fatally on a molecule that a V2000 file cannot hold; files written
    // before it stay.
    write_data_mol(path.c_str(), mol_natoms[m], mol_atypes[m].data(), mol_x[m].data());
  }
  const std::string unitcell_path = folder_file(output_dir, "unitcell.cif");
  write_unitcell_cif(unitcell_path.c_str(), nmols, mol_natoms.data(), atypes.data(), x_s.data());
}

void FileIO::write_cif_expand(const char* cif_path, const char* out_path, bool verbose,
                              bool write_bond_files, int na, int nb, int nc, bool also_pdb) {
  // This call fills nmols and the mol_ members that every following line reads, so it must come
  // first.
  read_crystal_molecules(cif_path, verbose, write_bond_files);
  std::vector<int*> atypes = row_pointers(mol_atypes);
  std::vector<double*> x_s = row_pointers(mol_x_s);
  // The extension is dropped and new ones added, e.g. "out/x.cif" gives "out/x.cif" and
  // "out/x.pdb".
  const std::string stem = remove_filename_extension(out_path);
  const std::string cif_name = announced_output_name(stem, "cif");
  write_supercell_cif(cif_name.c_str(), nmols, mol_natoms.data(), atypes.data(), x_s.data(), na,
                      nb, nc);
  if (!also_pdb) return;
  const std::string pdb_name = announced_output_name(stem, "pdb");
  write_supercell_pdb(pdb_name.c_str(), nmols, mol_natoms.data(), atypes.data(), x_s.data(), na,
                      nb, nc);
}
