// Test helpers for TextColumn lists: their texts as standard strings, so that a test compares a
// column with a literal list and gtest prints both on a mismatch.
#ifndef CV_TEST_TEXT_COLUMNS_H
#define CV_TEST_TEXT_COLUMNS_H

#include <string>
#include <vector>

#include "fileio.h"

inline std::vector<std::string> texts_of(const durezuzir::TextColumn& column) {
  return std::vector<std::string>(column.begin(), column.end());
}

#endif
