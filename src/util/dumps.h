// Matrix and vector text dumps. Each file is written whole or not at all (OutputFile): a failed
// write, close or replacement is fatal (cvutil 1700 to 1702, status 255) and leaves no cut file.
#ifndef CVUTIL_DUMPS_H
#define CVUTIL_DUMPS_H

#include <vector>

// Writes the n x n matrix m (row pointers) to path in blocks of ncols columns, each block a header
// of column numbers and one line per row. ncols < 1 acts as 1, n < 0 as 0. Fatal (cvutil 1563,
// status 1) when the file cannot be created.
void output_matrix(const double* const* m, int n, int ncols, const char* path);

// Writes the n values of v to path, per_line to a line, and one more line end. per_line < 1 acts
// as 1. Fatal (cvutil 1629, status 1) when the file cannot be created.
void output_vector(const double* v, int n, int per_line, const char* path);

// Writes the columns side by side to path, one line per value of the first column, and prints the
// column and row counts on standard output. A column shorter than the first leaves its missing
// places blank. Fatal (cvutil 1655, status 1) when the file cannot be created.
void output_vvector(std::vector<std::vector<double>> columns, const char* path);

#endif
