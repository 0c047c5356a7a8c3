// Per-molecule arrays of the crystal just read, each molecule made whole, and the tail shared by
// both input modes: cell vectors, rebuilt lattice, then the bond-list files when asked for.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "molecules/bond_graph.h"
#include "molecules/bond_search.h"
#include "util/fatal.h"
#include "util/parallel.h"
#include "fileio.h"
#include "util/run_step.h"
#include "util/text_format.h"
#include "util/vec3.h"
#include "util/vector_matrix.h"

using namespace durezuzir;

namespace {

const int kCrystalMode = 2;
const int kMoleculeFileMode = 1;

// Copies each unit-cell molecule's element indexes and fractional coordinates, in join order;
// the Cartesian ones follow the joining.
void copy_crystal_molecules(FileIO& io) {
  const size_t nmols = io.ucell_mol_natoms.size();
  io.nmols = static_cast<int>(nmols);
  io.mol_natoms.assign(nmols, 0);
  io.mol_atypes.assign(nmols, std::vector<int>());
  io.mol_x.assign(nmols, std::vector<double>());
  io.mol_x_s.assign(nmols, std::vector<double>());
  io.mol_files.assign(nmols, std::string());
  io.mol_scalar.assign(nmols, 0.0);
  // The arrays are allocated (not filled) in order on this thread: threads allocating many small
  // blocks from one heap only wait for each other. All threads fill them and name the files.
  std::vector<size_t> firsts(nmols);  // place of each molecule's first atom in ucell_mol_atoms
  size_t s = 0;
  for (size_t k = 0; k < nmols; k++) {
    const int n = io.ucell_mol_natoms[k];
    firsts[k] = s;
    s += static_cast<size_t>(n);
    io.mol_natoms[k] = n;
    io.mol_atypes[k].reserve(static_cast<size_t>(n));
    io.mol_x_s[k].reserve(3 * static_cast<size_t>(n));
  }
  for_each_range(nmols, kMoleculesPerChunk, [&](size_t begin, size_t end) {
    for (size_t k = begin; k < end; k++) {
      io.mol_files[k] = strprintf("mol%d.mol", static_cast<int>(k) + 1);
      const int n = io.ucell_mol_natoms[k];
      for (int j = 0; j < n; j++) {
        const int g = io.ucell_mol_atoms.at(firsts[k] + static_cast<size_t>(j));
        io.mol_atypes[k].push_back(io.cif_atypes.at(static_cast<size_t>(g)));
        const Vec3 p = atom_at(io.cif_x_s, g);
        io.mol_x_s[k].insert(io.mol_x_s[k].end(), {p.x, p.y, p.z});
      }
    }
  });
}

// Whether near_pairs lists every atom of ucell_mol_atoms (one separation made them all).
bool all_listed(const FileIO& io, const std::optional<CellBondGraph>& near_pairs) {
  return near_pairs && near_pairs->first_number() == 0 &&
         static_cast<size_t>(near_pairs->atoms()) == io.ucell_mol_atoms.size();
}

// Makes each molecule whole (through near_pairs where they list the molecules), its Cartesian
// coordinates from the moved fractional ones, and the cell vectors from the lattice matrix.
void make_molecules_whole(FileIO& io, bool verbose, std::optional<CellBondGraph> near_pairs) {
  if (verbose) {
    std::fputs("Make whole molecules...\n", stdout);
    std::fflush(stdout);
  }
  if (all_listed(io, near_pairs)) {
    io.make_listed_molecules_whole(*near_pairs, verbose);
  } else {
    for (int k = 1; k <= io.nmols; k++) {
      const size_t m = static_cast<size_t>(k) - 1;
      io.make_whole_molecule(k, io.mol_natoms[m], io.mol_atypes[m].data(), io.mol_x_s[m].data(),
                             verbose);
    }
  }
  near_pairs.reset();  // before the Cartesian copies take its room
  const size_t nmol = io.mol_x_s.size();
  // Allocated in order here, filled on all threads (as the copies above).
  for (size_t m = 0; m < nmol; m++) {
    io.mol_x[m].clear();
    io.mol_x[m].reserve(3 * static_cast<size_t>(io.mol_natoms[m]));
  }
  for_each_range(nmol, kMoleculesPerChunk, [&](size_t begin, size_t end) {
    for (size_t m = begin; m < end; m++) {
      const int n = io.mol_natoms[m];
      for (int j = 0; j < n; j++) {
        const Vec3 p = mul(io.latt3x3, atom_at(io.mol_x_s[m], j));
        io.mol_x[m].insert(io.mol_x[m].end(), {p.x, p.y, p.z});
      }
    }
  });
  io.get_cif_lattice_vectors(io.cellvec_a, io.cellvec_b, io.cellvec_c);
}

}  // namespace

void FileIO::read_crystal_strcuture_files(bool verbose, bool write_bond_files) {
  read_crystal_strcuture_files(verbose, write_bond_files, std::nullopt);
}

void FileIO::read_crystal_strcuture_files(bool verbose, bool write_bond_files,
                                          std::optional<CellBondGraph> near_pairs) {
  if (input_mode == kMoleculeFileMode) {
    read_molecule_files(verbose);
    finish_structure(write_bond_files);
    return;
  }
  if (input_mode != kCrystalMode) {
    fatal_error(place::kNoInputData,
                strprintf("No input molecule data is available. (%d)\n", input_mode));
  }
  const RunStep step("the joining of whole molecules", crystal_file.c_str());
  copy_crystal_molecules(*this);
  make_molecules_whole(*this, verbose, std::move(near_pairs));
  finish_structure(write_bond_files);
}

void FileIO::finish_structure(bool write_bond_files) {
  rebuild_cell_lattice();
  if (write_bond_files) write_bond_list_files();
}

void FileIO::rebuild_cell_lattice() {
  cellvec_len[0] = get_magnitude(cellvec_a);
  cellvec_len[1] = get_magnitude(cellvec_b);
  cellvec_len[2] = get_magnitude(cellvec_c);
  for (int i = 0; i < 3; i++) {
    cellvec[i][0] = cellvec_a[i];
    cellvec[i][1] = cellvec_b[i];
    cellvec[i][2] = cellvec_c[i];
    for (int c = 0; c < 3; c++) latt3x3[i][c] = cellvec[i][c];
  }
  invert(latt3x3, latt3x3_inv);
}
