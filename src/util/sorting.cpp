#include "util/sorting.h"

#include <utility>

namespace {

// Sorts the half-open range [begin, end) of keys, moving companion along.
// The two parts of a partition are disjoint, so sorting the smaller one first by recursion and
// the larger one by the loop gives the same permutation with a recursion depth of log2(n).
void q_sort(int* keys, int* companion, int begin, int end) {
  while (end - begin >= 2) {
    const int pivot = keys[begin];
    int l = begin + 1;
    int r = end;
    while (l < r) {
      if (keys[l] > pivot) {
        --r;
        std::swap(keys[l], keys[r]);
        std::swap(companion[l], companion[r]);
      } else {
        ++l;
      }
    }
    const int p = l - 1;
    std::swap(keys[p], keys[begin]);
    std::swap(companion[p], companion[begin]);
    if (p - begin < end - r) {
      q_sort(keys, companion, begin, p);
      begin = r;
    } else {
      q_sort(keys, companion, r, end);
      end = p;
    }
  }
}

// Sorts the closed range [left, right] of index by the values it points at.
void q_sort2(const double* values, int* index, int left, int right) {
  for (;;) {
    int i = left;
    int j = right;
    const double pivot = values[index[left + (right - left) / 2]];
    while (i < j) {
      while (values[index[i]] < pivot) ++i;
      while (values[index[j]] > pivot) --j;
      if (i <= j) {
        std::swap(index[i], index[j]);
        ++i;
        --j;
      }
    }
    // Parts that share the position i = j must be sorted left part first; disjoint parts go
    // smaller first, which keeps the recursion shallow without changing the result.
    const bool disjoint = j < i;
    if (disjoint && right - i < j - left) {
      if (i < right) q_sort2(values, index, i, right);
      if (left >= j) return;
      right = j;
    } else {
      if (left < j) q_sort2(values, index, left, j);
      if (i >= right) return;
      left = i;
    }
  }
}

}  // namespace

void quickSort_i(int* keys, int* companion, int n) { q_sort(keys, companion, 0, n); }

void quickSort_d(const double* values, int* index, int n) {
  if (n < 2) return;
  q_sort2(values, index, 0, n - 1);
}
