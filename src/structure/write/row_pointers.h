// Per-molecule arrays handed to the writers that take molecules as arrays of arrays.
#ifndef FILEIO_ROW_POINTERS_H
#define FILEIO_ROW_POINTERS_H

#include <vector>

namespace durezuzir {

// Pointer to each row; the rows stay owned by their vectors.
template <typename T>
std::vector<T*> row_pointers(std::vector<std::vector<T>>& rows) {
  std::vector<T*> pointers;
  pointers.reserve(rows.size());
  for (auto& row : rows) pointers.push_back(row.data());
  return pointers;
}

}  // namespace durezuzir

#endif
