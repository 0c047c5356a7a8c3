// 3-vector and 3x3 matrix algebra.
#ifndef CVUTIL_VECTOR_MATRIX_H
#define CVUTIL_VECTOR_MATRIX_H

// Matrices are stored row by row: m[i][j] is row i, column j. Results are defined to the last bit
// by the order of the sums and products written in vector_matrix.cpp (no fused multiply-add).

namespace durezuzir {

// Smallest |determinant| that invert accepts.
constexpr double kInvertMinDeterminant = 1e-30;

// True when each of the n values from v is a finite number (not nan, not infinite).
bool all_finite(const double* v, int n);

}  // namespace durezuzir

// Determinant by expansion along the first row.
double det(const double m[3][3]);

// Transposes in place: the 3x3 form, and a square matrix of order n given by row pointers.
void transpose_matrix(double m[3][3]);
void transpose_matrix(double** m, int n);

// Writes the inverse of in into out. Fatal (cvutil 585) when out is in, and (cvutil 592) when
// |det(in)| < kInvertMinDeterminant. in and out must share no storage otherwise.
void invert(const double in[3][3], double out[3][3]);

// Euclidean length of a 3-vector.
double get_magnitude(const double v[3]);

// Dot product of two 3-vectors.
double get_dot(const double a[3], const double b[3]);

// out = m * v; out may be v itself.
void mat_vec_mul(const double m[3][3], const double v[3], double out[3]);

// Applies mat_vec_mul to n vectors; out may be in itself; n <= 0 does nothing.
void mat_vec_mul_n(const double m[3][3], const double (*in)[3], double (*out)[3], int n);

// c = a * b for square matrices of order n given by row pointers; c must share no row with a or b.
void mat_mat_mul_nxn(double** a, double** b, double** c, int n);

// Nearest whole number, halves away from zero (via int truncation inside the int range).
double anint(double x);

#endif
