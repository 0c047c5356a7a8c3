// Duplicate-molecule checks: molecules of equal atom count whose values agree within a tolerance
// share a class. Also the bond, charge, spin and isotope stubs, which do nothing.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "fileio.h"
#include "util/fatal.h"
#include "util/text_format.h"

using namespace durezuzir;

namespace {

// Two compared values differ when their absolute difference is above this (same units as the
// values); a difference that is not a number does not.
const double kSameValueTolerance = 0.1;

bool differ(double a, double b) { return std::fabs(a - b) > kSameValueTolerance; }

// Fatal unless index i lies within a per-molecule array of the given size.
void require_index(int i, size_t size, const char* what) {
  if (i < 0 || static_cast<size_t>(i) >= size)
    fatal_error(place::kDuplicateIndex,
                strprintf("Duplicate check: molecule index %d is outside the %d molecules that "
                          "have %s\n",
                          i, static_cast<int>(size), what));
}

// Fatal unless a per-molecule array holds at least nmols entries.
void require_count(int nmols, size_t size, const char* what) {
  if (nmols < 0 || size < static_cast<size_t>(nmols))
    fatal_error(place::kDuplicateCount,
                strprintf("Duplicate check: nmols is %d, %s holds %d entries\n", nmols, what,
                          static_cast<int>(size)));
}

// The lead of an index line, then each class after one blank.
void print_classes(const char* lead, const std::vector<int>& classes, size_t count) {
  std::printf("%s", lead);
  for (size_t k = 0; k < count; k++) std::printf(" %d", classes[k]);
  std::printf("\n");
}

// Sorts the molecules into classes by the sameness rule and lists the distinct classes.
void check_same_mols(FileIO& io, const char* label, bool (FileIO::*same)(int, int),
                     std::vector<int>& classes, std::vector<int>& unique, int& nunique,
                     bool verbose) {
  const int nmols = io.nmols;
  require_count(nmols, io.mol_natoms.size(), "mol_natoms");
  require_count(nmols, io.mol_scalar.size(), "mol_scalar");
  const size_t n = static_cast<size_t>(nmols);
  // Each molecule starts in a class of its own unless the caller gave the classes.
  if (classes.size() != n) {
    classes.resize(n);
    for (size_t k = 0; k < n; k++) classes[k] = static_cast<int>(k);
  }
  if (verbose) std::printf("**** Check %s Duplicate Molecules in Unit Cell ****\n", label);

  // A molecule takes the class that each earlier match holds at that moment: matches chain.
  for (int i = 0; i + 1 < nmols; i++)
    for (int j = i + 1; j < nmols; j++)
      if ((io.*same)(i, j)) classes[static_cast<size_t>(j)] = classes[static_cast<size_t>(i)];
  if (verbose) print_classes("  Unit cell molecule indexes: ", classes, n);

  std::vector<int> distinct(classes);
  std::sort(distinct.begin(), distinct.end());
  distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
  unique.assign(n, 0);
  nunique = 0;
  for (int c : distinct) unique[static_cast<size_t>(nunique++)] = c;
  if (verbose) {
    print_classes("  Unit cell unique molecule indexes:", unique, static_cast<size_t>(nunique));
  }
}

// The closing line of a check of label (RE or HL) and an empty line.
void print_check_end(const char* label) {
  std::printf("**** End of Check %s Duplicate Molecules in Unit Cell ****\n\n", label);
}

}  // namespace

bool FileIO::RE_mols_if_the_same(int i, int j) {
  require_index(i, std::min(mol_natoms.size(), mol_scalar.size()), "an atom count and a value");
  require_index(j, std::min(mol_natoms.size(), mol_scalar.size()), "an atom count and a value");
  const size_t a = static_cast<size_t>(i);
  const size_t b = static_cast<size_t>(j);
  if (mol_natoms[a] != mol_natoms[b]) return false;
  return !differ(mol_scalar[a], mol_scalar[b]);
}

bool FileIO::HL_mols_if_the_same(int i, int j) {
  if (!RE_mols_if_the_same(i, j)) return false;
  require_index(i, mol_triplet.size(), "a value triple");
  require_index(j, mol_triplet.size(), "a value triple");
  const std::array<double, 3>& p = mol_triplet[static_cast<size_t>(i)];
  const std::array<double, 3>& q = mol_triplet[static_cast<size_t>(j)];
  for (size_t d = 0; d < 3; d++)
    if (differ(p[d], q[d])) return false;
  return true;
}

void FileIO::RE_check_unitcell_same_mols(bool verbose) {
  check_same_mols(*this, "RE", &FileIO::RE_mols_if_the_same, re_mol_class, re_unique_mols,
                  re_nunique, verbose);
  if (verbose) print_check_end("RE");
}

bool FileIO::HL_check_unitcell_same_mols(bool verbose) {
  require_count(nmols, mol_triplet.size(), "mol_triplet");
  check_same_mols(*this, "HL", &FileIO::HL_mols_if_the_same, hl_mol_class, hl_unique_mols,
                  hl_nunique, verbose);
  const bool all_distinct = hl_nunique == nmols;
  if (all_distinct) hl_flag = false;
  if (verbose) print_check_end("HL");
  return all_distinct;
}

bool FileIO::AddBond(int, int, int, int) { return true; }

void FileIO::SetFormalCharge(int) {}

void FileIO::SetSpinMultiplicity(int) {}

void FileIO::SetIsotope(int) {}
