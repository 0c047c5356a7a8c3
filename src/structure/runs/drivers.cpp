// Conversion drivers: one call reads a CIF crystal, makes its molecules whole and writes them.
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fileio.h"
#include "molecules/bond_graph.h"
#include "util/run_step.h"
#include "util/text_format.h"
#include "write/row_pointers.h"

using namespace durezuzir;

// The near pairs that the reading lists go to the joining of the molecules.
void FileIO::read_crystal_molecules(const char* cif_path, bool verbose, bool write_bond_files) {
  // Stays empty when read_cif_crystal returns none, and is moved on to the joining after the
  // reading step closes.
  std::optional<CellBondGraph> near_pairs;
  {
    // The braces end this RunStep before the joining starts.
    const RunStep step("the reading", cif_path);
    near_pairs = read_cif_crystal(cif_path, verbose);
  }
  input_mode = 2;
  read_crystal_strcuture_files(verbose, write_bond_files, std::move(near_pairs));
}

void FileIO::write_molecule_files(const char* out_stub, const char* extension,
                                  MoleculeWriter writer) {
  // k numbers the files from 1 while m = k - 1 indexes the per-molecule arrays: k = 3 writes
  // "<stub>_03" from entry 2. With nmols at 0 or below, no file is written.
  for (int k = 1; k <= nmols; ++k) {
    // Molecules are numbered from 1 with at least two digits: "<stub>_01.xyz".
    const std::string name = strprintf("%s_%02d.%s", out_stub, k, extension);
    std::printf("  %s\n", name.c_str());
    // Flushed so the name is out before the writing step begins.
    std::fflush(stdout);
    const RunStep step("the writing", name.c_str());
    const std::size_t m = static_cast<std::size_t>(k - 1);
    (this->*writer)(name.c_str(), mol_natoms[m], mol_atypes[m].data(), mol_x[m].data());
  }
}

void FileIO::write_xyzsplit(const char* cif_path, const char* out_stub, bool verbose,
                            bool write_bond_files) {
  read_crystal_molecules(cif_path, verbose, write_bond_files);
  // The xyz and mol modes share the same reading and differ only in extension and writer.
  write_molecule_files(out_stub, "xyz", &FileIO::write_data_xyz);
}

void FileIO::write_molsplit(const char* cif_path, const char* out_stub, bool verbose,
                            bool write_bond_files) {
  read_crystal_molecules(cif_path, verbose, write_bond_files);
  write_molecule_files(out_stub, "mol", &FileIO::write_data_mol);
}

void FileIO::write_cif_unwrap(const char* cif_path, const char* out_cif, bool verbose,
                              bool write_bond_files) {
  // The output name is checked before the reading, so a refused name costs no crystal reading.
  check_cif_output_name(out_cif, true);
  read_crystal_molecules(cif_path, verbose, write_bond_files);
  std::printf("Writting crystal file \"%s\"\n", out_cif);
  std::fflush(stdout);
  const RunStep step("the writing", out_cif);
  // One pointer per molecule row, since write_unitcell_cif takes arrays of rows; mol_atypes and
  // mol_x_s must stay unchanged until the call returns.
  std::vector<int*> atypes = row_pointers(mol_atypes);
  std::vector<double*> x_s = row_pointers(mol_x_s);
  // Takes the fractional coordinates mol_x_s, not the Cartesian mol_x that the xyz and mol writers
  // get.
  write_unitcell_cif(out_cif, nmols, mol_natoms.data(), atypes.data(), x_s.data());
}
