// Quicksorts with companion arrays.
#ifndef CVUTIL_SORTING_H
#define CVUTIL_SORTING_H

#endif
