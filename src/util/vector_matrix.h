// 3-vector and 3x3 matrix algebra.
#ifndef CVUTIL_VECTOR_MATRIX_H
#define CVUTIL_VECTOR_MATRIX_H

#endif
