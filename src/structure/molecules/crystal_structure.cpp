// Per-molecule arrays of the crystal just read, each molecule made whole, and the tail shared by
// both input modes: cell vectors, rebuilt lattice, bond-list and cell-vector files.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "fatal.h"
#include "file_system.h"
#include "fileio.h"
#include "open_output.h"
#include "text_format.h"
#include "vec3.h"
#include "vector_matrix.h"

namespace {

const int kCrystalMode = 2;
const int kMoleculeFileMode = 1;

// Copies each unit-cell molecule's element indexes and fractional coordinates, in join order.
void copy_crystal_molecules(FileIO& io) {
  const size_t nmols = io.ucell_mol_natoms.size();
  io.nmols = static_cast<int>(nmols);
  io.mol_natoms.assign(nmols, 0);
  io.mol_atypes.assign(nmols, std::vector<int>());
  io.mol_x.assign(nmols, std::vector<double>());
  io.mol_x_s.assign(nmols, std::vector<double>());
  io.mol_files.assign(nmols, std::string());
  io.mol_scalar.assign(nmols, 0.0);
  size_t s = 0;
  for (size_t k = 0; k < nmols; k++) {
    const int n = io.ucell_mol_natoms[k];
    io.mol_natoms[k] = n;
    io.mol_files[k] = strprintf("mol%d.mol", static_cast<int>(k) + 1);
    io.mol_atypes[k].resize(static_cast<size_t>(n));
    io.mol_x[k].resize(3 * static_cast<size_t>(n));
    io.mol_x_s[k].resize(3 * static_cast<size_t>(n));
    for (int j = 0; j < n; j++) {
      const int g = io.ucell_mol_atoms.at(s + static_cast<size_t>(j));
      io.mol_atypes[k][j] = io.cif_atypes.at(static_cast<size_t>(g));
      set_atom(io.mol_x_s[k], j, atom_at(io.cif_x_s, g));
    }
    s += static_cast<size_t>(n);
  }
}

// Makes each molecule whole, its Cartesian coordinates from the moved fractional ones, and the
// cell vectors from the lattice matrix.
void make_molecules_whole(FileIO& io, bool verbose) {
  if (verbose) {
    std::fputs("Make whole molecules...\n", stdout);
    std::fflush(stdout);
  }
  for (int k = 1; k <= io.nmols; k++) {
    const size_t m = static_cast<size_t>(k) - 1;
    const int n = io.mol_natoms[m];
    io.make_whole_molecule(k, n, io.mol_atypes[m].data(), io.mol_x_s[m].data(), verbose);
    for (int j = 0; j < n; j++) {
      set_atom(io.mol_x[m], j, mul(io.latt3x3, atom_at(io.mol_x_s[m], j)));
    }
  }
  io.get_cif_lattice_vectors(io.cellvec_a, io.cellvec_b, io.cellvec_c);
}

// Bonded pairs (i < j, from 0) of one whole molecule by the covalent radii, no periodic images.
std::vector<std::pair<int, int>> bonded_pairs(FileIO& io, size_t m) {
  const int n = io.mol_natoms[m];
  const std::vector<double>& x = io.mol_x[m];
  std::vector<double> radius(static_cast<size_t>(n));
  for (int i = 0; i < n; i++) {
    radius[i] = io.find_element_radius_from_index(io.mol_atypes[m][i]);
  }
  std::vector<std::pair<int, int>> pairs;
  for (int i = 0; i < n - 1; i++) {
    for (int j = i + 1; j < n; j++) {
      const double d = magnitude(atom_at(x, j) - atom_at(x, i));
      if (d < (radius[j] + radius[i]) * io.bond_factor) pairs.emplace_back(i, j);
    }
  }
  return pairs;
}

// Molecule k's bond list in output_dir: the pair count, then per pair atom i, atom j (from 1) and
// two zero columns.
void write_bond_file(FileIO& io, int k) {
  const std::string path = strprintf("%s/mol%d_bonds.dat", io.output_dir.c_str(), k);
  OutputFile out = open_output_file(path.c_str(), place::kBondFileOpen, OpenFailure::kBareOnStdout);
  FILE* fp = out.get();
  const std::vector<std::pair<int, int>> pairs = bonded_pairs(io, static_cast<size_t>(k) - 1);
  std::fprintf(fp, "%d\n", static_cast<int>(pairs.size()));
  for (const auto& p : pairs) std::fprintf(fp, "%3d %3d  0  0\n", p.first + 1, p.second + 1);
  out.commit();
}

// The cell vectors in output_dir: one line each for a, b and c, with its x, y, z.
void write_cellvec_file(FileIO& io) {
  const std::string path = strprintf("%s/cellvec.dat", io.output_dir.c_str());
  OutputFile out =
      open_output_file(path.c_str(), place::kCellvecFileOpen, OpenFailure::kBareOnStdout);
  FILE* fp = out.get();
  const char kVectorNames[3] = {'a', 'b', 'c'};
  for (int c = 0; c < 3; c++) {
    std::fprintf(fp, "%c = %9g %9g %9g\n", kVectorNames[c], io.cellvec[0][c], io.cellvec[1][c],
                 io.cellvec[2][c]);
  }
  out.commit();
}

}  // namespace

void FileIO::read_crystal_strcuture_files(bool verbose, bool write_bond_files) {
  if (input_mode == kMoleculeFileMode) {
    read_molecule_files(verbose);
    finish_structure(write_bond_files);
    return;
  }
  if (input_mode != kCrystalMode) {
    fatal_error(place::kNoInputData,
                strprintf("No input molecule data is available. (%d)\n", input_mode));
  }
  copy_crystal_molecules(*this);
  make_molecules_whole(*this, verbose);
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

void FileIO::write_bond_list_files() {
  create_directory(output_dir.c_str());
  for (int k = 1; k <= nmols; k++) write_bond_file(*this, k);
  write_cellvec_file(*this);
}
