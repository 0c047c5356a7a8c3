// Jacobi eigen-solver.
#ifndef CVUTIL_JACOBI_H
#define CVUTIL_JACOBI_H

// Matrices are rows of three doubles, so the order n is at most 3; only rows and columns 0 to
// n - 1 are touched. An order outside 1 to 3 touches nothing (jacobi_nr sets rotations to 0).

// Eigenvalues d and eigenvectors (columns of v) of the symmetric matrix a by cyclic Jacobi
// rotations, sorted by descending eigenvalue. Reads the diagonal and upper triangle of a and zeroes
// the upper triangle. Without convergence in 50 sweeps it prints
// "ERROR: Too many iterations in routine jacobi" on standard output and leaves d and v unsorted.
void jacobi_nr(double (*a)[3], int n, double d[], double (*v)[3], int& rotations);

// Sorts d descending (among equal largest values the last wins) and moves the columns of v along;
// v may be null.
void eigsrt_nr(double d[], double (*v)[3], int n);

#endif
