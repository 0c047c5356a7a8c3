// Jacobi eigen-solver.
#ifndef CVUTIL_JACOBI_H
#define CVUTIL_JACOBI_H

#endif
