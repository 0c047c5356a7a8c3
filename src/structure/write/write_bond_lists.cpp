// Bond-list files of the whole molecules ("mol<k>_bonds.dat") and the cell-vector file
// ("cellvec.dat"), written into output_dir.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "fileio.h"
#include "util/file_system.h"
#include "util/text_format.h"
#include "util/vec3.h"
#include "write/open_output.h"

using namespace durezuzir;

namespace {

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

void FileIO::write_bond_list_files() {
  create_directory(output_dir.c_str());
  for (int k = 1; k <= nmols; k++) write_bond_file(*this, k);
  write_cellvec_file(*this);
}
