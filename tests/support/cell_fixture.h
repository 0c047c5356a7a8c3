// Cells put straight into a FileIO, for tests that need one without reading a file.
#ifndef TESTS_SUPPORT_CELL_FIXTURE_H
#define TESTS_SUPPORT_CELL_FIXTURE_H

#include "fileio.h"

// The six cell parameters (lengths, then angles in degrees); the lattice matrix is left as it is.
inline void set_cell(FileIO& io, double a, double b, double c, double alpha, double beta,
                     double gamma) {
  const double cell[6] = {a, b, c, alpha, beta, gamma};
  for (int i = 0; i < 6; i++) io.cell_latt[i] = cell[i];
}

// The six cell parameters, and the lattice matrix and its inverse built from them.
inline void set_cell_with_lattice(FileIO& io, double a, double b, double c, double alpha,
                                  double beta, double gamma) {
  set_cell(io, a, b, c, alpha, beta, gamma);
  io.cell_cell6_to_latt3x3(io.cell_latt, io.latt3x3);
}

// The cell vectors a, b and c, as molecule-file mode takes them.
inline void set_cell_vectors(FileIO& io, const double a[3], const double b[3], const double c[3]) {
  for (int k = 0; k < 3; k++) {
    io.cellvec_a[k] = a[k];
    io.cellvec_b[k] = b[k];
    io.cellvec_c[k] = c[k];
  }
}

#endif
