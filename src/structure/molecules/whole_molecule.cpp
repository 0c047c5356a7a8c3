// Making one molecule whole across the cell faces and bringing its centre towards the cell.
#include <cstdio>
#include <functional>
#include <limits>
#include <queue>
#include <vector>

#include "bond_search.h"
#include "cell_list.h"
#include "fatal.h"
#include "fileio.h"
#include "text_format.h"
#include "vector_matrix.h"

namespace {

// A centre component within [L, U] (fractional units) counts as inside the cell.
constexpr double kCentreLower = -5.96046448e-8;
constexpr double kCentreUpper = 1.0000000596046448;

// Verbose centre line: molecule number, centre x, y, z (fractional).
const char* const kCentreFormat = "  molecule %d COM = %9.6f %9.6f %9.6f\n";
// The same after the shift.
const char* const kCentreWrappedFormat = "  molecule %d COM = %9.6f %9.6f %9.6f (wrapped)\n";

double cartesian_length(const double latt[3][3], const double* d) {
  double c[3];
  mat_vec_mul(latt, d, c);
  return get_magnitude(c);
}

}  // namespace

bool FileIO::molecule_atoms_bonded(const double* x_s, const double* radii, int i, int m,
                                   double* dist, double* xi_new) const {
  const double threshold = bond_factor * (radii[m] + radii[i]);
  const double* xi = &x_s[3 * static_cast<size_t>(i)];
  const double* xm = &x_s[3 * static_cast<size_t>(m)];
  double d[3] = {xm[0] - xi[0], xm[1] - xi[1], xm[2] - xi[2]};
  const double raw = cartesian_length(latt3x3, d);
  if (raw < threshold) {
    for (int k = 0; k < 3; k++) xi_new[k] = xi[k];
    *dist = raw;
    return true;
  }
  for (int k = 0; k < 3; k++) d[k] = wrap_displacement_full(d[k]);
  const double wrapped = cartesian_length(latt3x3, d);
  if (wrapped < threshold) {
    for (int k = 0; k < 3; k++) xi_new[k] = xm[k] - d[k];  // the image of i next to m
    *dist = wrapped;
    return true;
  }
  return false;
}

void FileIO::find_bond_atom_one(int natoms, double* x_s, const double* radii, const int* unplaced,
                                int nmembers, const int* members, int* found, int* partner,
                                double* dist) const {
  find_first_bonded(natoms, unplaced, nmembers, members, found, partner, dist,
                    [&](int i, int m, double* length) {
                      double xi_new[3];
                      if (!molecule_atoms_bonded(x_s, radii, i, m, length, xi_new)) return false;
                      for (int c = 0; c < 3; c++) x_s[3 * static_cast<size_t>(i) + c] = xi_new[c];
                      return true;
                    });
}

namespace {

// Mass-weighted centre of the atoms in fractional units; NaN when the masses add up to 0.
void mass_centre(const FileIO& io, int natoms, const int* atypes, const double* x_s,
                 double c[3]) {
  double total = 0.0;
  double sum[3] = {0.0, 0.0, 0.0};
  for (int a = 0; a < natoms; a++) {
    const double mass = io.find_element_mass_from_index(atypes[a]);
    total += mass;
    for (int k = 0; k < 3; k++) sum[k] += mass * x_s[3 * static_cast<size_t>(a) + k];
  }
  for (int k = 0; k < 3; k++) {
    c[k] = total != 0.0 ? sum[k] / total : std::numeric_limits<double>::quiet_NaN();
  }
}

}  // namespace

// Members never move after joining, so a pair's test result is fixed once the member has joined:
// each new member tests its unplaced candidates once, the first member that passes (the
// earliest joined) is kept as the partner with the image it gives, and the lowest-numbered
// atom waiting in the min-ordered frontier joins next, as a full rescan would choose.
int FileIO::join_molecule_atoms(int natoms, const double* radii, double* x_s) const {
  if (natoms <= 0) return 0;
  const size_t n = static_cast<size_t>(natoms);
  const RadiusSplit split = split_wide_radii(radii, natoms);
  // Unplaced atoms stay where they are until they join, so their bins stay valid.
  const PeriodicCellList cells = bonding_cell_list(latt3x3, bond_factor, x_s, natoms, split);

  enum : char { kUnplaced, kQueued, kPlaced };
  std::vector<char> state(n, kUnplaced);
  std::vector<double> joined_x(3 * n);  // position each queued atom takes when it joins
  std::priority_queue<int, std::vector<int>, std::greater<int>> frontier;
  int nplaced = 0;
  const auto join = [&](int m) {
    state[m] = kPlaced;
    nplaced++;
    int partners = 0;  // wide atoms bond to all and are not counted
    cells.for_each_candidate(&x_s[3 * static_cast<size_t>(m)], split.wide[m] != 0, [&](int i) {
      double length = 0.0;
      if (state[i] == kUnplaced && i != m &&
          molecule_atoms_bonded(x_s, radii, i, m, &length, &joined_x[3 * static_cast<size_t>(i)])) {
        state[i] = kQueued;
        frontier.push(i);
        if (!split.wide[i]) partners++;
      }
    });
    if (!split.wide[m] && partners > kMaxBondPartners)
      fatal_bond_partners(5633, crystal_file, "atom of a whole molecule", m + 1);
  };
  join(0);  // the anchor, never moved
  while (!frontier.empty()) {
    const int next = frontier.top();
    frontier.pop();
    for (int c = 0; c < 3; c++) {
      x_s[3 * static_cast<size_t>(next) + c] = joined_x[3 * static_cast<size_t>(next) + c];
    }
    join(next);
  }
  return nplaced;
}

void FileIO::shift_molecule_centre(int imol, int natoms, const int* atypes, double* x_s,
                                   bool verbose) const {
  const size_t n = static_cast<size_t>(natoms > 0 ? natoms : 0);
  double c[3];
  mass_centre(*this, natoms, atypes, x_s, c);
  if (verbose) {
    std::printf(kCentreFormat, imol, c[0], c[1], c[2]);
    std::fflush(stdout);
  }
  bool inside = true;
  for (int k = 0; k < 3; k++) {
    if (!(c[k] >= kCentreLower && c[k] <= kCentreUpper)) inside = false;
  }
  if (inside) return;
  for (int k = 0; k < 3; k++) {
    double shift = 0.0;
    if (c[k] < kCentreLower) shift = 1.0;
    if (c[k] > kCentreUpper) shift = -1.0;
    if (shift == 0.0) continue;
    for (size_t a = 0; a < n; a++) x_s[3 * a + static_cast<size_t>(k)] += shift;
  }
  if (verbose) {
    mass_centre(*this, natoms, atypes, x_s, c);
    std::printf(kCentreWrappedFormat, imol, c[0], c[1], c[2]);
    std::fflush(stdout);
  }
}

void FileIO::make_whole_molecule(int imol, int natoms, const int* atypes, double* x_s,
                                 bool verbose) const {
  if (natoms <= 0) return;  // callers never pass an empty molecule
  std::vector<double> radii(static_cast<size_t>(natoms));
  for (int a = 0; a < natoms; a++) radii[a] = find_element_radius_from_index(atypes[a]);
  const int nplaced = join_molecule_atoms(natoms, radii.data(), x_s);
  if (nplaced < natoms) {
    fatal_error(
        "fileio", 2670, kStatusArguments,
        strprintf("Not all atoms are bonded in the molecule!\nnat_bonded = %d, natoms = %d\n",
                  nplaced, natoms));
  }
  shift_molecule_centre(imol, natoms, atypes, x_s, verbose);
}
