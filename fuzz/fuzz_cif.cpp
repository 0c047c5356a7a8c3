// The CIF reader followed by the whole crystal pipeline (P1 expansion, molecules, whole molecules,
// bond lists) and every writer of crystals and molecules, into the harness's folder.
#include <algorithm>
#include <string>
#include <vector>

#include "fileio.h"
#include "fuzz_support.h"

using namespace durezuzir;

namespace {

// Molecules written one per file: enough to reach every writer without making a run slow.
const int kMaxMoleculeFiles = 3;

// Writes at most kMaxMoleculeFiles molecules, each as .xyz, .mol and .com files named mol_1, mol_2
// and so on. With io.nmols 5, only mol_1 to mol_3 are written; with zero or fewer molecules,
// nothing is written.
void write_molecules(FileIO& io, const std::string& dir) {
  const int n = std::min(io.nmols, kMaxMoleculeFiles);
  for (int k = 0; k < n; k++) {
    const size_t m = static_cast<size_t>(k);
    const std::string stub = dir + "/mol_" + std::to_string(k + 1);
    io.write_data_xyz((stub + ".xyz").c_str(), io.mol_natoms[m], io.mol_atypes[m].data(),
                      io.mol_x[m].data());
    io.write_data_mol((stub + ".mol").c_str(), io.mol_natoms[m], io.mol_atypes[m].data(),
                      io.mol_x[m].data());
    io.write_data_gjf((stub + ".com").c_str(), io.mol_natoms[m], io.mol_atypes[m].data(),
                      io.mol_x[m].data());
  }
}

void write_cells(FileIO& io, const std::string& dir) {
  io.write_data_xyz((dir + "/cell.xyz").c_str());
  io.write_data_mol((dir + "/cell.mol").c_str());
  io.write_data_cif((dir + "/cell_fract.cif").c_str(), true);
  io.write_data_cif((dir + "/cell_cart.cif").c_str(), false);
  // The unit-cell and supercell writers take one raw pointer per molecule. These pointers point
  // into io's vectors, so those vectors must not be resized before the last writer returns.
  std::vector<int*> atypes;
  std::vector<double*> x_s;
  for (int k = 0; k < io.nmols; k++) {
    atypes.push_back(io.mol_atypes[static_cast<size_t>(k)].data());
    x_s.push_back(io.mol_x_s[static_cast<size_t>(k)].data());
  }
  io.write_unitcell_cif((dir + "/unitcell.cif").c_str(), io.nmols, io.mol_natoms.data(),
                        atypes.data(), x_s.data());
  io.write_supercell_cif((dir + "/super.cif").c_str(), io.nmols, io.mol_natoms.data(),
                         atypes.data(), x_s.data(), 2, 1, 1);
  io.write_supercell_pdb((dir + "/super.pdb").c_str(), io.nmols, io.mol_natoms.data(),
                         atypes.data(), x_s.data(), 1, 1, 2);
}

}  // namespace

// Each input is saved as input.cif in the harness folder, which is emptied after the run. A fatal
// error, thrown as FuzzFatal by the support code, ends the run quietly, and the function always
// returns 0.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_run_on_file(data, size, "input.cif", [](const std::string& dir, const std::string& path) {
    FileIO io;
    io.output_dir = dir + "/bonds";
    io.read_crystal_molecules(path.c_str(), true, true);
    // A non-finite coordinate left by a completed read aborts the process, so it is reported as a
    // finding. A fatal error during the read skips these checks.
    fuzz_require_finite(io.cif_x_s, "cif_x_s");
    fuzz_require_finite(io.cif_x, "cif_x");
    for (const std::vector<double>& x : io.mol_x) fuzz_require_finite(x, "mol_x");
    write_molecules(io, dir);
    write_cells(io, dir);
  });
  return 0;
}
