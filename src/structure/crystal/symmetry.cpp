// Symmetry-operation texts and the expansion of the asymmetric unit to the unit cell in P1.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "crystal/cell_list.h"
#include "fileio.h"
#include "util/decimal_text.h"
#include "util/fatal.h"
#include "util/name_edits.h"
#include "util/parallel.h"
#include "util/run_step.h"
#include "util/text_format.h"
#include "util/vec3.h"

using namespace durezuzir;

namespace {

// Two copies coincide when their wrapped fractional displacement has a squared length below this.
constexpr double kOverlapSquaredTolerance = 1e-6;
// Widening of the per-axis bound of overlapping copies (fractional), against rounding.
constexpr double kOverlapBoundSlack = 1e-7;

// Most copies (operations x atoms) an expansion may make: a run that passes the crowding checks
// peaks at about 350 bytes per copy at most (measured on the worst cases found: one-atom
// molecules listed in a P1 file, whose atom-site columns the object keeps), so 20 million stay
// below 8 GB.
constexpr int kMaxExpandedCopies = 20000000;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

[[noreturn]] void bad_operation(const FatalPlace& place, const std::string& text,
                               const std::string& problem) {
  fatal_error(place, "Symmetry operation \"" + text + "\" " + problem + "\n");
}

// numerator / denominator; a zero denominator ("1/0", or an exponent that underflows) gives an
// infinite fraction, at which the expansion stops.
double fraction(double numerator, double denominator) {
  if (denominator == 0.0) return std::numeric_limits<double>::infinity();
  return numerator / denominator;
}

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Column of an axis letter (x, y, z in either case), or -1.
int axis_column(char c) {
  if (c == 'x' || c == 'X') return 0;
  if (c == 'y' || c == 'Y') return 1;
  if (c == 'z' || c == 'Z') return 2;
  return -1;
}

// One component of the symbolic text (row of the rotation, entry of the translation). A number
// after a pending "/" divides the component's own numerator; any other number is the
// translation and the next numerator. A letter that is no axis and no exponent inside a number
// would place every copy at the origin, so it is fatal.
void parse_symbolic_component(const std::string& text, const std::string& comp, double rot_row[3],
                              double* trans) {
  bool minus = false;
  bool slash_pending = false;
  double numerator = 0.0;
  size_t i = 0;
  while (i < comp.size()) {
    const char c = comp[i];
    const int column = axis_column(c);
    if (c == '+' || c == '-') {
      minus = (c == '-');
    } else if (column >= 0) {
      rot_row[column] = minus ? -1.0 : 1.0;
    } else if (c == '/') {
      slash_pending = true;
    } else if (c == '.' || is_digit(c)) {
      const size_t end = decimal_number_end(comp, i);
      if (end == i) {  // a "." that begins no number is skipped
        i++;
        continue;
      }
      double v = decimal_number_value(comp, i, end);
      if (slash_pending) {
        v = fraction(numerator, v);
        slash_pending = false;
      } else {
        numerator = v;
      }
      *trans = minus ? -v : v;
      i = end;
      continue;
    } else if (is_ascii_letter(c)) {
      bad_operation(place::kSymopForm, text,
                    std::string("holds the letter \"") + c +
                        "\", which is neither an axis (x, y, z) nor the exponent of a number");
    }
    i++;
  }
}

void parse_symbolic(const std::string& text, double rot[3][3], double trans[3]) {
  const std::string s = RemoveWhiteSpaceUnderscore(text);
  const size_t c1 = s.find(',');
  const size_t c2 = s.find(',', c1 + 1);
  if (c2 == std::string::npos) {
    bad_operation(place::kSymopComponents, text, "has fewer than three components");
  }
  const size_t c3 = s.find(',', c2 + 1);  // text after a third "," is ignored
  const std::string comps[3] = {s.substr(0, c1), s.substr(c1 + 1, c2 - c1 - 1),
                                c3 == std::string::npos ? s.substr(c2 + 1)
                                                        : s.substr(c2 + 1, c3 - c2 - 1)};
  for (int row = 0; row < 3; row++) {
    parse_symbolic_component(text, comps[row], rot[row], &trans[row]);
  }
}

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Twelve numbers: rotation row 0, translation 0, row 1, translation 1, row 2, translation 2.
// Reading stops at the first thing that is not a number; later entries stay as they were.
void parse_twelve_numbers(const std::string& s, double rot[3][3], double trans[3]) {
  size_t pos = 0;
  for (int k = 0; k < 12; k++) {
    while (pos < s.size() && is_space(s[pos])) pos++;
    const size_t end = decimal_number_end(s, pos);
    if (end == pos) return;
    const double v = decimal_number_value(s, pos, end);
    const int row = k / 4;
    if (k % 4 == 3) {
      trans[row] = v;
    } else {
      rot[row][k % 4] = v;
    }
    pos = end;
  }
}

// Debug dump of one parsed operation: text, rotation rows (each entry in 4 characters), then
// the translation entries, each after two blanks, and a rule.
void print_operation(const std::string& text, const SymOp& op) {
  std::printf(">> operations: %s\n", text.c_str());
  std::fflush(stdout);
  std::fputs("matrix:\n", stdout);
  std::fflush(stdout);
  for (const auto& row : op.rot) {
    std::printf("%4g%4g%4g\n", row[0], row[1], row[2]);
    std::fflush(stdout);
  }
  std::fputs("vector: \n", stdout);
  std::fflush(stdout);
  std::printf("  %g  %g  %g\n", op.trans[0], op.trans[1], op.trans[2]);
  std::fflush(stdout);
  std::fputs("-------------------\n", stdout);
  std::fflush(stdout);
}

}  // namespace

Vec3 durezuzir::SymOp::apply(const Vec3& p) const {
  const Vec3 r = mul(rot, p);
  return {r.x + trans[0], r.y + trans[1], r.z + trans[2]};
}

void FileIO::ParseTransformString(const std::string& text, SymOp& op) const {
  if (text.find(',') != std::string::npos) {
    parse_symbolic(text, op.rot, op.trans);
  } else if (text.find(' ') != std::string::npos) {
    parse_twelve_numbers(text, op.rot, op.trans);
  } else {
    bad_operation(place::kSymopForm, text, "is neither a symbolic text (x,y,z) nor twelve numbers");
  }
  for (double& t : op.trans) t = wrap_position_step(t);
}

// Each axis is brought into [-0.5, 0.5] by whole steps, as in the bond searches: copies whole
// cells apart (a coordinate given as 2.3 for 0.3) are one site, however far the one-step wrap of
// the positions leaves them.
bool FileIO::copies_overlap(const Vec3& pi, const Vec3& pj) {
  const Vec3 d = each(pj - pi, wrap_displacement_full);
  return dot(d, d) < kOverlapSquaredTolerance;
}

namespace {

// Overlapping pairs that the search bin by bin may keep per copy of a chunk, on average: each
// takes 8 bytes where found and 8 more in order (a copy on a site of nine coinciding copies has
// four). Beyond, the copies pile on few sites and the pass in order handles them in less memory.
constexpr size_t kOverlappingPairsPerCopy = 4;

// Per-axis fractional bounds of overlapping copies: the tolerance's square root, widened.
void overlap_bounds(double bounds[3]) {
  const double bound = std::sqrt(kOverlapSquaredTolerance) + kOverlapBoundSlack;
  for (int k = 0; k < 3; k++) bounds[k] = bound;
}

// Whether cells can give the overlapping pairs bin by bin: it meets every pair within bounds
// once, and no bin holds more copies than any region may (in coarse bins, a crowd would have
// each of its copies test all the others).
bool overlaps_by_bins(const PeriodicCellList& cells, const double bounds[3]) {
  return cells.pairs_by_bins(bounds) && cells.fullest_bins().front().atoms <= kCrowdFloorAtoms;
}

// The overlapping pairs (earlier copy, later copy) that cells meets bin by bin on all threads,
// in order; false when they exceed kOverlappingPairsPerCopy per copy of a chunk (copies piling
// on few sites, which the pass in order handles in bounded time and memory).
bool find_overlapping_pairs(const PeriodicCellList& cells, const double bounds[3],
                            const std::vector<double>& x_s,
                            std::vector<std::pair<int, int>>& pairs) {
  std::vector<std::vector<std::pair<int, int>>> chunks;
  const bool found = cells.find_pairs_in_chunks(
      kLightItemsPerChunk, bounds, 0, kOverlappingPairsPerCopy, chunks,
      [&](int earlier, int later, std::pair<int, int>* entry) {
        *entry = {earlier, later};
        return FileIO::copies_overlap(atom_at(x_s, earlier), atom_at(x_s, later));
      });
  if (!found) return false;
  size_t total = 0;
  for (const auto& kept : chunks) total += kept.size();
  pairs.reserve(total);
  for (const auto& kept : chunks) pairs.insert(pairs.end(), kept.begin(), kept.end());
  std::sort(pairs.begin(), pairs.end());
  return true;
}

// In copy order, each copy not removed removes the later copies that it overlaps, found through a
// cell list of the overlaps' own bounds: of k copies on one site the first tests them all and the
// others are never queried.
void remove_overlaps_in_order(const std::vector<double>& x_s, int ncopies, const double bounds[3],
                              std::vector<char>& removed) {
  const PeriodicCellList cells(x_s.data(), ncopies, bounds, std::vector<char>());
  for (int i = 0; i < ncopies; i++) {
    if (removed[i]) continue;  // a removed copy is never a reference
    const Vec3 pi = atom_at(x_s, i);
    cells.for_each_candidate_from(pi, i + 1, [&](int j) {
      if (!removed[j] && FileIO::copies_overlap(pi, atom_at(x_s, j))) removed[j] = 1;
    });
  }
}

}  // namespace

int FileIO::mark_overlapping_copies(const std::vector<double>& x_s, int ncopies,
                                    const PeriodicCellList& cells, std::vector<char>& removed) {
  removed.assign(ncopies > 0 ? static_cast<size_t>(ncopies) : 0, 0);
  if (ncopies <= 0) return 0;
  double bounds[3];
  overlap_bounds(bounds);
  // Found bin by bin, the pairs are applied in order of their earlier copy: each copy not
  // removed removes its later ones, the rule of the pass in order.
  std::vector<std::pair<int, int>> pairs;
  if (overlaps_by_bins(cells, bounds) && find_overlapping_pairs(cells, bounds, x_s, pairs)) {
    for (const auto& pair : pairs) {
      if (!removed[pair.first]) removed[pair.second] = 1;
    }
  } else {
    remove_overlaps_in_order(x_s, ncopies, bounds, removed);
  }
  return static_cast<int>(std::count(removed.begin(), removed.end(), 1));
}

void FileIO::apply_operation(size_t o, const std::vector<double>& from, std::vector<double>& to) {
  SymOp op{};
  ParseTransformString(spacegroup_ops[o], op);
  if (bdebug) print_operation(spacegroup_ops[o], op);
  const size_t n = from.size() / 3;
  const size_t bad = first_failing_item(n, kLightItemsPerChunk, [&](size_t a) {
    const Vec3 p = op.apply(atom_at(from, static_cast<int>(a)));
    set_atom(to, static_cast<int>(o * n + a), each(p, wrap_position_step));
    return is_finite(p);
  });
  if (bad < n) {
    bad_operation(place::kSymopOutOfRange, spacegroup_ops[o], "gives a position out of range");
  }
}

int FileIO::expand_copies() {
  const int n = natoms_cif > 0 ? natoms_cif : 0;
  const size_t nops = spacegroup_ops.size();
  if (n > 0 && nops > static_cast<size_t>(kMaxExpandedCopies / n)) {
    fatal_error(place::kExpansionTooLarge,
                strprintf("Symmetry expansion too large: %zu operations x %d atoms exceeds %d "
                          "atoms\n",
                          nops, n, kMaxExpandedCopies));
  }
  const size_t un = static_cast<size_t>(n);
  if (cif_atypes.size() < un || cif_bond_radius.size() < un || cif_x_s.size() < 3 * un) {
    fatal_error(place::kExpansionArrays,
                strprintf("Atom arrays hold fewer entries than the %d atoms to expand\n", n));
  }
  const size_t ncopies = nops * un;
  cif_atypes.resize(un);
  cif_bond_radius.resize(un);
  cif_x_s.resize(3 * un);
  if (nops == 1) {
    apply_operation(0, cif_x_s, cif_x_s);  // each atom onto its own copy, in place
  } else {
    std::vector<double> x_s(3 * ncopies);
    std::vector<int> atypes;
    std::vector<double> radii;
    atypes.reserve(ncopies);
    radii.reserve(ncopies);
    for (size_t o = 0; o < nops; o++) {
      apply_operation(o, cif_x_s, x_s);
      atypes.insert(atypes.end(), cif_atypes.begin(), cif_atypes.end());
      radii.insert(radii.end(), cif_bond_radius.begin(), cif_bond_radius.end());
    }
    cif_atypes.swap(atypes);
    cif_bond_radius.swap(radii);
    cif_x_s.swap(x_s);
  }
  cif_x.assign(3 * ncopies, 0.0);
  natoms_cif = static_cast<int>(ncopies);
  return natoms_cif;
}

void FileIO::drop_removed_copies(const std::vector<char>& removed, int nkept) {
  std::fputs("WARNING: Overlapped atoms detected and to be removed\n", stdout);
  std::fflush(stdout);
  std::printf("         Number of overlapped atoms is %d\n", natoms_cif - nkept);
  std::fflush(stdout);
  std::printf("         Number of remaining atoms is %d\n", nkept);
  std::fflush(stdout);
  size_t kept = 0;
  for (size_t c = 0; c < removed.size(); c++) {
    if (removed[c]) continue;
    cif_atypes[kept] = cif_atypes[c];
    cif_bond_radius[kept] = cif_bond_radius[c];
    set_atom(cif_x_s, static_cast<int>(kept), atom_at(cif_x_s, static_cast<int>(c)));
    kept++;
  }
  const size_t k = static_cast<size_t>(nkept);
  cif_atypes.resize(k);
  cif_bond_radius.resize(k);
  cif_x_s.resize(3 * k);
  cif_x = std::vector<double>(3 * k);
  natoms_cif = nkept;
}

// The count of fractional tags only records that the atoms came from fractional columns: the
// expansion always works on cif_x_s.
void FileIO::make_spacegroup_P1(int /*nfract_tags*/) { expand_to_P1(); }

PeriodicCellList FileIO::separation_cell_list(const RadiusSplit& radii) const {
  return bonding_cell_list(latt3x3, bond_factor, cif_x_s.data(), natoms_cif > 0 ? natoms_cif : 0,
                           radii);
}

std::optional<PeriodicCellList> FileIO::expand_to_P1() {
  const RunStep step("the symmetry expansion", crystal_file.c_str());
  const int ncopies = expand_copies();
  // The separation's cell list of the copies finds their overlaps too: where every copy stays
  // (most crystals) the separation takes it as it is.
  PeriodicCellList cells =
      separation_cell_list(split_wide_radii(cif_bond_radius.data(), ncopies));
  std::vector<char> removed;
  const int nremoved = mark_overlapping_copies(cif_x_s, ncopies, cells, removed);
  if (nremoved == 0) return cells;
  drop_removed_copies(removed, ncopies - nremoved);
  return std::nullopt;
}
