// Quicksorts with companion arrays.
#ifndef CVUTIL_SORTING_H
#define CVUTIL_SORTING_H

// Sorts keys[0..n-1] ascending (not stable) and applies every exchange to companion as well.
// The pivot is the first key of each range; n < 2 touches nothing.
void quickSort_i(int* keys, int* companion, int n);

// Permutes index[0..n-1] so that values[index[k]] ascend (not stable); the values are not moved.
// Every index entry must be a position in values. The pivot is the middle entry of each range.
void quickSort_d(const double* values, int* index, int n);

#endif
