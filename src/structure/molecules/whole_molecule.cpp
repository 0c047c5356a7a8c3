// Making one molecule whole across the cell faces and bringing its centre towards the cell.
#include <algorithm>
#include <cstdio>
#include <limits>
#include <vector>

#include "crystal/cell_list.h"
#include "element_tables.h"
#include "fileio.h"
#include "molecules/bond_graph.h"
#include "molecules/bond_search.h"
#include "util/fatal.h"
#include "util/parallel.h"
#include "util/text_format.h"
#include "util/vec3.h"

using namespace durezuzir;

namespace {

// A centre component within [L, U] (fractional units) counts as inside the cell.
constexpr double kCentreLower = -5.96046448e-8;
constexpr double kCentreUpper = 1.0000000596046448;

}  // namespace

namespace {

// The joining's test of atom i (at xi) against member m (at xm) for the bound threshold: the raw
// displacement first, then the wrapped image. When bonded, the place i takes goes to *xi_new
// and the Cartesian displacement tested to *v.
bool join_image(const double latt[3][3], const Vec3& xi, const Vec3& xm, double threshold,
                Vec3* xi_new, Vec3* v) {
  const Vec3 raw_d = xm - xi;
  *v = mul(latt, raw_d);
  if (shorter_than(*v, threshold)) {
    *xi_new = xi;
    return true;
  }
  const Vec3 d = each(raw_d, FileIO::wrap_displacement_full);
  *v = mul(latt, d);
  if (shorter_than(*v, threshold)) {
    *xi_new = xm - d;  // the image of i next to m
    return true;
  }
  return false;
}

}  // namespace

namespace {

// How a joining ended: atoms placed, and the first atom found with more bonding partners than
// kMaxBondPartners (-1: none), where the joining stopped. When it ended with atoms left over,
// placed_marks has one mark per atom (nonzero: placed), for the report of the failure.
// unknown_element is the first atom whose element index has no row of the element table (-1:
// none); such a molecule is not joined.
struct JoinOutcome {
  int placed = 0;
  int crowded = -1;
  std::vector<char> placed_marks;
  int unknown_element = -1;
};

// Joins natoms atoms in the order of repeated find_bond_atom_one steps: from atom 0 (never
// moved), the lowest queued atom joins next at the image that its partner gives. Members never
// move after joining, so each pair is tested once, when its first atom joins; an atom takes its
// image when queued, as later members only count it as a partner.
// candidates(m, visit) calls visit(i) for each candidate i of member m; image(i, m, &xi_new) is
// the joining's test; wide (null when none is) marks atoms whose partners are not counted;
// may_crowd(i) is false for an atom with too few candidates to pass kMaxBondPartners, whose count
// need not be exact: a queued atom is tested only for an atom whose count must be.
template <class Candidates, class Image, class MayCrowd>
JoinOutcome join_in_order(int natoms, double* x_s, const char* wide, JoinFrontier& frontier,
                          Candidates candidates, Image image, MayCrowd may_crowd) {
  frontier.reset(natoms);
  const auto bonded = [&](int i, int m) {
    Vec3 xi_new{};
    if (!image(i, m, &xi_new)) return false;
    set_atom(x_s, i, xi_new);
    return true;
  };
  // A queued atom keeps the place it took: it is only tested.
  const auto linked = [&](int i, int m) {
    Vec3 xi_new{};
    return (may_crowd(i) || may_crowd(m)) && image(i, m, &xi_new);
  };
  JoinOutcome outcome;
  // Joins m; false when m has too many partners.
  const auto join = [&](int m) {
    outcome.placed++;
    const auto candidates_of_m = [&](auto visit) { candidates(m, visit); };
    const int partners = frontier.join(m, candidates_of_m, wide, bonded, linked);
    if ((wide != nullptr && wide[m]) || partners <= kMaxBondPartners) return true;
    outcome.crowded = m;
    return false;
  };
  if (!join(0)) return outcome;
  while (!frontier.empty()) {
    const int next = frontier.pop();
    if (!join(next)) return outcome;
  }
  if (outcome.placed < natoms) {
    // The queue is empty, so every atom that is not waiting has joined.
    outcome.placed_marks.resize(static_cast<size_t>(natoms));
    for (int i = 0; i < natoms; i++) outcome.placed_marks[i] = frontier.waiting(i) ? 0 : 1;
  }
  return outcome;
}

// Joins a molecule listed in graph: each member's candidates are its listed atoms within the
// molecule. Radii come from the element table: every type must have a row (the caller checks).
JoinOutcome join_listed_molecule(const FileIO& io, const CellBondGraph& graph, size_t first,
                                 int natoms, const int* atypes, double* x_s,
                                 JoinFrontier& frontier) {
  const size_t n = static_cast<size_t>(natoms);
  const double* radius = covalent_radii();
  const auto candidates = [&](int m, auto& visit) {
    graph.for_each_near(io.ucell_mol_atoms[first + static_cast<size_t>(m)], [&](int place, bool) {
      const size_t local = static_cast<size_t>(place) - first;  // wraps when place < first
      if (local < n) visit(static_cast<int>(local));
    });
  };
  const auto image = [&](int i, int m, Vec3* xi_new) {
    const double threshold = io.bond_factor * (radius[atypes[m]] + radius[atypes[i]]);
    Vec3 v{};
    return join_image(io.latt3x3, atom_at(x_s, i), atom_at(x_s, m), threshold, xi_new, &v);
  };
  // The list holds only atoms of the molecule (see separate_by_listed_bonds): its length bounds
  // the partners.
  const auto may_crowd = [&](int i) {
    return graph.near_count(io.ucell_mol_atoms[first + static_cast<size_t>(i)]) >
           static_cast<size_t>(kMaxBondPartners);
  };
  return join_in_order(natoms, x_s, nullptr, frontier, candidates, image, may_crowd);
}

void report_crowded(const FileIO& io, const JoinOutcome& outcome) {
  if (outcome.crowded >= 0)
    fatal_bond_partners(place::kCrowdedWholePartners, io.crystal_file, "atom of a whole molecule",
                        outcome.crowded + 1);
}

}  // namespace

bool FileIO::molecule_atoms_bonded(const double* x_s, const double* radii, int i, int m,
                                   double* dist, Vec3* xi_new) const {
  const double threshold = bond_factor * (radii[m] + radii[i]);
  Vec3 v{};
  if (!join_image(latt3x3, atom_at(x_s, i), atom_at(x_s, m), threshold, xi_new, &v)) return false;
  *dist = magnitude(v);
  return true;
}

void FileIO::find_bond_atom_one(int natoms, double* x_s, const double* radii, const int* unplaced,
                                int nmembers, const int* members, int* found, int* partner,
                                double* dist) const {
  find_first_bonded(natoms, unplaced, nmembers, members, found, partner, dist,
                    [&](int i, int m, double* length) {
                      Vec3 xi_new{};
                      if (!molecule_atoms_bonded(x_s, radii, i, m, length, &xi_new)) return false;
                      set_atom(x_s, i, xi_new);
                      return true;
                    });
}

namespace {

// The first atom whose element index has no row of the element table, or -1. The joining of a
// listed molecule and the centre read the table after this check: chunk work cannot report.
int first_unknown_element(int natoms, const int* atypes) {
  for (int a = 0; a < natoms; a++) {
    if (!has_element_row(atypes[a])) return a;
  }
  return -1;
}

// Fatal 5000 for the first atom without a row, as the element lookups report it.
void report_unknown_element(const FileIO& io, int natoms, const int* atypes) {
  const int a = first_unknown_element(natoms, atypes);
  if (a >= 0) io.find_element_mass_from_index(atypes[a]);
}

// Mass-weighted centre of the atoms in fractional units; NaN when the masses add up to 0. Every
// element index must have a row.
Vec3 mass_centre(int natoms, const int* atypes, const double* x_s) {
  double total = 0.0;
  Vec3 sum = {0.0, 0.0, 0.0};
  for (int a = 0; a < natoms; a++) {
    const double mass = Elements_m[atypes[a]].mass;
    total += mass;
    const Vec3 p = atom_at(x_s, a);
    sum = {sum.x + mass * p.x, sum.y + mass * p.y, sum.z + mass * p.z};
  }
  if (total == 0.0) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    return {nan, nan, nan};
  }
  return each(sum, [total](double v) { return v / total; });
}

bool centre_inside(double c) { return c >= kCentreLower && c <= kCentreUpper; }

// One cell towards the cell on an axis whose centre component lies outside it, else 0.
double centre_shift(double c) {
  if (c < kCentreLower) return 1.0;
  if (c > kCentreUpper) return -1.0;
  return 0.0;
}

// v + shift on the shifted axes only, so that unshifted components keep their bits (-0 stays).
double shifted(double v, double shift) { return shift == 0.0 ? v : v + shift; }

// shift_molecule_centre for atoms whose element indexes all have a row.
void shift_centre(int imol, int natoms, const int* atypes, double* x_s, bool verbose) {
  const Vec3 c = mass_centre(natoms, atypes, x_s);
  if (verbose) {
    std::printf("  molecule %d COM = %9.6f %9.6f %9.6f\n", imol, c.x, c.y, c.z);
    std::fflush(stdout);
  }
  if (centre_inside(c.x) && centre_inside(c.y) && centre_inside(c.z)) return;
  // A NaN centre is outside the cell, yet shifts no axis.
  const Vec3 shift = each(c, centre_shift);
  for (int a = 0; a < natoms; a++) {
    const Vec3 p = atom_at(x_s, a);
    set_atom(x_s, a, {shifted(p.x, shift.x), shifted(p.y, shift.y), shifted(p.z, shift.z)});
  }
  if (verbose) {
    const Vec3 moved = mass_centre(natoms, atypes, x_s);
    std::printf("  molecule %d COM = %9.6f %9.6f %9.6f (wrapped)\n", imol, moved.x, moved.y,
                moved.z);
    std::fflush(stdout);
  }
}

}  // namespace

// Members never move after joining, so a pair's test result is fixed once the member has joined:
// each new member tests its unplaced candidates once, the first member that passes (the
// earliest joined) is kept as the partner with the image it gives, and the lowest-numbered
// atom waiting in the min-ordered frontier joins next, as a full rescan would choose.
int FileIO::join_molecule_atoms(int natoms, const double* radii, double* x_s,
                                std::vector<char>* placed_marks) const {
  if (natoms <= 0) return 0;
  const RadiusSplit split = split_wide_radii(radii, natoms);
  // Waiting atoms stay where they are until queued, so their bins stay valid.
  const PeriodicCellList cells = bonding_cell_list(latt3x3, bond_factor, x_s, natoms, split);
  const auto candidates = [&](int m, auto& visit) {
    cells.for_each_candidate(atom_at(x_s, m), split.wide[m] != 0, visit);
  };
  const auto image = [&](int i, int m, Vec3* xi_new) {
    const double threshold = bond_factor * (radii[m] + radii[i]);
    Vec3 v{};
    return join_image(latt3x3, atom_at(x_s, i), atom_at(x_s, m), threshold, xi_new, &v);
  };
  JoinFrontier frontier(0);
  const auto may_crowd = [](int) { return true; };
  JoinOutcome outcome =
      join_in_order(natoms, x_s, split.wide.data(), frontier, candidates, image, may_crowd);
  report_crowded(*this, outcome);
  if (placed_marks != nullptr) *placed_marks = std::move(outcome.placed_marks);
  return outcome.placed;
}

void FileIO::shift_molecule_centre(int imol, int natoms, const int* atypes, double* x_s,
                                   bool verbose) const {
  report_unknown_element(*this, natoms, atypes);
  shift_centre(imol, natoms, atypes, x_s, verbose);
}

namespace {

std::vector<double> atom_radii(const FileIO& io, int natoms, const int* atypes) {
  std::vector<double> radii(static_cast<size_t>(natoms));
  for (int a = 0; a < natoms; a++) radii[a] = io.find_element_radius_from_index(atypes[a]);
  return radii;
}

// An unplaced atom that the separation's radii bond to a placed atom: the contact that joined
// the molecule in the separation but not here.
struct SeparationContact {
  int atom = -1;     // unplaced; -1 when there is none
  int partner = -1;  // placed
  double distance = 0.0;
};

// The separation's bonding test between two atoms of a molecule (placed atoms have moved by whole
// cells only, which the nearest image undoes): its length, or -1 when they are not bonded.
double separation_bond_length(const FileIO& io, const double* x_s, const double* radii, int i,
                              int m) {
  const Vec3 d = each(atom_at(x_s, m) - atom_at(x_s, i), FileIO::wrap_displacement_full);
  const double length = magnitude(mul(io.latt3x3, d));
  return length < io.bond_factor * (radii[i] + radii[m]) ? length : -1.0;
}

// The lowest-numbered unplaced atom that the separation's radii bond to a placed atom, with the
// nearest such placed atom.
SeparationContact find_separation_contact(const FileIO& io, int natoms, const int* atypes,
                                          const double* x_s, const std::vector<char>& placed) {
  std::vector<double> radii(static_cast<size_t>(natoms));
  for (int a = 0; a < natoms; a++) radii[a] = io.find_element_radius_from_index_nw(atypes[a]);
  const RadiusSplit split = split_wide_radii(radii.data(), natoms);
  const PeriodicCellList cells =
      bonding_cell_list(io.latt3x3, io.bond_factor, x_s, natoms, split);
  SeparationContact contact;
  for (int i = 0; i < natoms && contact.atom < 0; i++) {
    if (placed[i]) continue;
    cells.for_each_candidate(atom_at(x_s, i), split.wide[i] != 0, [&](int m) {
      if (!placed[m]) return;
      const double length = separation_bond_length(io, x_s, radii.data(), i, m);
      const bool nearer = contact.atom < 0 || length < contact.distance ||
                          (length == contact.distance && m < contact.partner);
      if (length >= 0.0 && nearer) contact = {i, m, length};
    });
  }
  return contact;
}

// The line after the count of placed atoms: the contact that the two sets of radii judge apart,
// so that the user sees why the molecule stops.
std::string separation_contact_line(const FileIO& io, int imol, const int* atypes,
                                    const SeparationContact& c) {
  if (c.atom < 0)
    return strprintf("Molecule %d: no unplaced atom lies within the separation's bound of a placed "
                     "atom\n",
                     imol);
  char atom_symbol[3];
  char partner_symbol[3];
  io.find_element_name_from_index(atypes[c.atom], atom_symbol);
  io.find_element_name_from_index(atypes[c.partner], partner_symbol);
  const int ta = atypes[c.atom];
  const int tp = atypes[c.partner];
  const double separation_bound = io.bond_factor * (io.find_element_radius_from_index_nw(tp) +
                                                    io.find_element_radius_from_index_nw(ta));
  const double covalent_bound = io.bond_factor * (io.find_element_radius_from_index(tp) +
                                                  io.find_element_radius_from_index(ta));
  return strprintf("Molecule %d: atom %d (%s) lies %.4f angstrom from placed atom %d (%s), below "
                   "the separation's bound of %.4f angstrom (%g x bonding radii) but not below "
                   "the covalent bound of %.4f angstrom (%g x covalent radii)\n",
                   imol, c.atom + 1, atom_symbol, c.distance, c.partner + 1, partner_symbol,
                   separation_bound, io.bond_factor, covalent_bound, io.bond_factor);
}

// Fatal 2670 for a molecule whose joining placed fewer than its natoms atoms.
void report_not_whole(const FileIO& io, int imol, int natoms, const int* atypes,
                      const double* x_s, int nplaced, const std::vector<char>& placed) {
  const SeparationContact contact = find_separation_contact(io, natoms, atypes, x_s, placed);
  fatal_error(place::kNotWhole,
              strprintf("Not all atoms are bonded in the molecule!\nnat_bonded = %d, natoms = %d\n",
                        nplaced, natoms) +
                  separation_contact_line(io, imol, atypes, contact));
}

}  // namespace

void FileIO::make_whole_molecule(int imol, int natoms, const int* atypes, double* x_s,
                                 bool verbose) const {
  if (natoms <= 0) return;  // callers never pass an empty molecule
  const std::vector<double> radii = atom_radii(*this, natoms, atypes);
  std::vector<char> placed;
  const int nplaced = join_molecule_atoms(natoms, radii.data(), x_s, &placed);
  if (nplaced < natoms) report_not_whole(*this, imol, natoms, atypes, x_s, nplaced, placed);
  shift_molecule_centre(imol, natoms, atypes, x_s, verbose);
}

namespace {

// Fatal for molecule m (from 0) of mol_x_s when its joining failed.
void report_join(const FileIO& io, size_t m, const JoinOutcome& outcome) {
  const int natoms = io.mol_natoms[m];
  // Fatal 5000 for the atom without a row, as the element lookups report it.
  if (outcome.unknown_element >= 0)
    io.find_element_mass_from_index(io.mol_atypes[m][static_cast<size_t>(outcome.unknown_element)]);
  report_crowded(io, outcome);
  if (outcome.placed < natoms)
    report_not_whole(io, static_cast<int>(m) + 1, natoms, io.mol_atypes[m].data(),
                     io.mol_x_s[m].data(), outcome.placed, outcome.placed_marks);
}

bool joined(const JoinOutcome& outcome, int natoms) {
  return outcome.unknown_element < 0 && outcome.crowded < 0 && outcome.placed >= natoms;
}

}  // namespace

void FileIO::make_listed_molecules_whole(const CellBondGraph& near_pairs, bool verbose) {
  const size_t nmol = mol_x_s.size();
  size_t first = 0;
  std::vector<size_t> firsts(nmol);
  for (size_t m = 0; m < nmol; m++) {
    firsts[m] = first;
    first += static_cast<size_t>(mol_natoms[m]);
  }
  // One frontier serves the molecules joined one after another on a thread. The element
  // indexes are checked first, as make_whole_molecule's radius lookups check them.
  const auto make_whole = [&](size_t m, bool print, JoinFrontier& frontier) {
    const int n = mol_natoms[m];
    const int* atypes = mol_atypes[m].data();
    JoinOutcome outcome;
    outcome.unknown_element = first_unknown_element(n, atypes);
    if (outcome.unknown_element >= 0) return outcome;
    outcome = join_listed_molecule(*this, near_pairs, firsts[m], n, atypes, mol_x_s[m].data(),
                                   frontier);
    if (joined(outcome, n))
      shift_centre(static_cast<int>(m) + 1, n, atypes, mol_x_s[m].data(), print);
    return outcome;
  };
  if (verbose) {
    // The centre lines come molecule by molecule, each before the next molecule's failure.
    JoinFrontier frontier(0);
    for (size_t m = 0; m < nmol; m++) {
      report_join(*this, m, make_whole(m, true, frontier));
    }
    return;
  }
  // Without output, molecules join on all threads and the first failure in molecule order is
  // reported after, as a run through them one by one would stop at it.
  std::vector<JoinOutcome> outcomes(nmol);
  for_each_range(nmol, kMoleculesPerChunk, [&](size_t begin, size_t end) {
    JoinFrontier frontier(0);
    for (size_t m = begin; m < end; m++) outcomes[m] = make_whole(m, false, frontier);
  });
  for (size_t m = 0; m < nmol; m++) {
    if (!joined(outcomes[m], mol_natoms[m])) report_join(*this, m, outcomes[m]);
  }
}
