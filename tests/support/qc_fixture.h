// Two-atom molecule shared by the tests of the quantum-chemistry input writers, and the golden
// files they compare with.
#ifndef TESTS_SUPPORT_QC_FIXTURE_H
#define TESTS_SUPPORT_QC_FIXTURE_H

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "fileio.h"
#include "temp_dir.h"

// Carbon and chlorine; the chlorine z needs all nine columns of its field.
inline constexpr int kTwoTypes[2] = {6, 17};
inline constexpr double kTwoX[6] = {1.5, -2.25, 10.0, -0.123456, 0.0, 1234.56789};
// The atom lines that the two atoms give.
inline constexpr const char* kAtomLines =
    "C     1.5000   -2.2500   10.0000\n"
    "Cl   -0.1235    0.0000 1234.5679\n";
// A tail without a final line end.
inline constexpr const char* kTail = "tail line 1\ntail line 2";

// Contents of a file in the test data folder.
inline std::string golden(const std::string& name) {
  return read_file(std::string(CV_TEST_DATA) + "/" + name);
}

// text with the first occurrence of part taken out.
inline std::string without(std::string text, const std::string& part) {
  const size_t at = text.find(part);
  if (at != std::string::npos) text.erase(at, part.size());
  return text;
}

// A writer that ends its file with the caller's tail, called with a path, an atom count over the
// two-atom arrays and the tail; its golden file holds both atoms and kTail.
struct TailedInputCase {
  const char* golden;
  std::function<void(FileIO&, const std::string&, int, const std::string&)> write;
};

// The whole file against the golden file; zero atoms leave only the atom lines out, an empty
// tail only the tail.
inline void expect_golden_zero_atoms_and_empty_tail(const TailedInputCase& c) {
  SCOPED_TRACE(c.golden);
  TempDir dir;
  const std::string path = dir.file("mol.inp");
  const std::string expected = golden(c.golden);
  FileIO f;
  c.write(f, path, 2, kTail);
  EXPECT_EQ(read_file(path), expected);
  c.write(f, path, 0, kTail);
  EXPECT_EQ(read_file(path), without(expected, kAtomLines));
  c.write(f, path, 2, "");
  EXPECT_EQ(read_file(path), without(expected, kTail));
}

#endif
