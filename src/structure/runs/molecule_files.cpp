// Molecule-file mode: one MDL mol file per molecule and a cell given by three cell vectors.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "crystal/cell_angle_pi.h"
#include "fileio.h"
#include "util/fatal.h"
#include "util/text_format.h"
#include "util/vec3.h"
#include "util/vector_matrix.h"

using namespace durezuzir;

namespace {

// Angle between two vectors in degrees, from their dot product and lengths. Rounding can carry
// the cosine of (nearly) parallel vectors just past 1, which would give no angle at all.
double angle_degrees(const double p[3], const double q[3], double len_p, double len_q) {
  const double cosine = std::max(-1.0, std::min(1.0, get_dot(p, q) / (len_p * len_q)));
  return std::acos(cosine) * 180.0 / kCellAnglePi;
}

}  // namespace

void FileIO::read_molecule_files(bool verbose) {
  if (nmols < 0)
    fatal_error(place::kMoleculeFilesCount,
                strprintf("Molecule-file mode: nmols is negative (%d)\n", nmols));
  if (mol_files.size() < static_cast<size_t>(nmols))
    fatal_error(place::kMoleculeFilesTooFew,
                strprintf("Molecule-file mode: nmols is %d but mol_files names %d files\n", nmols,
                          static_cast<int>(mol_files.size())));

  const size_t n = static_cast<size_t>(nmols);
  mol_natoms.assign(n, 0);
  mol_atypes.assign(n, std::vector<int>());
  mol_x.assign(n, std::vector<double>());
  mol_x_s.assign(n, std::vector<double>());
  mol_scalar.assign(n, 0.0);
  for (int i = 0; i < nmols; i++)
    read_data_mol(mol_files[static_cast<size_t>(i)].c_str(), i, verbose);

  rebuild_cell_lattice();

  // Fractional coordinates as the molecules stand: nothing is wrapped into the cell.
  for (size_t m = 0; m < n; m++)
    for (int j = 0; j < mol_natoms[m]; j++)
      set_atom(mol_x_s[m], j, mul(latt3x3_inv, atom_at(mol_x[m], j)));

  cell_latt[0] = cellvec_len[0];
  cell_latt[1] = cellvec_len[1];
  cell_latt[2] = cellvec_len[2];
  cell_latt[3] = angle_degrees(cellvec_b, cellvec_c, cellvec_len[1], cellvec_len[2]);
  cell_latt[4] = angle_degrees(cellvec_a, cellvec_c, cellvec_len[0], cellvec_len[2]);
  cell_latt[5] = angle_degrees(cellvec_a, cellvec_b, cellvec_len[0], cellvec_len[1]);
}
